#pragma once
// The displays as the window system reports them. The portable rules built
// on top (order, labels, the stored choice) are in video/displays.h.

#include <string>
#include <vector>

#include "platform/window.h"

namespace platform {

struct DisplayReport {
  int index = 0;       // the window system's number, for Window::enter_fullscreen
  std::string name;    // may be empty
  Rect bounds;         // the whole display in desktop coordinates
  Rect usable;         // without panels and docks (bounds when unknown)
  int refresh_hz = 0;  // 0 when unknown (Xvfb, offscreen)
  bool primary = false;
};

// Every connected display; empty when the video subsystem is not started or
// reports none. The window system lists the primary display first.
std::vector<DisplayReport> enumerate_displays();

}  // namespace platform

#pragma once
// The displays as the program shows and stores them: primary first, then left
// to right, each with a readable label for the video options and a device
// name that the `monitor` setting keeps.

#include <string>
#include <vector>

#include "platform/displays.h"

struct DisplayInfo {
  int system_index = 0;     // the window system's number (platform::Window::enter_fullscreen)
  std::string device_name;  // stored in the `monitor` setting; unique in the list
  std::string label;        // "1: DELL P2419H (1920x1080) - primary"
  platform::Rect monitor;
  platform::Rect work_area;
  bool primary = false;
  int refresh_hz = 0;  // as reported; 0 when unknown
};

// Orders and labels what the window system reports.
std::vector<DisplayInfo> build_display_list(const std::vector<platform::DisplayReport>& reports);
// The connected displays right now (the video subsystem must be running).
std::vector<DisplayInfo> list_displays();

// Position in `displays` of the one stored as `device_name`; the primary
// display when none matches (a monitor that is gone); -1 when the list is
// empty.
int find_display(const std::vector<DisplayInfo>& displays, const std::string& device_name);
// Position of the display that holds most of `window` (the nearest one when
// it overlaps none); -1 when the list is empty.
int nearest_display(const std::vector<DisplayInfo>& displays, const platform::Rect& window);

// The refresh rate used for pacing and presentation: a positive override as
// it is; otherwise the reported rate, read as 60 when unknown (0) or 1, and as
// 59.94 when it is 59.
double refresh_rate_from(int reported_hz, double override_hz = 0.0);

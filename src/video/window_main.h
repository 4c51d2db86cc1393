#pragma once
// The program's main window: created on the stored display at the size the
// settings ask for, switched between windowed and fullscreen, moved between
// displays, and asked for the refresh rate that pacing uses. The App's
// window operations are thin calls into this.

#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"
#include "settings/settings.h"
#include "video/displays.h"

// Where the window was before fullscreen, to go back there.
struct WindowPlacement {
  platform::Rect client;  // client area in desktop coordinates
  bool maximized = false;
  bool valid = false;
};

class MainWindow {
 public:
  // Opens the window with its GL context. `capture` (both sides positive)
  // fixes the client size and leaves the placement to the window system;
  // `visible` false keeps it hidden (autotest). False with the reason in
  // *error when the window or its context cannot be created.
  bool create(const Settings& settings, platform::Size capture, bool visible, std::string* error = nullptr);
  void destroy();

  platform::Window& window() { return window_; }
  const platform::Window& window() const { return window_; }
  bool fullscreen_now() const { return fullscreen_now_; }
  const WindowPlacement& saved_placement() const { return saved_; }

  // Nothing when `on` equals the current state; the `fullscreen` setting
  // follows. The caller updates the cursor afterwards.
  void set_fullscreen(bool on, Settings& settings);
  // Windowed and without a fixed capture size only: the client area becomes
  // the base picture times `window_scale`, without moving the window.
  void apply_window_scale(const Settings& settings);
  // The largest window scale whose window fits the usable area of the
  // display the window is on (or the remembered one before it exists).
  int max_window_scale(const Settings& settings) const;
  // `index` is a position in displays(); the `monitor` setting follows.
  void move_to_display(int index, Settings& settings);
  // The `monitor` setting = the display nearest the window.
  void remember_display(Settings& settings);

  // Refresh rate of the window's display in Hz (60 when unknown); a
  // positive `override_hz` wins.
  double display_refresh(double override_hz = 0.0) const;

  // Shows the cursor (with the hand over clickable things) or hides it, and
  // remembers the decision in cursor_shown().
  void update_cursor(bool show, bool hand = false);
  bool cursor_shown() const { return cursor_shown_; }

  // The displays as last listed; list again after a display change.
  const std::vector<DisplayInfo>& displays() const { return displays_; }
  void refresh_displays();
  // Position in displays() of the display nearest the window, -1 with none.
  int current_display() const;

 private:
  platform::Rect client_rect() const;
  // Places the window so that its outer frame covers `outer`.
  void place_outer(const platform::Rect& outer);

  std::unique_ptr<platform::VideoSystem> video_;
  platform::Window window_;
  platform::Size capture_;
  bool fullscreen_now_ = false;
  bool cursor_shown_ = true;
  WindowPlacement saved_;
  std::vector<DisplayInfo> displays_;
};

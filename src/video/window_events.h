#pragma once
// What the window's events mean for the program: the rules of the window's
// message handling kept apart from the App, which carries out the answer.

#include <cstdint>
#include <string>

#include "platform/window.h"

// Mouse state the window feeds and the launcher and menus consume each tick.
struct PointerState {
  bool mouse_active = false;  // the mouse has been used in the launcher
  bool cursor_shown = true;   // the last cursor decision
  bool left_click = false;    // pending, at left_x/left_y (client pixels)
  int left_x = 0;
  int left_y = 0;
  bool right_click = false;
  float wheel = 0;  // notches; scrolling away from the user counts down
  bool has_last_move = false;
  int last_x = 0;
  int last_y = 0;
};

struct WindowEventContext {
  bool in_launcher = false;
  bool autotest = false;
};

enum class KeyEdge { kNone, kDown, kUp };

// What the App does about one event; several fields may be set at once.
struct WindowResponse {
  bool stop_running = false;
  bool resized = false;  // the renderer takes width x height
  int width = 0;
  int height = 0;
  bool remember_display = false;
  bool toggle_fullscreen = false;
  bool activation_changed = false;  // the app's active state is now `active`
  bool active = false;
  bool clear_keyboard = false;  // held and pressed keys and the last key are forgotten
  KeyEdge key = KeyEdge::kNone;
  int32_t keycode = 0;
  int32_t scancode = 0;
  uint16_t modifiers = 0;
  bool update_cursor = false;
  bool rescan_devices = false;
  bool displays_changed = false;  // list the displays again (MainWindow::refresh_displays)
  std::string dropped_file;       // a file dropped on the window, to be started
};

WindowResponse route_window_event(const platform::Event& event, const WindowEventContext& context,
                                  PointerState& pointer);

#include "video/window_events.h"

#include "platform/keys.h"

namespace {

void route_key_down(const platform::Event& event, WindowResponse& response) {
  bool alt = (event.modifiers & platform::kModAlt) != 0;
  bool enter = event.keycode == platform::kKeyReturn || event.keycode == platform::kKeyKeypadEnter;
  // Holding Alt+Enter must not flip the window back and forth: only the
  // first press toggles, the repeats go to the input like any key.
  if (alt && enter && !event.repeat) {
    response.toggle_fullscreen = true;
    return;
  }
  if (alt && event.keycode == platform::kKeyF4) {
    response.stop_running = true;
    return;
  }
  response.key = KeyEdge::kDown;
}

}  // namespace

WindowResponse route_window_event(const platform::Event& event, const WindowEventContext& context,
                                  PointerState& pointer) {
  using platform::EventType;
  WindowResponse response;
  switch (event.type) {
    case EventType::kQuit:
    case EventType::kClose:
      response.stop_running = true;
      break;
    case EventType::kResized:
      if (event.width > 0 && event.height > 0) {
        response.resized = true;
        response.width = event.width;
        response.height = event.height;
      }
      break;
    case EventType::kMoved:
      response.remember_display = true;
      break;
    case EventType::kFocusGained:
      response.activation_changed = true;
      response.active = true;
      break;
    case EventType::kFocusLost:
      response.activation_changed = true;
      response.active = false;
      // Keys released while another window had focus never arrive; scripted
      // runs keep their injected keys whatever the desktop does.
      response.clear_keyboard = !context.autotest;
      break;
    case EventType::kKeyDown:
      route_key_down(event, response);
      break;
    case EventType::kKeyUp:
      response.key = KeyEdge::kUp;
      break;
    case EventType::kMouseEntered:
      response.update_cursor = true;
      break;
    case EventType::kMouseMove:
      if (context.in_launcher && pointer.has_last_move && !pointer.mouse_active &&
          (event.x != pointer.last_x || event.y != pointer.last_y)) {
        pointer.mouse_active = true;
        response.update_cursor = true;
      }
      pointer.has_last_move = true;
      pointer.last_x = event.x;
      pointer.last_y = event.y;
      break;
    case EventType::kMouseButtonDown:
      if (event.button == platform::kMouseLeft) {
        pointer.left_click = true;
        pointer.left_x = event.x;
        pointer.left_y = event.y;
        if (context.in_launcher) pointer.mouse_active = true;
      } else if (event.button == platform::kMouseRight) {
        pointer.right_click = true;
      }
      break;
    case EventType::kMouseWheel:
      pointer.wheel -= event.wheel_y;
      break;
    case EventType::kDevicesChanged:
      response.rescan_devices = true;
      break;
    case EventType::kFileDropped:
      response.dropped_file = event.text;
      break;
    case EventType::kDisplaysChanged:
      // A new mode or display changes the refresh rate the pacing uses and
      // the display the window counts as its own.
      response.displays_changed = true;
      response.remember_display = true;
      break;
    default:
      break;
  }
  if (response.key != KeyEdge::kNone) {
    response.keycode = event.keycode;
    response.scancode = event.scancode;
    response.modifiers = event.modifiers;
  }
  return response;
}

#pragma once
// What menus and the launcher read each tick: directions with auto-repeat,
// the menu actions, the last key and the pad buttons newly pressed, and the
// launcher's mouse.

#include <cstdint>

struct UiInput {
  bool up = false;
  bool down = false;
  bool left = false;
  bool right = false;
  bool confirm = false;
  bool back = false;
  bool escape = false;
  bool page_up = false;
  bool page_down = false;
  int key = 0;               // last key that went down (virtual-key number)
  uint32_t pad_pressed = 0;  // newly pressed pad bits of every slot
  bool tap = false;          // a mouse click in the launcher
  int tap_x = 0;
  int tap_y = 0;
  float wheel = 0;  // wheel steps, positive away from the user
};

// Where mouse input goes this tick: only the launcher takes clicks and the
// wheel, and a right click means back only over its menus or music player.
struct UiMouseRoute {
  bool launcher = false;
  bool overlay_open = false;
};

// First repeat after a direction is held, and the rate after that.
constexpr double kRepeatDelay = 0.36;
constexpr double kRepeatInterval = 0.07;

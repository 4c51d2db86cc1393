// The menus' view of input: directions that repeat while held, the menu
// actions from keys and pads, and the launcher's mouse.

#include "devices/input.h"
#include "devices/pad_buttons.h"

namespace {

enum : int { kVkEnter = 13, kVkEscape = 27, kVkSpace = 32, kVkPageUp = 33, kVkPageDown = 34 };

struct UiDirection {
  int arrow_vk;
  uint32_t pad_bits;
};

// Up, down, left, right; a pad's d-pad and stick both steer menus.
constexpr UiDirection kUiDirections[4] = {
    {38, kPadBitUp | kPadBitStickUp},
    {40, kPadBitDown | kPadBitStickDown},
    {37, kPadBitLeft | kPadBitStickLeft},
    {39, kPadBitRight | kPadBitStickRight},
};

}  // namespace

uint32_t Input::held_ui_directions() const {
  uint32_t pad_bits = 0;
  for (const DeviceSlot& slot : devices_) {
    if (slot.present) pad_bits |= slot.buttons;
  }
  uint32_t held = 0;
  for (int d = 0; d < 4; ++d) {
    if (keyboard_.down(kUiDirections[d].arrow_vk) || (pad_bits & kUiDirections[d].pad_bits)) held |= 1u << d;
  }
  return held;
}

UiInput Input::build_ui_input(double dt, const UiMouseRoute& route) {
  UiInput ui;
  const uint32_t held = held_ui_directions();
  // A press that went down since the last tick counts even when it was
  // released again before this one: at low frame rates a quick tap falls
  // entirely between two ticks and would otherwise be lost.
  uint32_t fresh_pad = 0;
  for (const DeviceSlot& slot : devices_) {
    if (slot.present) fresh_pad |= slot.buttons_pressed;
  }
  bool* outputs[4] = {&ui.up, &ui.down, &ui.left, &ui.right};
  for (int d = 0; d < 4; ++d) {
    const bool is_held = (held & (1u << d)) != 0;
    const bool fresh =
        keyboard_.pressed(kUiDirections[d].arrow_vk) || (fresh_pad & kUiDirections[d].pad_bits) != 0;
    if (fresh || (is_held && !repeat_held_[size_t(d)])) {
      repeat_held_[size_t(d)] = is_held;
      repeat_timer_[size_t(d)] = kRepeatDelay;
      *outputs[d] = true;
      continue;
    }
    if (!is_held) {
      repeat_held_[size_t(d)] = false;
      continue;
    }
    repeat_timer_[size_t(d)] -= dt;
    if (repeat_timer_[size_t(d)] <= 0) {
      repeat_timer_[size_t(d)] += kRepeatInterval;
      *outputs[d] = true;
    }
  }

  uint32_t pressed = 0;
  for (const DeviceSlot& slot : devices_) {
    if (slot.present) pressed |= slot.buttons_pressed;
  }
  const uint32_t confirm_bit = bindings_.menu_confirm_right ? kPadBitB : kPadBitA;
  const uint32_t back_bit = bindings_.menu_confirm_right ? kPadBitA : kPadBitB;
  ui.confirm = (pressed & confirm_bit) != 0;
  ui.back = (pressed & back_bit) != 0;
  ui.escape = (pressed & kPadBitGuide) != 0;
  ui.page_up = (pressed & kPadBitLB) != 0;
  ui.page_down = (pressed & kPadBitRB) != 0;
  ui.pad_pressed = pressed;

  const bool alt_held = keyboard_.down(kVkAlt) || keyboard_.down(kVkLeftAlt) || keyboard_.down(kVkRightAlt);
  if (!alt_held && (keyboard_.pressed(kVkEnter) || keyboard_.pressed(kVkSpace))) ui.confirm = true;
  if (keyboard_.pressed(kVkEscape) || hotkey_pressed(kHotkeyMenu)) ui.escape = true;
  if (keyboard_.pressed(kVkPageUp)) ui.page_up = true;
  if (keyboard_.pressed(kVkPageDown)) ui.page_down = true;

  ui.key = keyboard_.last_key();
  if (pressed != 0) pad_last_used_ = true;
  if (keyboard_.any_pressed()) pad_last_used_ = false;

  if (route.launcher) {
    ui.tap = tap_pending_;
    ui.tap_x = tap_x_;
    ui.tap_y = tap_y_;
    ui.wheel = wheel_pending_;
    if (right_click_pending_ && route.overlay_open) ui.back = true;
  }
  tap_pending_ = false;
  right_click_pending_ = false;
  wheel_pending_ = 0;
  return ui;
}

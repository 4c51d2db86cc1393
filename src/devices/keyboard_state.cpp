/*
 * Key events arriving between ticks set the held state at once and collect presses in a pending
 * set. At the start of each tick, roll moves that set into the one the tick reads, so queries stay
 * fixed for a whole tick. Generic and side-specific Shift, Ctrl and Alt are kept in step both
 * ways.
 */
#include "devices/keyboard_state.h"

#include <algorithm>

namespace {

struct ModifierPair {
  int generic;
  int left;
  int right;
};

constexpr ModifierPair kModifierPairs[] = {
    {kVkShift, kVkLeftShift, kVkRightShift},
    {kVkControl, kVkLeftControl, kVkRightControl},
    {kVkAlt, kVkLeftAlt, kVkRightAlt},
};

}  // namespace

KeyboardState::KeyboardState(SystemKeyHeld system_key_held) : system_key_held_(std::move(system_key_held)) {}

void KeyboardState::mark_pressed(int vk) {
  pressed_pending_[size_t(vk)] = true;
  last_key_pending_ = vk;
}

void KeyboardState::key_event(int vk, bool is_down) {
  if (!in_range(vk)) return;
  // Print Screen often reports only its release; a release of a key never
  // seen going down is that key's press.
  if (vk == kVkPrintScreen && !is_down && !down_[size_t(vk)]) {
    mark_pressed(vk);
    return;
  }
  // A down event for a key already down, such as auto-repeat, is not a new press.
  if (is_down && !down_[size_t(vk)]) mark_pressed(vk);
  down_[size_t(vk)] = is_down;
  for (const ModifierPair& pair : kModifierPairs) {
    if (vk == pair.generic) generic_arrived(pair.generic, pair.left, pair.right, is_down);
    if (vk == pair.left || vk == pair.right) side_arrived(pair.generic, pair.left, pair.right);
  }
}

void KeyboardState::generic_arrived(int generic, int left, int right, bool is_down) {
  (void)generic;
  bool any_side = false;
  for (int side : {left, right}) {
    const bool held = system_key_held_ && system_key_held_(side);
    if (held && !down_[size_t(side)]) pressed_pending_[size_t(side)] = true;
    down_[size_t(side)] = held;
    any_side = any_side || held;
  }
  // When the system reports neither side held but a generic press arrived, Left is assumed; e.g.
  // Shift down with no system callback holds and presses Left Shift.
  if (is_down && !any_side) {
    down_[size_t(left)] = true;
    mark_pressed(left);
  }
}

// The generic key mirrors either side being held, and counts as pressed when it turns held.
void KeyboardState::side_arrived(int generic, int left, int right) {
  const bool held = down_[size_t(left)] || down_[size_t(right)];
  if (held && !down_[size_t(generic)]) pressed_pending_[size_t(generic)] = true;
  down_[size_t(generic)] = held;
}

void KeyboardState::roll() {
  pressed_ = pressed_pending_;
  pressed_pending_.fill(false);
  last_key_ = last_key_pending_;
  last_key_pending_ = 0;
}

void KeyboardState::clear() {
  down_.fill(false);
  pressed_pending_.fill(false);
  pressed_.fill(false);
  last_key_pending_ = 0;
  last_key_ = 0;
}

bool KeyboardState::any_pressed() const {
  return std::any_of(pressed_.begin(), pressed_.end(), [](bool p) { return p; });
}

/*
 * Turns keyboard state and eight device slots into console controller words and hotkey states,
 * using bindings copied from the settings record. A player's pad is either the slot chosen in
 * settings or, when automatic, the first present slot that the other player is not using. A
 * hotkey's key or pad mask is disabled whenever it clashes with a game binding, so one press never
 * does both. In autotest mode only the keyboard is read.
 */
#include "devices/input.h"

#include "devices/key_names.h"
#include "devices/pad_buttons.h"
#include "platform/input_backend.h"

namespace {

// Returned for out-of-range slots, so device() can always hand back a reference.
const DeviceSlot kEmptySlot;

}  // namespace

Input::Input() : Input(platform::make_system_input_backend()) {}

// The keyboard asks the backend whether a key is held; with no backend every key reads as not
// held.
Input::Input(std::unique_ptr<platform::InputBackend> backend)
    : backend_(std::move(backend)),
      keyboard_([this](int vk) { return backend_ && backend_->key_held(vk); }) {}

Input::~Input() { shutdown(); }

void Input::startup(int64_t now_ms) {
  if (!backend_) return;
  backend_->refresh_devices();
  scan_devices();
  // Only the four pad slots are polled here; slots 4-7 come from scan_devices.
  for (int slot = 0; slot < kPadSlots; ++slot) poll_pad(slot, now_ms);
}

void Input::shutdown() {
  // Only the other-controller slots 4-7 hold something that needs releasing.
  for (int slot = kPadSlots; slot < kDeviceSlots; ++slot) release_joystick_slot(slot);
  devices_.fill(DeviceSlot{});
  pad_slots_.fill(PadSlotState{});
  keyboard_.clear();
  repeat_held_.fill(false);
}

void Input::apply_settings(const Settings& settings) {
  bindings_.keys = settings.keys;
  bindings_.pads = settings.pads;
  bindings_.pad_index = settings.pad_index;
  bindings_.stick_as_dpad = settings.stick_as_dpad;
  bindings_.menu_confirm_right = settings.menu_confirm_right;
  bindings_.other_controllers = settings.other_controllers;
  bindings_.hotkey_keys = settings.hotkey_keys;
  bindings_.hotkey_pads = settings.hotkey_pads;
  bindings_.pad_type = settings.pad_type;
  bindings_.extra_keys = settings.extra_keys;
  bindings_.extra_pads = settings.extra_pads;
}

void Input::key_event(int vk, bool is_down) { keyboard_.key_event(vk, is_down); }

void Input::window_key_event(int32_t keycode, int32_t scancode, bool is_down) {
  const int vk = platform::virtual_key_from_event(keycode, scancode);
  if (vk != 0) keyboard_.key_event(vk, is_down);
}

void Input::mouse_button(int button, int x, int y) {
  // Only the latest left-click position is kept; a right click only sets a flag.
  if (button == 1) {
    tap_pending_ = true;
    tap_x_ = x;
    tap_y_ = y;
  } else if (button == 3) {
    right_click_pending_ = true;
  }
}

// Steps accumulate, so several fractional wheel events add up.
void Input::mouse_wheel(float steps) { wheel_pending_ += steps; }

const DeviceSlot& Input::device(int slot) const {
  if (slot < 0 || slot >= kDeviceSlots) return kEmptySlot;
  return devices_[size_t(slot)];
}

int Input::pad_slot(int player) const {
  if (player < 0 || player >= kPlayers) return -1;
  const int chosen = bindings_.pad_index[size_t(player)];
  // An explicit choice outside 0-7 yields no pad rather than a wrong slot.
  if (chosen >= 0) return chosen < kDeviceSlots ? chosen : -1;
  const int other = 1 - player;
  int taken = bindings_.pad_index[size_t(other)];
  // Player 2 on automatic steps around the pad that player 1 gets
  // automatically, so two pads serve two players without any setup.
  if (player == 1 && taken < 0) taken = pad_slot(0);
  // Automatic search covers all eight slots, other controllers included.
  for (int slot = 0; slot < kDeviceSlots; ++slot) {
    if (slot != taken && devices_[size_t(slot)].present) return slot;
  }
  return -1;
}

uint16_t Input::word_before_cancel(int player) const {
  if (player < 0 || player >= kPlayers) return 0;
  uint16_t word = 0;
  for (int b = 0; b < kButtons; ++b) {
    if (keyboard_.down(bindings_.keys[size_t(player)][size_t(b)])) word |= kBindingWordBits[size_t(b)];
  }
  // Pad type 1 is the six-button pad; only then are X, Y, Z and Mode read.
  const bool six = bindings_.pad_type[size_t(player)] == 1;
  for (int b = 0; six && b < kExtraButtons; ++b) {
    if (keyboard_.down(bindings_.extra_keys[size_t(player)][size_t(b)])) word |= kExtraWordBits[size_t(b)];
  }
  // Autotest reads keys only, so attached pads cannot disturb a test.
  if (autotest_) return word;
  const int slot = pad_slot(player);
  if (slot < 0 || !devices_[size_t(slot)].present) return word;
  const uint32_t buttons = devices_[size_t(slot)].buttons;
  for (int b = 0; b < kButtons; ++b) {
    if (bindings_.pads[size_t(player)][size_t(b)] & buttons) word |= kBindingWordBits[size_t(b)];
  }
  for (int b = 0; six && b < kExtraButtons; ++b) {
    if (bindings_.extra_pads[size_t(player)][size_t(b)] & buttons) word |= kExtraWordBits[size_t(b)];
  }
  // Stick directions set the same bits as the D-pad, so either one moves.
  if (bindings_.stick_as_dpad) {
    if (buttons & kPadBitStickUp) word |= kWordUp;
    if (buttons & kPadBitStickDown) word |= kWordDown;
    if (buttons & kPadBitStickLeft) word |= kWordLeft;
    if (buttons & kPadBitStickRight) word |= kWordRight;
  }
  return word;
}

uint16_t Input::controller_word(int player) const {
  uint16_t word = word_before_cancel(player);
  // Opposite directions held together cancel: Up+Down (0x3) becomes neither, while the other bits
  // stay.
  if ((word & (kWordUp | kWordDown)) == (kWordUp | kWordDown)) word &= uint16_t(~(kWordUp | kWordDown));
  if ((word & (kWordLeft | kWordRight)) == (kWordLeft | kWordRight))
    word &= uint16_t(~(kWordLeft | kWordRight));
  return word;
}

// Uses the word before cancelling, so holding Up+Down still counts as not idle.
bool Input::players_idle() const { return word_before_cancel(0) == 0 && word_before_cancel(1) == 0; }

// Callers check the hotkey range. The result is 0 when the key is also a game key, including a
// six-button pad's extra keys; 0 then fails the 1..kMaxKeyCode test in the callers.
int Input::hotkey_key(int hotkey) const {
  const int key = bindings_.hotkey_keys[size_t(hotkey)];
  for (const auto& keys : bindings_.keys) {
    for (int game_key : keys) {
      if (game_key == key) return 0;
    }
  }
  // A six-button pad's extra buttons are game keys too.
  for (int player = 0; player < kPlayers; ++player) {
    if (bindings_.pad_type[size_t(player)] != 1) continue;
    for (int extra_key : bindings_.extra_keys[size_t(player)]) {
      if (extra_key == key) return 0;
    }
  }
  return key;
}

uint32_t Input::hotkey_mask(int hotkey) const {
  const uint32_t mask = bindings_.hotkey_pads[size_t(hotkey)];
  for (const auto& pads : bindings_.pads) {
    for (uint32_t game_mask : pads) {
      // Sharing even one bit with any game binding disables the whole pad mask.
      if (game_mask & mask) return 0;
    }
  }
  for (int player = 0; player < kPlayers; ++player) {
    if (bindings_.pad_type[size_t(player)] != 1) continue;
    for (uint32_t extra_mask : bindings_.extra_pads[size_t(player)]) {
      if (extra_mask & mask) return 0;
    }
  }
  return mask;
}

bool Input::hotkey_pressed(int hotkey) const {
  if (hotkey < 0 || hotkey >= kHotkeys) return false;
  const int key = hotkey_key(hotkey);
  if (key >= 1 && key <= kMaxKeyCode && keyboard_.pressed(key)) return true;
  if (autotest_) return false;
  const uint32_t mask = hotkey_mask(hotkey);
  // A press on any present slot counts, whichever player that slot serves.
  for (const DeviceSlot& slot : devices_) {
    if (slot.present && (slot.buttons_pressed & mask)) return true;
  }
  return false;
}

bool Input::hotkey_held(int hotkey) const {
  if (hotkey < 0 || hotkey >= kHotkeys) return false;
  const int key = hotkey_key(hotkey);
  if (key >= 1 && key <= kMaxKeyCode && keyboard_.down(key)) return true;
  if (autotest_) return false;
  const uint32_t mask = hotkey_mask(hotkey);
  for (const DeviceSlot& slot : devices_) {
    if (slot.present && (slot.buttons & mask)) return true;
  }
  return false;
}

std::string Input::key_name(int vk) const {
  // Falls back to an empty backend name when there is no backend.
  return ::key_name(vk, [this](int code) { return backend_ ? backend_->key_name(code) : std::string(); });
}

std::string Input::hotkey_text(int hotkey) const {
  if (hotkey < 0 || hotkey >= kHotkeys) return "-";
  const int key = bindings_.hotkey_keys[size_t(hotkey)];
  const uint32_t mask = bindings_.hotkey_pads[size_t(hotkey)];
  // Shows the raw bindings, so a hotkey disabled for clashing with a game key still shows its key
  // and pad here.
  const std::string key_text = key != 0 ? key_name(key) : "";
  const std::string pad_text = mask != 0 ? pad_button_name(mask) : "";
  if (!key_text.empty() && !pad_text.empty()) return key_text + " / " + pad_text;
  if (!key_text.empty()) return key_text;
  if (!pad_text.empty()) return pad_text;
  return "-";
}

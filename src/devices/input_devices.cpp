// Finding, polling and forgetting the controllers behind the eight slots.

#include <algorithm>

#include "devices/input.h"
#include "devices/pad_buttons.h"
#include "platform/input_backend.h"

namespace {

// Subtypes not listed fall to the default name.
std::string pad_kind_name(int subtype) {
  switch (subtype) {
    case platform::kPadSubtypeWheel:
      return "Racing Wheel";
    case platform::kPadSubtypeArcadeStick:
      return "Arcade Stick";
    case platform::kPadSubtypeFlightStick:
      return "Flight Stick";
    case platform::kPadSubtypeDancePad:
      return "Dance Pad";
    case 6:
    case 7:
    case 11:
      return "Guitar";
    case platform::kPadSubtypeDrumKit:
      return "Drum Kit";
    case platform::kPadSubtypeArcadePad:
      return "Arcade Pad";
    default:
      return "Xbox Controller";
  }
}

// Product goes high and vendor low: product 0x0002 with vendor 0x0001 gives 0x00020001, and every
// unit of a model shares it.
uint32_t device_id(const platform::JoystickInfo& info) { return uint32_t(info.product) << 16 | info.vendor; }

}  // namespace

// Queues a scan now and a second one kSecondScanMs later, and lets empty pad slots poll at once
// without waiting out their retry delay.
void Input::device_change(int64_t now_ms) {
  scan_due_ = true;
  second_scan_at_ = now_ms + kSecondScanMs;
  for (int slot = 0; slot < kPadSlots; ++slot) {
    if (!devices_[size_t(slot)].present) pad_slots_[size_t(slot)].next_poll_ms = now_ms;
  }
}

// The keyboard rolls even without a backend. Scans run before slots are read, so a slot filled
// this tick is polled this tick.
void Input::begin_tick(int64_t now_ms) {
  keyboard_.roll();
  if (!backend_) return;
  if (backend_->refresh_devices()) device_change(now_ms);
  // -1 means none pending; only its own run clears it.
  const bool second_due = second_scan_at_ >= 0 && now_ms >= second_scan_at_;
  if (scan_due_ || second_due) {
    scan_due_ = false;
    if (second_due) second_scan_at_ = -1;
    scan_devices();
  }
  for (int slot = 0; slot < kPadSlots; ++slot) poll_pad(slot, now_ms);
  for (int slot = kPadSlots; slot < kDeviceSlots; ++slot) poll_joystick(slot, now_ms);
}

// Takes an absolute index, kPadSlots or above, and resets the tracking state, noise guard
// included, and the shown slot.
void Input::release_joystick_slot(int slot) {
  JoystickSlotState& state = joystick_slots_[size_t(slot - kPadSlots)];
  if (state.instance >= 0 && backend_) backend_->close_joystick(state.instance);
  state = JoystickSlotState{};
  devices_[size_t(slot)] = DeviceSlot{};
}

void Input::scan_devices() {
  if (!backend_) return;
  const std::vector<platform::JoystickInfo> attached = backend_->list_joysticks();
  // Pads are read through the pad slots; the same hardware must not show
  // up a second time as another controller.
  pad_ids_.clear();
  for (const platform::JoystickInfo& info : attached) {
    if (info.game_controller) pad_ids_.push_back(device_id(info));
  }
  std::array<bool, kDeviceSlots - kPadSlots> seen = {};
  for (const platform::JoystickInfo& info : attached) {
    if (info.game_controller) continue;
    // Matching is by model id, so this skips any generic entry sharing a model with a game
    // controller.
    if (std::find(pad_ids_.begin(), pad_ids_.end(), device_id(info)) != pad_ids_.end()) continue;
    int index = -1;
    // A held instance keeps its slot; a new one takes the lowest free slot, or none when all are
    // full.
    for (int i = 0; i < int(joystick_slots_.size()); ++i) {
      if (joystick_slots_[size_t(i)].instance == info.instance) index = i;
    }
    if (index >= 0) {
      // The instance is reopened below through the same path a new device takes.
      backend_->close_joystick(info.instance);
    } else {
      for (int i = 0; i < int(joystick_slots_.size()) && index < 0; ++i) {
        if (joystick_slots_[size_t(i)].instance < 0) index = i;
      }
      if (index < 0) continue;
    }
    JoystickSlotState& state = joystick_slots_[size_t(index)];
    if (!backend_->open_joystick(info.instance)) {
      release_joystick_slot(kPadSlots + index);
      continue;
    }
    // A different instance starts fresh; the same one keeps its noise guard history.
    if (state.instance != info.instance) state = JoystickSlotState{};
    state.instance = info.instance;
    state.id = device_id(info);
    DeviceSlot& slot = devices_[size_t(kPadSlots + index)];
    slot.name = info.name.empty() ? info.product_name : info.name;
    slot.present = true;
    slot.connected = true;
    seen[size_t(index)] = true;
  }
  for (int i = 0; i < int(joystick_slots_.size()); ++i) {
    if (!seen[size_t(i)] && joystick_slots_[size_t(i)].instance >= 0) release_joystick_slot(kPadSlots + i);
  }
}

void Input::poll_pad(int slot, int64_t now_ms) {
  if (slot < 0 || slot >= kPadSlots || !backend_) return;
  DeviceSlot& device = devices_[size_t(slot)];
  PadSlotState& state = pad_slots_[size_t(slot)];
  // A present pad is read every tick; an empty slot is read only once next_poll_ms is reached.
  if (!device.present && now_ms < state.next_poll_ms) return;
  platform::PadState reading;
  // Empties the slot, name included, and waits kPadRetryMs before the next try.
  if (!backend_->read_pad(slot, &reading)) {
    device = DeviceSlot{};
    state.next_poll_ms = now_ms + kPadRetryMs;
    return;
  }
  if (!device.present) {
    // Named once on arrival; e.g. slot 0 with the wheel subtype becomes "Racing Wheel #1".
    device.name = pad_kind_name(backend_->pad_subtype(slot)) + " #" + std::to_string(slot + 1);
    device.present = true;
    device.connected = true;
  }
  const StickReading stick = pad_state_stick(reading);
  const uint32_t buttons = pad_state_buttons(reading) | stick.bits;
  platform::PadState taps;
  taps.buttons = reading.tapped;
  // The y extremes are negated and swapped because up is negative here, so the highest upward
  // reading becomes y_low.
  const uint32_t reached = stick_reach_bits(reading.thumb_lx_low / 32767.0f, reading.thumb_lx_high / 32767.0f,
                                            -reading.thumb_ly_high / 32767.0f,
                                            -reading.thumb_ly_low / 32767.0f, kPadStickDeadZone);
  // New presses are bits set now or reached by the stick but clear last tick, plus taps between
  // reads; with A held before and A and B now, only B counts.
  device.buttons_pressed = ((buttons | reached) & ~device.buttons) | pad_state_buttons(taps);
  device.buttons = buttons;
  device.stick_x = stick.x;
  device.stick_y = stick.y;
}

void Input::poll_joystick(int slot, int64_t now_ms) {
  if (slot < kPadSlots || slot >= kDeviceSlots || !backend_) return;
  JoystickSlotState& state = joystick_slots_[size_t(slot - kPadSlots)];
  DeviceSlot& device = devices_[size_t(slot)];
  if (state.instance < 0) return;
  platform::JoystickState reading;
  // Keeps only the name; the instance stays held until it is released.
  if (!backend_->read_joystick(state.instance, &reading)) {
    const std::string name = device.name;
    device = DeviceSlot{};
    device.name = name;
    return;
  }
  device.present = true;
  device.connected = true;
  // Fed even while ignored; true marks the poll that trusts the device again.
  const bool baseline = state.guard.observe(reading.buttons, now_ms);
  const StickReading stick =
      process_stick(float(reading.x) / 1000.0f, float(reading.y) / 1000.0f, kJoystickStickDeadZone);
  const uint32_t buttons = joystick_button_bits(reading.buttons) | hat_bits(reading.hat) | stick.bits;
  // Noisy devices, and all devices while other controllers are off in the bindings, stay listed
  // and connected but show no input.
  if (state.guard.noisy() || !bindings_.other_controllers) {
    const std::string name = device.name;
    device = DeviceSlot{};
    device.name = name;
    device.present = true;
    device.connected = true;
    device.ignored = true;
    return;
  }
  const uint32_t taps = joystick_button_bits(reading.tapped_buttons) | hat_tap_bits(reading.tapped_hat);
  const uint32_t reached = stick_reach_bits(float(reading.x_low) / 1000.0f, float(reading.x_high) / 1000.0f,
                                            float(reading.y_low) / 1000.0f, float(reading.y_high) / 1000.0f,
                                            kJoystickStickDeadZone);
  // On the re-trust poll nothing counts as new, so buttons held through the noisy spell never
  // fire.
  device.buttons_pressed = baseline ? 0 : ((buttons | reached) & ~device.buttons) | taps;
  device.raw_pressed = baseline ? 0 : (reading.buttons & ~device.raw_buttons) | reading.tapped_buttons;
  device.buttons = buttons;
  device.raw_buttons = reading.buttons;
  device.stick_x = stick.x;
  device.stick_y = stick.y;
  device.ignored = false;
}

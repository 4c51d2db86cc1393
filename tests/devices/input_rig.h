/*
 * Wraps an Input around a FakeInputBackend that reads the scripted FakeInputState, with default
 * settings applied and startup run at time 0. Tests change devices or settings, call apply after
 * editing settings, then tick to move the clock and run begin_tick. connect_pad and add_joystick
 * also set devices.changed, so the backend reports a device change.
 */
#pragma once
// An Input wired to scripted devices, with helpers for one tick.

#include <memory>

#include "devices/input.h"
#include "fake_devices.h"

struct InputRig {
  FakeInputState devices;
  Settings settings;
  int64_t now = 0;
  // devices is declared above input, so it is built before the backend receives its address.
  Input input{std::make_unique<FakeInputBackend>(&devices)};

  InputRig() {
    input.apply_settings(settings);
    input.startup(now);
  }
  void apply() { input.apply_settings(settings); }
  // One tick later by `ms`.
  void tick(int64_t ms = 16) {
    now += ms;
    input.begin_tick(now);
  }
  void connect_pad(int user, uint16_t buttons = 0) {
    platform::PadState state;
    state.buttons = buttons;
    devices.pads[size_t(user)] = state;
    devices.changed = true;
  }
  // Dereferences the stored state, so that user's pad must already be connected.
  platform::PadState& pad(int user) { return *devices.pads[size_t(user)]; }
  FakeJoystick& add_joystick(int64_t instance, uint16_t vendor = 0x1111, uint16_t product = 0x2222,
                             bool game_controller = false) {
    FakeJoystick joystick;
    joystick.info.instance = instance;
    joystick.info.name = "Stick " + std::to_string(instance);
    joystick.info.vendor = vendor;
    joystick.info.product = product;
    joystick.info.game_controller = game_controller;
    devices.joysticks.push_back(joystick);
    devices.changed = true;
    return devices.joysticks.back();
  }
  void press_key(int vk) { input.key_event(vk, true); }
  void release_key(int vk) { input.key_event(vk, false); }
};

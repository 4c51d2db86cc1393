#pragma once
// The one 32-bit button mask that every pad slot and every pad binding
// uses, whatever kind of device the buttons come from, and the conversions
// from the two kinds of device readings into it.

#include <cstdint>
#include <string>

namespace platform {
struct PadState;
}

enum : uint32_t {
  kPadBitUp = 0x1,
  kPadBitDown = 0x2,
  kPadBitLeft = 0x4,
  kPadBitRight = 0x8,
  kPadBitA = 0x10,
  kPadBitB = 0x20,
  kPadBitX = 0x40,
  kPadBitY = 0x80,
  kPadBitLB = 0x100,
  kPadBitRB = 0x200,
  kPadBitLT = 0x400,
  kPadBitRT = 0x800,
  kPadBitBack = 0x1000,
  kPadBitStart = 0x2000,
  kPadBitLS = 0x4000,
  kPadBitRS = 0x8000,
  kPadBitGuide = 0x10000,
  kPadBitStickUp = 0x100000,
  kPadBitStickDown = 0x200000,
  kPadBitStickLeft = 0x400000,
  kPadBitStickRight = 0x800000,
};
constexpr uint32_t kPadDpadBits = kPadBitUp | kPadBitDown | kPadBitLeft | kPadBitRight;
constexpr uint32_t kPadStickBits = kPadBitStickUp | kPadBitStickDown | kPadBitStickLeft | kPadBitStickRight;

constexpr float kPadStickDeadZone = 0.23953979f;  // pads in the four pad slots
constexpr float kJoystickStickDeadZone = 0.15f;   // other controllers
constexpr int kTriggerThreshold = 64;             // of 255

// Display name of the lowest set bit: "None" for 0, "?" for a bit without a name.
std::string pad_button_name(uint32_t mask);

struct StickReading {
  float x = 0;
  float y = 0;  // negative is up
  uint32_t bits = 0;
};

// Limits to -1..1, applies the radial dead zone and derives the four stick
// direction bits from what is left, so a stick resting inside the dead
// zone never presses a direction.
StickReading process_stick(float x, float y, float dead_zone);
// The stick direction bits of the farthest a stick went each way since the
// previous read (y negative upward), each way taken alone.
uint32_t stick_reach_bits(float x_low, float x_high, float y_low, float y_high, float dead_zone);

// Buttons and triggers of a pad-slot reading (the stick is separate).
uint32_t pad_state_buttons(const platform::PadState& state);
// Left stick of a pad-slot reading.
StickReading pad_state_stick(const platform::PadState& state);

// Buttons 0..12 of another controller.
uint32_t joystick_button_bits(uint64_t raw_buttons);
// D-pad bits of a hat position in hundredths of degrees; 0xFFFF in the low
// 16 bits means centred.
uint32_t hat_bits(uint32_t hat);
// D-pad bits of the hat directions tapped since the last read.
uint32_t hat_tap_bits(uint8_t tapped);

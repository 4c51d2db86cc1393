/*
 * Converts pad-slot readings and generic controller readings into the shared button mask, and
 * names its bits. Buttons go through lookup tables, triggers through a threshold, hats through
 * angle ranges, and sticks through process_stick, which the other stick helpers build on.
 */
#include "devices/pad_buttons.h"

#include <algorithm>
#include <cmath>

#include "platform/input_backend.h"

namespace {

struct NamedBit {
  uint32_t bit;
  const char* name;
};

constexpr NamedBit kNames[] = {
    {kPadBitUp, "D-Pad Up"},
    {kPadBitDown, "D-Pad Down"},
    {kPadBitLeft, "D-Pad Left"},
    {kPadBitRight, "D-Pad Right"},
    {kPadBitA, "A"},
    {kPadBitB, "B"},
    {kPadBitX, "X"},
    {kPadBitY, "Y"},
    {kPadBitLB, "LB"},
    {kPadBitRB, "RB"},
    {kPadBitLT, "LT"},
    {kPadBitRT, "RT"},
    {kPadBitBack, "Back"},
    {kPadBitStart, "Start"},
    {kPadBitLS, "LS"},
    {kPadBitRS, "RS"},
    {kPadBitGuide, "Guide"},
    {kPadBitStickUp, "LS Up"},
    {kPadBitStickDown, "LS Down"},
    {kPadBitStickLeft, "LS Left"},
    {kPadBitStickRight, "LS Right"},
};

struct PadSource {
  uint16_t pad_bit;
  uint32_t bit;
};

// The guide button is not part of the pad-slot table: only other
// controllers report it (button 12).
constexpr PadSource kPadSources[] = {
    {platform::kPadDpadUp, kPadBitUp},
    {platform::kPadDpadDown, kPadBitDown},
    {platform::kPadDpadLeft, kPadBitLeft},
    {platform::kPadDpadRight, kPadBitRight},
    {platform::kPadA, kPadBitA},
    {platform::kPadB, kPadBitB},
    {platform::kPadX, kPadBitX},
    {platform::kPadY, kPadBitY},
    {platform::kPadLeftShoulder, kPadBitLB},
    {platform::kPadRightShoulder, kPadBitRB},
    {platform::kPadBack, kPadBitBack},
    {platform::kPadStart, kPadBitStart},
    {platform::kPadLeftThumb, kPadBitLS},
    {platform::kPadRightThumb, kPadBitRS},
};

// Buttons 0..12 of other controllers, in button order.
constexpr uint32_t kJoystickButtons[] = {kPadBitX,  kPadBitA,  kPadBitB,    kPadBitY,    kPadBitLB,
                                         kPadBitRB, kPadBitLT, kPadBitRT,   kPadBitBack, kPadBitStart,
                                         kPadBitLS, kPadBitRS, kPadBitGuide};

}  // namespace

std::string pad_button_name(uint32_t mask) {
  if (mask == 0) return "None";
  // Two's complement keeps only the lowest set bit: 0x30 (A and B) becomes 0x10, named "A".
  const uint32_t lowest = mask & (~mask + 1);
  for (const NamedBit& named : kNames) {
    if (named.bit == lowest) return named.name;
  }
  return "?";
}

StickReading process_stick(float x, float y, float dead_zone) {
  StickReading reading;
  x = std::clamp(x, -1.0f, 1.0f);
  y = std::clamp(y, -1.0f, 1.0f);
  const float length = std::sqrt(x * x + y * y);
  if (length <= dead_zone) return reading;
  // The length past the dead zone is rescaled to 0..1 along the same direction. With dead zone
  // 0.15 and x 0.575, y 0, x becomes exactly 0.5, which is not past 0.5, so no bit is set; a full
  // (1,1) rescales to about 0.707 each way and sets two bits.
  const float scale = std::min((length - dead_zone) / (1.0f - dead_zone), 1.0f) / length;
  reading.x = x * scale;
  reading.y = y * scale;
  if (reading.y < -0.5f) reading.bits |= kPadBitStickUp;
  if (reading.y > 0.5f) reading.bits |= kPadBitStickDown;
  if (reading.x < -0.5f) reading.bits |= kPadBitStickLeft;
  if (reading.x > 0.5f) reading.bits |= kPadBitStickRight;
  return reading;
}

uint32_t stick_reach_bits(float x_low, float x_high, float y_low, float y_high, float dead_zone) {
  // Each extreme is judged alone with the other axis at 0, so a stick that swung past the
  // threshold between reads still sets its bit.
  return process_stick(x_low, 0, dead_zone).bits | process_stick(x_high, 0, dead_zone).bits |
         process_stick(0, y_low, dead_zone).bits | process_stick(0, y_high, dead_zone).bits;
}

uint32_t pad_state_buttons(const platform::PadState& state) {
  uint32_t bits = 0;
  for (const PadSource& source : kPadSources) {
    if (state.buttons & source.pad_bit) bits |= source.bit;
  }
  // Only strictly above kTriggerThreshold counts, so a trigger at exactly 64 is released.
  if (state.left_trigger > kTriggerThreshold) bits |= kPadBitLT;
  if (state.right_trigger > kTriggerThreshold) bits |= kPadBitRT;
  return bits;
}

StickReading pad_state_stick(const platform::PadState& state) {
  // The pad counts upward as positive; everything above this counts it negative.
  return process_stick(state.thumb_lx / 32767.0f, -state.thumb_ly / 32767.0f, kPadStickDeadZone);
}

uint32_t joystick_button_bits(uint64_t raw_buttons) {
  uint32_t bits = 0;
  // Only raw buttons 0..12 are mapped and higher bits are dropped; e.g. raw 0x3 gives X|A.
  for (int button = 0; button < int(std::size(kJoystickButtons)); ++button) {
    if (raw_buttons & (uint64_t(1) << button)) bits |= kJoystickButtons[button];
  }
  return bits;
}

uint32_t hat_bits(uint32_t hat) {
  if ((hat & 0xFFFF) == 0xFFFF) return 0;
  uint32_t bits = 0;
  // Boundaries are shared: 0 sets Up alone, 4500 sets Up and Right together, and 9000 sets Right
  // alone.
  if (hat <= 4500 || hat >= 31500) bits |= kPadBitUp;
  if (hat >= 4500 && hat <= 13500) bits |= kPadBitRight;
  if (hat >= 13500 && hat <= 22500) bits |= kPadBitDown;
  if (hat >= 22500 && hat <= 31500) bits |= kPadBitLeft;
  return bits;
}

uint32_t hat_tap_bits(uint8_t tapped) {
  uint32_t bits = 0;
  if (tapped & platform::kHatTapUp) bits |= kPadBitUp;
  if (tapped & platform::kHatTapRight) bits |= kPadBitRight;
  if (tapped & platform::kHatTapDown) bits |= kPadBitDown;
  if (tapped & platform::kHatTapLeft) bits |= kPadBitLeft;
  return bits;
}

#pragma once
// The few window-system keycodes that the portable code must recognise
// itself (the rest pass through to the input layer's table).

#include <cstdint>

namespace platform {

constexpr int32_t kKeyReturn = 13;
constexpr int32_t kKeyKeypadEnter = (1 << 30) | 88;
constexpr int32_t kKeyF4 = (1 << 30) | 61;

}  // namespace platform

#include "games/crc_forge.h"

#include <array>

#include "console/crc32.h"

namespace {

constexpr uint32_t kPolynomial = 0xEDB88320;

struct Tables {
  std::array<uint32_t, 256> forward{};
  // Every table entry has a different top byte, which therefore tells which
  // entry a step used.
  std::array<uint8_t, 256> index_of_top{};
};

const Tables& tables() {
  static const Tables built = [] {
    Tables t;
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
      t.forward[n] = c;
      t.index_of_top[c >> 24] = uint8_t(n);
    }
    return t;
  }();
  return built;
}

// Undoes one forward step `after = (before >> 8) ^ T[(before ^ byte) & 0xFF]`.
uint32_t step_back(uint32_t after, uint8_t byte) {
  const Tables& t = tables();
  const uint8_t index = t.index_of_top[after >> 24];
  return ((after ^ t.forward[index]) << 8) | uint8_t(index ^ byte);
}

}  // namespace

bool forge_crc32(std::vector<uint8_t>& bytes, size_t at, uint32_t wanted) {
  if (bytes.size() < 4 || at > bytes.size() - 4) return false;
  // Registers as the CRC keeps them, before the final complement.
  const uint32_t before = ~crc32(bytes.data(), at);
  uint32_t after = ~wanted;
  for (size_t i = bytes.size(); i > at + 4; --i) after = step_back(after, bytes[i - 1]);
  // Four steps over zero bytes map (register ^ word) to the next register.
  for (int i = 0; i < 4; ++i) after = step_back(after, 0);
  const uint32_t word = before ^ after;
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(word >> (8 * i));
  return true;
}

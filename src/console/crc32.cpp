/*
 * Computes the reflected CRC-32 from a 256-entry lookup table built once. Each call inverts the
 * value on entry and on exit, so chained calls give the same result as one call over the joined
 * data.
 */
#include "console/crc32.h"

#include <array>

namespace {

std::array<uint32_t, 256> make_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t size) {
  // Built on first use; the static initialisation is thread-safe.
  static const std::array<uint32_t, 256> table = make_table();
  // Undoes the previous call's final inversion, so a starting `crc` of 0 begins from all ones.
  uint32_t c = ~crc;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

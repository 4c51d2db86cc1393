/*
 * Reads a patch from byte 4 up to the 12-byte footer and refuses any number or skip that would
 * reach into it.
 */
#include "soundtrack/bps_reader.h"

namespace {
// Sizes are capped at 16 MiB; anything needing more than eight groups is garbage.
constexpr int kMaxGroups = 8;
}  // namespace

bool BpsReader::number(uint64_t& value) {
  uint64_t result = 0;
  uint64_t shift = 1;
  for (int group = 0; group < kMaxGroups; ++group) {
    if (at_ >= footer_) return false;
    const uint8_t byte = patch_[at_++];
    result += uint64_t(byte & 0x7F) * shift;
    if (byte & 0x80) {
      value = result;
      return true;
    }
    shift <<= 7;
    // Adding the next shift after each continuation byte makes every encoding unique: bytes 0x00
    // 0x80 give 0 + 128 = 128, not 0.
    result += shift;
  }
  return false;
}

bool BpsReader::skip(uint64_t count) {
  if (count > bytes_left()) return false;
  at_ += size_t(count);
  return true;
}

uint32_t BpsReader::footer_word(size_t index) const {
  const size_t at = footer_ + index * 4;
  return uint32_t(patch_[at]) | uint32_t(patch_[at + 1]) << 8 | uint32_t(patch_[at + 2]) << 16 |
         uint32_t(patch_[at + 3]) << 24;
}

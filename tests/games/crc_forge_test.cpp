/*
 * Exercises forge_crc32 over buffers from 4 bytes to 128 KiB, with the four steered bytes at the
 * start, in the middle and at the very end, checking that the buffer then hashes to the wanted
 * value and that no other byte changed. A second test gives positions whose four bytes do not fit
 * and expects a refusal with the buffer untouched.
 */
#include "games/crc_forge.h"

#include <gtest/gtest.h>

#include "console/crc32.h"

namespace {

// Deterministic pseudo-random bytes, one per step of a linear congruential generator, taken from
// the top byte of its state.
std::vector<uint8_t> filler(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  for (auto& b : bytes) b = uint8_t((seed = seed * 69069u + 1u) >> 24);
  return bytes;
}

TEST(CrcForge, ReachesAnyValueFromAnyPosition) {
  struct Case {
    size_t size;
    size_t at;
    uint32_t wanted;
  };
  const Case cases[] = {
      {4, 0, 0x00000000},       {4, 0, 0xFFFFFFFF},        {5, 1, 0x352441C2},
      {64, 0, 0x12345678},      {64, 30, 0xDEADBEEF},      {64, 60, 0x80000001},
      {4096, 4092, 0x5C3E7A21}, {4096, 0x18E, 0x0E6D3F95}, {0x20000, 0x1FFFC, 0x71A4C0E8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << " at " << c.at);
    // Seeding with size + at gives each case different surrounding bytes.
    std::vector<uint8_t> bytes = filler(c.size, uint32_t(c.size + c.at));
    const std::vector<uint8_t> original = bytes;
    ASSERT_TRUE(forge_crc32(bytes, c.at, c.wanted));
    EXPECT_EQ(crc32(bytes), c.wanted);
    // Only the four chosen bytes may change.
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (i < c.at || i >= c.at + 4) {
        ASSERT_EQ(bytes[i], original[i]) << "byte " << i;
      }
    }
  }
}

TEST(CrcForge, RefusesPositionsOutsideTheBuffer) {
  // {8, 5} overruns by one byte (5 + 4 = 9 > 8), and {0, 0} is an empty buffer, where the size
  // check must come before the size - 4 subtraction would wrap.
  for (const auto& [size, at] : {std::pair<size_t, size_t>{3, 0}, {8, 5}, {8, 9}, {0, 0}}) {
    std::vector<uint8_t> bytes = filler(size, 7);
    const std::vector<uint8_t> original = bytes;
    EXPECT_FALSE(forge_crc32(bytes, at, 0x1234)) << size << " " << at;
    EXPECT_EQ(bytes, original);
  }
}

}  // namespace

/*
 * Checks the revision tables against fixed values: plunderwing_address translates a REV 00 address
 * for REV 01 only when it is an exact key of the map and passes every address through unchanged
 * for REV 00, plunderwing_revision holds per-revision constants, and plunderwing_is_rev01 decides
 * the revision from the two header bytes at 0x18C and 0x18D.
 */
#include "games/plunderwing_revision.h"

#include <gtest/gtest.h>

namespace {

TEST(PlunderwingRevision, AddressMapTranslatesOnlyItsKeysForRev01) {
  struct Case {
    uint32_t rev00;
    std::optional<uint32_t> rev01;
  };
  const Case cases[] = {
      {0x025E0, 0x0262C},  // first pair
      {0x19D7C, 0x19F06},  // last pair
      {0x0B4A6, 0x0B5DA},      {0x10148, 0x102AE},      {0x003FCE, 0x0401E},
      {0x025E2, std::nullopt},  // between keys: no guessing
      {0x00000, std::nullopt}, {0x19D7E, std::nullopt}, {0x7FED8, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plunderwing_address(c.rev00, true), c.rev01) << std::hex << c.rev00;
    // For REV 00 the input comes back unchanged even when it is not a key, such as 0x7FED8.
    EXPECT_EQ(plunderwing_address(c.rev00, false), c.rev00) << std::hex << c.rev00;
  }
}

TEST(PlunderwingRevision, ConstantsPerRevision) {
  const PlunderwingRevision& r0 = plunderwing_revision(false);
  const PlunderwingRevision& r1 = plunderwing_revision(true);
  EXPECT_EQ(r0.patch_area, 0x7B000u);
  EXPECT_EQ(r1.patch_area, 0x13F000u);
  EXPECT_EQ(r0.call_fix_old, 0xE74C);
  EXPECT_EQ(r0.call_fix_new, 0xE73C);
  EXPECT_EQ(r1.call_fix_old, 0xE748);
  EXPECT_EQ(r1.call_fix_new, 0xE738);
  // The fix moves the call 16 bytes earlier in both revisions.
  EXPECT_EQ(uint16_t(r0.call_fix_old - r0.call_fix_new), 16);
  // The uint16_t cast keeps the difference a 16-bit word, so the check stays exact even if a new
  // value ever wraps below zero.
  EXPECT_EQ(uint16_t(r1.call_fix_old - r1.call_fix_new), 16);
  EXPECT_EQ(r0.wide_values[0], 0x1C22);
  EXPECT_EQ(r0.wide_values[1], 0x1C1C);
  EXPECT_EQ(r1.wide_values[0], 0x1C8C);
  EXPECT_EQ(r1.wide_values[1], 0x1C86);
  EXPECT_EQ(r0.wide_calls[0], 0x1A5E);
  EXPECT_EQ(r0.wide_calls[1], 0x09F0);
  EXPECT_EQ(r1.wide_calls[0], 0x1A98);
  EXPECT_EQ(r1.wide_calls[1], 0x09F4);
  EXPECT_EQ(r0.sound_data, 0x792A6u);
  EXPECT_EQ(r0.sound_data_size, 0xE1Eu);
  // REV 01 sound data sits 0xC0000 further on (0x792A6 + 0xC0000 = 0x1392A6) and is 6 bytes longer
  // (0xE24 - 0xE1E).
  EXPECT_EQ(r1.sound_data, 0x1392A6u);
  EXPECT_EQ(r1.sound_data_size, 0xE24u);
  EXPECT_EQ(r0.sound_driver, 0x7A0C4u);
  // The driver moves by those 6 extra bytes as well: 0x7A0C4 + 0xC0006 = 0x13A0CA, the same
  // displacement the port test uses.
  EXPECT_EQ(r1.sound_driver, 0x13A0CAu);
  EXPECT_EQ(r0.sound_request, 0x7FED8u);
  EXPECT_EQ(r1.sound_request, 0x13FED8u);
}

TEST(PlunderwingRevision, HeaderTellsTheRevision) {
  auto image = [](size_t size, char a, char b) {
    std::vector<uint8_t> rom(size, '0');
    // Images too short to hold offset 0x18D keep every byte '0' and must read as REV 00.
    if (size > 0x18D) {
      rom[0x18C] = uint8_t(a);
      rom[0x18D] = uint8_t(b);
    }
    return rom;
  };
  EXPECT_TRUE(plunderwing_is_rev01(image(0x140000, '0', '1')));
  // 398 bytes is the smallest image that contains offset 0x18D, so it is enough for the mark. One
  // byte fewer must fail rather than read out of range.
  EXPECT_TRUE(plunderwing_is_rev01(image(398, '0', '1')));
  EXPECT_FALSE(plunderwing_is_rev01(image(397, '0', '1')));
  EXPECT_FALSE(plunderwing_is_rev01(image(0x80000, '0', '0')));
  EXPECT_FALSE(plunderwing_is_rev01(image(0x80000, '1', '0')));
  EXPECT_FALSE(plunderwing_is_rev01({}));
}

}  // namespace

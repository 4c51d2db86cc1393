// Carrying a REV 00 soundtrack patch over to Plunderwing REV 01.

#include <gtest/gtest.h>

#include "games/plunderwing.h"

namespace {

constexpr size_t kRev00Size = 0x80000;
constexpr size_t kRev01Size = 0x140000;

// Where REV 01 keeps a REV 00 byte, inside the stretches both share.
int64_t shared_displacement(size_t p) {
  // Worked example: REV 00 offset 0x7A100 lies in the driver stretch, so it maps to 0x7A100 +
  // 0xC0006 = 0x13A106. Offsets between 0x7AFFB and 0x7FD43 return -1, and the port must refuse
  // changes there.
  if (p >= 0x77000 && p <= 0x7A0C3) return 0xC0000;
  if (p >= 0x7A0C4 && p <= 0x7AFFA) return 0xC0006;
  if (p >= 0x7FD44 && p < kRev00Size) return 0xC0000;
  return -1;
}

// Two images that agree on the shared stretches. Filler bytes stay below
// 0x80 so that no stray word reads as an absolute call, jump or address load.
struct Images {
  std::vector<uint8_t> rev00 = std::vector<uint8_t>(kRev00Size);
  std::vector<uint8_t> rev01 = std::vector<uint8_t>(kRev01Size);
  Images() {
    uint32_t x = 12345;
    // The shift by 25 keeps each filler byte in 0..127. REV 01 takes the first stretch of the
    // generator's sequence and REV 00 continues it, so the two images differ everywhere outside
    // the shared stretches.
    for (auto& b : rev01) b = uint8_t((x = x * 1664525u + 1013904223u) >> 25);
    for (auto& b : rev00) b = uint8_t((x = x * 1664525u + 1013904223u) >> 25);
    // An existing JSR $7FED8 in the shared end stretch.
    const uint8_t jsr[] = {0x4E, 0xB9, 0x00, 0x13, 0xFE, 0xD8};
    // Offset 0x13FE00 maps back to REV 00 0x7FE00 in the end stretch. The copy below carries the
    // REV 01 operand over, and then byte 0x7FE03 is set so that REV 00 reads JSR $7FED8, making
    // the revisions differ only in that address.
    std::copy(std::begin(jsr), std::end(jsr), rev01.begin() + 0x13FE00);
    for (size_t p = 0; p < kRev00Size; ++p) {
      const int64_t d = shared_displacement(p);
      // Only shared offsets are overwritten, so REV 00 agrees with REV 01 exactly where
      // shared_displacement gives a counterpart.
      if (d >= 0) rev00[p] = rev01[p + size_t(d)];
    }
    // REV 00 calls its own address there.
    rev00[0x7FE03] = 0x07;
  }
};

struct Write {
  size_t at;  // REV 01 offset
  std::vector<uint8_t> bytes;
};

struct Case {
  const char* what;
  std::vector<PatchRecord> changes;
  // When set, rev00 is passed as the original. Otherwise nullptr is passed, and the port must
  // manage without the original bytes.
  bool with_original;
  bool ok;
  std::vector<Write> writes;  // on success, over the untouched REV 01 image
  // This is the expected length of the result. Grown-ROM cases set it past 0x140000 to where the
  // last kept byte ends.
  size_t size = kRev01Size;
};

TEST(PlunderwingPort, CarriesChangesInsideSharedStretches) {
  const Images images;
  const Case cases[] = {
      {"end stretch, no original needed", {{0x7FD50, {1, 2, 3}}}, false, true, {{0x13FD50, {1, 2, 3}}}},
      {"first stretch", {{0x78000, {9}}}, true, true, {{0x138000, {9}}}},
      {"driver stretch moves by 6", {{0x7A100, {7, 7}}}, true, true, {{0x13A106, {7, 7}}}},
      {"two stretches in one patch",
       {{0x7A0B0, {5}}, {0x7A0C8, {6}}},
       true,
       true,
       {{0x13A0B0, {5}}, {0x13A0CE, {6}}}},
      {"close changes form one run",
       {{0x7FD60, {1}}, {0x7FD66, {2}}},
       false,
       true,
       {{0x13FD60, {1}}, {0x13FD66, {2}}}},
      {"header checksum is ignored", {{0x18E, {0xAB, 0xCD}}}, false, true, {}},
      {"an absolute call is pointed at REV 01",
       {{0x7FD80, {0x4E, 0xB9, 0x00, 0x07, 0xFE, 0xD8}}},
       false,
       true,
       {{0x13FD80, {0x4E, 0xB9, 0x00, 0x13, 0xFE, 0xD8}}}},
      {"an address load into the driver moves by 6",
       {{0x7FD80, {0x43, 0xF9, 0x00, 0x07, 0xA2, 0x00}}},
       false,
       true,
       {{0x13FD80, {0x43, 0xF9, 0x00, 0x13, 0xA2, 0x06}}}},
      {"targets outside the sound area stay",
       {{0x7FD80, {0x4E, 0xF9, 0x00, 0x06, 0x00, 0x00}}},
       false,
       true,
       {{0x13FD80, {0x4E, 0xF9, 0x00, 0x06, 0x00, 0x00}}}},
      {"the run reaches back to the opcode of a changed operand",
       {{0x7FE02, {0x00, 0x07, 0xFF, 0x00}}},
       false,
       true,
       {{0x13FE00, {0x4E, 0xB9, 0x00, 0x13, 0xFF, 0x00}}}},
      {"a grown ROM is appended",
       {{0x80000, {0x4E, 0xF9, 0x00, 0x08, 0x00, 0x10, 0xFF, 0xFF}}},
       false,
       true,
       {{0x140000, {0x4E, 0xF9, 0x00, 0x14, 0x00, 0x10}}},
       0x140006},
      {"gaps in a grown block read as erased",
       {{0x80000, {1}}, {0x80004, {2}}},
       false,
       true,
       {{0x140000, {1, 0xFF, 0xFF, 0xFF, 2}}},
       0x140005},

      {"code areas differ", {{0x1000, {1}}}, true, false, {}},
      {"the revisions' own addresses differ around a change", {{0x7FE04, {0xFF, 0x00}}}, true, false, {}},
      {"the driver's stretch needs the original", {{0x7A100, {7}}}, false, false, {}},
      {"a run across two displacements", {{0x7A0C0, {1}}, {0x7A0C6, {2}}}, true, false, {}},
      {"the widened start falls before the driver", {{0x7A0C4, {1}}}, true, false, {}},
      {"past the table", {{0xFFFFF, {1, 2}}}, false, false, {}},
      {"far past the table", {{0xFFFFFFFFFFFFFFF0ull, {1}}}, false, false, {}},
      {"a call into code that REV 01 moved",
       {{0x7FD80, {0x4E, 0xB9, 0x00, 0x07, 0x00, 0x00}}},
       false,
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a fresh copy of REV 01, so a failed port can be checked against the
    // untouched image.
    std::vector<uint8_t> target = images.rev01;
    const bool ok =
        Plunderwing().port_patch(c.changes, kRev00Size, c.with_original ? &images.rev00 : nullptr, target);
    ASSERT_EQ(ok, c.ok);
    std::vector<uint8_t> expected = images.rev01;
    // Failing cases have no writes and keep the size at 0x140000, so they also prove that a
    // refused port leaves the target unchanged. In the grown case the writes cover all six added
    // bytes, so the zero fill never survives.
    expected.resize(c.size, 0);
    for (const Write& w : c.writes) std::copy(w.bytes.begin(), w.bytes.end(), expected.begin() + w.at);
    ASSERT_EQ(target.size(), expected.size());
    for (size_t p = 0; p < target.size(); ++p) ASSERT_EQ(target[p], expected[p]) << "at 0x" << std::hex << p;
  }
}

TEST(PlunderwingPort, ChecksTheOriginalAgainstRev01) {
  Images images;
  // The flipped bit makes the original disagree with REV 01 at the shared offset 0x138001, next to
  // the changed byte. The port must refuse and leave the target as it was.
  images.rev00[0x78001] ^= 1;
  std::vector<uint8_t> target = images.rev01;
  EXPECT_FALSE(Plunderwing().port_patch({{0x78002, {9}}}, kRev00Size, &images.rev00, target));
  EXPECT_TRUE(target == images.rev01);
}

TEST(PlunderwingPort, RefusesImagesOfTheWrongSize) {
  const Images images;
  const std::vector<uint8_t> short_original(kRev00Size - 1);
  struct Case {
    uint64_t from_size;
    size_t target_size;
    const std::vector<uint8_t>* original;
  };
  // Each row is wrong in exactly one size: the source one byte too long, the source at REV 01's
  // size, the target one byte short, the target at REV 00's size, or the original one byte short.
  const Case cases[] = {{kRev00Size + 1, kRev01Size, nullptr},
                        {0x140000, kRev01Size, nullptr},
                        {kRev00Size, kRev01Size - 1, nullptr},
                        {kRev00Size, kRev00Size, nullptr},
                        {kRev00Size, kRev01Size, &short_original}};
  for (const Case& c : cases) {
    // The 0x55 fill lets the check after the call detect any write, even a partial one.
    std::vector<uint8_t> target(c.target_size, 0x55);
    const std::vector<uint8_t> before = target;
    EXPECT_FALSE(Plunderwing().port_patch({{0x7FD50, {1}}}, c.from_size, c.original, target));
    EXPECT_TRUE(target == before);
  }
}

}  // namespace

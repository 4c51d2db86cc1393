// The shared widescreen pieces: the routine assembler, patch groups that go
// in whole or not at all, reads through game pointers and the column-map
// cache.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "console/megadrive.h"
#include "games/wide_support.h"

namespace {

using R = RoutineAssembler;

TEST(RoutineAssembler, ResolvesBranchesBothWaysAndMovesRedefinedLabels) {
  R r;
  r.label("start").op({0x4A40});  // 0: tst.w d0
  r.branch(R::kBeq, "done");      // 1
  r.op({0x0640, 0x0010});         // 2-3
  r.branch(R::kBra, "start");     // 4
  r.label("done").op({0x4E71});   // 5 (moved below)
  r.label("done").op({0x4E75});   // 6
  const std::vector<uint16_t> words = r.finish();
  ASSERT_EQ(words.size(), 7u);
  EXPECT_EQ(words[1], 0x6708);  // (6 - 1) * 2 - 2
  EXPECT_EQ(words[4], 0x60F6);  // (0 - 4) * 2 - 2 = -10
  EXPECT_EQ(r.instruction_starts(), (std::vector<size_t>{0, 1, 2, 4, 5, 6}));
}

TEST(RoutineAssembler, ABranchThatDoesNotFitEmptiesTheRoutine) {
  struct Case {
    const char* name;
    int filler_words;  // between the branch and its label (forward) or label and branch (back)
    bool forward;
    bool fits;
  };
  const Case cases[] = {
      {"next word: displacement 0 means a word branch", 0, true, false},
      {"largest forward", 63, true, true},    // 126
      {"one word too far", 64, true, false},  // 128
      {"largest backward", 63, false, true},  // label before filler and branch: -128
      {"one word too far back", 64, false, false},
  };
  for (const Case& c : cases) {
    R r;
    if (!c.forward) r.label("loop");
    for (int i = 0; i < (c.forward ? 0 : c.filler_words); ++i) r.op({0x4E71});
    r.branch(R::kBne, "loop");
    for (int i = 0; i < (c.forward ? c.filler_words : 0); ++i) r.op({0x4E71});
    if (c.forward) r.label("loop");
    r.op({0x4E75});
    EXPECT_EQ(!r.finish().empty(), c.fits) << c.name;
  }
}

TEST(RoutineAssembler, UndefinedLabelIsAProgrammingError) {
  R r;
  r.branch(R::kBra, "nowhere").op({0x4E75});
  EXPECT_THROW((void)r.finish(), std::logic_error);
}

std::vector<uint8_t> image_with(std::initializer_list<std::pair<uint32_t, uint16_t>> words) {
  std::vector<uint8_t> image(0x10000, 0xFF);
  for (const auto& [address, value] : words) {
    image[address] = uint8_t(value >> 8);
    image[address + 1] = uint8_t(value);
  }
  return image;
}

TEST(PatchGroups, AGroupGoesInWholeOrNotAtAll) {
  // A call site that matches, and its routine whose patch area is not erased
  // (say a soundtrack patch used it): neither may go in.
  const std::vector<uint8_t> image = image_with({{0x1000, 0x3438}, {0x2000, 0x1234}, {0x3000, 0x0C40}});
  const PatchGroup call_and_routine = {{0x1000, {0x3438}, {0x4EB9}},
                                       {0x2000, {0xFFFF, 0xFFFF}, {0x4E75, 0x4E75}}};
  const PatchGroup bound = {{0x3000, {0x0C40}, {0x0C41}}};
  int taken = -1;
  std::vector<RomPatch> list = grouped_patch_list(image, {}, {call_and_routine, bound}, &taken);
  EXPECT_EQ(taken, 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].address, 0x3000u);

  // Once the area is erased both go in, after the base list.
  const std::vector<uint8_t> erased = image_with({{0x1000, 0x3438}, {0x3000, 0x0C40}});
  const RomPatch cheat = {0x4000, {}, {0x6018}};
  list = grouped_patch_list(erased, {cheat}, {call_and_routine, bound}, &taken);
  EXPECT_EQ(taken, 2);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].address, 0x4000u);
  EXPECT_EQ(list[1].address, 0x1000u);
  EXPECT_EQ(list[2].address, 0x2000u);

  // A base patch that writes into the area first takes the group out, as
  // apply_rom_patches would find it.
  const RomPatch squatter = {0x2002, {}, {0x0000}};
  list = grouped_patch_list(erased, {squatter}, {call_and_routine}, &taken);
  EXPECT_EQ(taken, 0);
  EXPECT_EQ(list.size(), 1u);

  // And the machine applies the list exactly as predicted.
  MegaDrive md;
  ASSERT_TRUE(md.load_rom(erased));
  EXPECT_EQ(md.apply_rom_patches(grouped_patch_list(erased, {}, {call_and_routine, bound})), 3);
  EXPECT_EQ(md.rom[0x1000], 0x4E);
  EXPECT_EQ(md.rom[0x2003], 0x75);
}

TEST(GamePointers, ReadsAreCheckedAgainstTheImageAndTheAddressSpace) {
  auto md = std::make_unique<MegaDrive>();
  std::vector<uint8_t> image(0x10000, 0);
  image[0xFFFE] = 0xAB;
  image[0xFFFF] = 0xCD;
  ASSERT_TRUE(md->load_rom(image));
  md->ram[0x1234] = 0x56;
  md->ram[0x1235] = 0x78;
  md->ram[0xFFFF] = 0x11;
  struct Case {
    const char* name;
    int64_t address;
    bool ok;
    uint16_t word;
  };
  const Case cases[] = {
      {"last word of the image", 0xFFFE, true, 0xABCD},
      {"straddles the end of the image", 0xFFFF, false, 0},
      {"beyond the image (no mirroring)", 0x10000, false, 0},
      {"unmapped area below RAM", 0xDFFFFE, false, 0},
      {"work RAM", 0xFF1234, true, 0x5678},
      {"work RAM mirror", 0xE01234, true, 0x5678},
      {"last RAM byte has no second byte", 0xFFFFFF, false, 0},
      {"beyond 24 bits", 0x1FF1234, false, 0},
      {"negative", -2, false, 0},
  };
  for (const Case& c : cases) {
    uint16_t word = 0;
    EXPECT_EQ(game_word(*md, c.address, word), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(word, c.word) << c.name;
    }
  }
  uint8_t byte = 0;
  EXPECT_TRUE(game_byte(*md, 0xFFFFFF, byte));
  EXPECT_EQ(byte, 0x11);
  EXPECT_FALSE(game_byte(*md, 0x1000000, byte));
}

int builds = 0;
void count_columns(int wide, int variant, std::vector<int32_t>& map) {
  ++builds;
  map.assign(size_t(2 * wide + 320), variant);
}

TEST(ColumnMaps, BuiltOncePerWidthAndVariant) {
  builds = 0;
  const std::vector<int32_t>& first = cached_column_map(count_columns, 20, 1);
  const std::vector<int32_t>& again = cached_column_map(count_columns, 20, 1);
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(builds, 1);
  const std::vector<int32_t>& other = cached_column_map(count_columns, 40, 1);
  cached_column_map(count_columns, 20, 2);
  EXPECT_EQ(builds, 3);
  EXPECT_EQ(first.size(), 360u);
  EXPECT_EQ(other.size(), 400u);
  EXPECT_EQ(&cached_column_map(count_columns, 20, 1), &first) << "earlier maps stay in place";
}

}  // namespace

// ROM patches on a synthetic image: where expected words are compared and
// replacement words land, which patches count, the header checksum's range,
// and when a set of patches may be switched in while the game runs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/megadrive.h"

namespace {

constexpr uint32_t kRomBytes = 0x20000;
constexpr uint32_t kSite = 0x1000;  // a word the tests patch

uint16_t image_word(uint32_t offset) { return uint16_t(offset * 3 + 1); }

std::unique_ptr<MegaDrive> machine_with_declared_end(uint32_t declared_end) {
  std::vector<uint8_t> rom(kRomBytes);
  for (uint32_t j = 0; j < kRomBytes; j += 2) {
    rom[j] = uint8_t(image_word(j) >> 8);
    rom[j + 1] = uint8_t(image_word(j));
  }
  for (int i = 0; i < 4; ++i) rom[0x1A4 + i] = uint8_t(declared_end >> (24 - 8 * i));
  auto md = std::make_unique<MegaDrive>();
  EXPECT_TRUE(md->load_rom(rom));
  md->reset();
  return md;
}

uint16_t word_at(const std::vector<uint8_t>& rom, uint32_t offset) {
  return uint16_t(rom[offset] << 8 | rom[offset + 1]);
}

struct PatchCase {
  const char* name;
  std::vector<RomPatch> patches;
  int applied;
  std::vector<std::pair<uint32_t, uint16_t>> words;  // expected afterwards
};

TEST(MegaDrivePatches, WhereExpectedWordsAreReadAndReplacementsLand) {
  const uint16_t site_word = image_word(kSite);
  const PatchCase cases[] = {
      {"empty expectation always applies", {{kSite, {}, {0x1111}}}, 1, {{kSite, 0x1111}}},
      {"every expected word must match", {{kSite, {site_word, 0x9999}, {0x1111}}}, 0, {{kSite, site_word}}},
      {"expected words are read through the ROM's mirror, but a word past the end lands nowhere",
       {{kRomBytes + kSite, {site_word}, {0x1111}}},
       0,
       {{kSite, site_word}}},
      {"a patch running off the end keeps the words inside",
       {{kRomBytes - 2, {}, {0x1111, 0x2222}}},
       1,
       {{kRomBytes - 2, 0x1111}, {0, image_word(0)}}},
      {"replacement addresses are taken within the 4 MiB window",
       {{0x400000 + kSite, {}, {0x1111}}},
       1,
       {{kSite, 0x1111}}},
      {"no replacement words: nothing applied", {{kSite, {site_word}, {}}}, 0, {{kSite, site_word}}},
      {"later patches see earlier ones",
       {{kSite, {site_word}, {0x1111}}, {kSite, {0x1111}, {0x2222}}, {kSite, {site_word}, {0x3333}}},
       2,
       {{kSite, 0x2222}}},
  };
  for (const PatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto md = machine_with_declared_end(0);
    md->apply_rom_patches({{kSite + 0x100, {}, {0x7777}}});  // an earlier set, undone by the next call
    EXPECT_EQ(md->apply_rom_patches(c.patches), c.applied);
    for (const auto& [offset, word] : c.words)
      EXPECT_EQ(word_at(md->rom, offset), word) << std::hex << offset;
    EXPECT_EQ(word_at(md->rom, kSite + 0x100), image_word(kSite + 0x100));
    if (c.applied == 0) {
      EXPECT_EQ(md->rom, md->rom_pristine);
    }
  }
}

// The checksum covers the words from 0x200 up to the end the header declares
// (its last address + 1), or the whole ROM when that end is implausible.
TEST(MegaDrivePatches, ChecksumCoversTheDeclaredRange) {
  struct Case {
    uint32_t declared_end;
    uint32_t end;  // words at j are summed while j + 1 < end
  };
  const Case cases[] = {
      {0x3FF, 0x400},
      {0x400, 0x401},
      {0x401, 0x402},
      {0x200, 0x201},
      {0x1FF, kRomBytes},
      {0, kRomBytes},
      {kRomBytes - 1, kRomBytes},
      {kRomBytes, kRomBytes},
      {0xFFFFFFFF, kRomBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.declared_end);
    auto md = machine_with_declared_end(c.declared_end);
    ASSERT_EQ(md->apply_rom_patches({{0x300, {}, {0xABCD}}}), 1);
    uint16_t sum = 0;
    for (uint32_t j = 0x200; j + 1 < c.end; j += 2) sum = uint16_t(sum + word_at(md->rom, j));
    EXPECT_EQ(word_at(md->rom, 0x18E), sum);
  }
}

// A changed word is unsafe under the program counter's next 10 bytes and
// within 8 bytes after a return address found in the top 512 bytes of a
// work-RAM stack.
struct SafeCase {
  const char* name;
  uint32_t pc;
  uint32_t sp;
  uint32_t stack_offset;  // where a 24-bit return address sits (at sp + offset + 1)
  uint32_t return_address;
  bool safe;
};

TEST(MegaDrivePatches, SafeDependsOnThePcAndReturnAddresses) {
  constexpr uint32_t kFar = 0x8000;
  constexpr uint32_t kStack = 0xFFF000;
  const SafeCase cases[] = {
      {"PC on the word", kSite, kStack, 0, kFar, false},
      {"word within the PC's next 10 bytes", kSite - 8, kStack, 0, kFar, false},
      {"PC 10 bytes before the word", kSite - 10, kStack, 0, kFar, true},
      {"PC past the word", kSite + 2, kStack, 0, kFar, true},
      {"return address 6 bytes before", kFar, kStack, 0, kSite - 6, false},
      {"return address on the word", kFar, kStack, 40, kSite, false},
      {"return address 8 bytes before", kFar, kStack, 0, kSite - 8, true},
      {"deepest stack entry looked at", kFar, kStack, 510, kSite, false},
      {"below the 512 bytes looked at", kFar, kStack, 512, kSite, true},
      {"stack outside work RAM is not looked at", kFar, 0xFEFF00, 0, kSite, true},
      {"entries past the top of memory are not looked at", kFar, 0xFFFFFE, 0, kSite, true},
  };
  for (const SafeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto md = machine_with_declared_end(0);
    md->cpu.pc = c.pc;
    md->cpu.a[7] = c.sp;
    for (int i = 0; i < 3; ++i) {
      md->ram[(c.sp + c.stack_offset + 1 + uint32_t(i)) & 0xFFFF] = uint8_t(c.return_address >> (16 - 8 * i));
    }
    EXPECT_EQ(md->rom_patches_safe({{kSite, {}, {0x4E71}}}), c.safe);
  }
}

// Only words from 0x200 on that differ between the patched image and the ROM
// as it is now count; the image is built from the pristine ROM.
TEST(MegaDrivePatches, SafeComparesThePatchedImageWithTheCurrentRom) {
  auto md = machine_with_declared_end(0);
  const uint16_t site_word = image_word(kSite);
  const std::vector<RomPatch> chain = {{kSite, {site_word}, {0x1111}}, {kSite, {0x1111}, {0x2222}}};
  ASSERT_EQ(md->apply_rom_patches(chain), 2);
  md->cpu.pc = kSite;
  md->cpu.a[7] = 0xFFF000;
  EXPECT_TRUE(md->rom_patches_safe(chain));        // same image as now
  EXPECT_FALSE(md->rom_patches_safe({chain[1]}));  // alone it matches nothing: the site changes back
  EXPECT_FALSE(md->rom_patches_safe({}));          // removing every patch changes the site too
  md->cpu.pc = 0x100;
  EXPECT_TRUE(md->rom_patches_safe({{0x100, {}, {0x4E71}}}));  // the header area is never listed
}

}  // namespace

#include "games/rom_module.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/crc32.h"
#include "console/megadrive.h"
#include "games/header_image.h"
#include "settings/file_io.h"

namespace {

TEST(RomModule, TitleComesFromTheHeaderOrTheFileName) {
  // Blanks the 96 bytes from 0x120 with spaces, then writes the domestic name there and the
  // overseas name at 0x150, 48 bytes further on.
  auto with_names = [](const char* domestic, const char* overseas) {
    std::vector<uint8_t> image = make_header_image(0x1000, {""});
    std::memset(&image[0x120], ' ', 96);
    std::memcpy(&image[0x120], domestic, std::strlen(domestic));
    std::memcpy(&image[0x150], overseas, std::strlen(overseas));
    return image;
  };
  struct Case {
    std::vector<uint8_t> image;
    const char* file;
    const char* title;
  };
  // A non-blank overseas name wins, with its spaces trimmed and runs collapsed. A tab counts as a
  // space, and control or high bytes are dropped. With both names blank, the title is the file's
  // base name without its last extension, after either slash. A 0x100-byte image also falls back
  // to the file name, and nothing at all gives the fixed default.
  const Case cases[] = {
      {with_names("DOMESTIC NAME", "  OVERSEAS    NAME  "), "x.bin", "OVERSEAS NAME"},
      {with_names("DOMESTIC\tNAME", ""), "x.bin", "DOMESTIC NAME"},
      {with_names("",
                  "A\x01\xFF"
                  "B"),
       "x.bin", "AB"},
      {with_names("", ""), "C:\\roms\\My Game (USA).md", "My Game (USA)"},
      {with_names("", ""), "roms/archive.v2.zip", "archive.v2"},
      {std::vector<uint8_t>(0x100, 'Q'), "/tmp/short.bin", "short"},
      {{}, "", "Mega Drive game"},
  };
  for (const Case& c : cases) {
    const RomModule module(c.image, c.file);
    EXPECT_EQ(module.title(), c.title) << c.file;
    EXPECT_EQ(module.rom_label(), std::string("the ") + c.title + " ROM");
  }
}

TEST(RomModule, IdentityOfTheImage) {
  std::vector<uint8_t> image = make_header_image(0x20000, {"Sample Program"});
  const auto module = create_rom_module(image, "sample.bin");
  EXPECT_EQ(module->id(), "rom");
  EXPECT_EQ(module->year(), "1993");
  EXPECT_EQ(module->rom_crc(), crc32(image));
  EXPECT_EQ(module->rom_size(), 0x20000u);
  EXPECT_EQ(module->max_wide(), 0);
  EXPECT_EQ(module->max_players(), 2);
  EXPECT_TRUE(module->cheats().empty());
  EXPECT_TRUE(module->levels().empty());
  EXPECT_TRUE(module->routes().empty());
  EXPECT_TRUE(module->tracks().empty());
  EXPECT_TRUE(module->achievements().empty());
  EXPECT_TRUE(header_matches(image, module->header_names()));
  ASSERT_EQ(module->rom_variants().size(), 1u);
  EXPECT_EQ(module->rom_variants()[0].crc, crc32(image));

  // Save states of two different images never share a key.
  auto md = std::make_unique<MegaDrive>();
  // A one-bit change past the header must still give a different save key, and both keys keep the
  // "rom_" prefix.
  image[0x1000] ^= 1;
  const auto other = create_rom_module(image, "sample.bin");
  EXPECT_NE(module->save_key(*md), other->save_key(*md));
  EXPECT_EQ(module->save_key(*md).rfind("rom_", 0), 0u);
}

TEST(RomModule, YearOnlyFromAPlausibleCopyrightField) {
  struct Case {
    const char* field;
    const char* year;
  };
  // The 16-byte field at 0x110 yields a year only when it is four digits in a plausible range:
  // 3000 and 19X1 both give an empty year.
  const Case cases[] = {{"(C)SEGA 1991.APR", "1991"},
                        {"(C)T-00 2022    ", "2022"},
                        {"(C)ACME 3000.JAN", ""},
                        {"(C)1234 19X1.APR", ""}};
  for (const Case& c : cases) {
    std::vector<uint8_t> image = make_header_image(0x1000, {"X"});
    std::memcpy(&image[0x110], c.field, 16);
    EXPECT_EQ(RomModule(image, "x").year(), c.year) << c.field;
  }
}

// A real image runs under the module as supplied, whatever hooks a previous
// module left behind.
TEST(RomModule, RunsARealImageUnpatched) {
  std::vector<uint8_t> image;
  ASSERT_TRUE(read_file(std::string(QC_TESTDATA_DIR) + "/roms/sgdk-hello-world.bin", image));
  const auto module = create_rom_module(image, "sgdk-hello-world.bin");
  EXPECT_EQ(module->title(), "SAMPLE PROGRAM");
  EXPECT_EQ(module->year(), "2022");

  auto md = std::make_unique<MegaDrive>();
  ASSERT_TRUE(md->load_rom(image));
  md->reset();
  // A change far from the code that runs after reset, so that taking it back is safe.
  const uint32_t last_word = uint32_t(image.size() - 2);
  // Complementing the last word guarantees the patch differs from the image, so rom and
  // rom_pristine really diverge before the config is applied.
  const uint16_t other_word = uint16_t(~(image[last_word] << 8 | image[last_word + 1]));
  md->apply_rom_patches({RomPatch{last_word, {}, {other_word}}});
  ASSERT_NE(md->rom, md->rom_pristine);
  md->vdp.wide_sprite_x = 1;
  md->vdp.line_fix_hook = [](void*, int, uint8_t*, uint8_t*, uint8_t*) {};
  md->vdp.sprite_shift_hook = [](void*, int, uint16_t, int, int) { return 8; };

  const GameConfig cfg;
  EXPECT_TRUE(module->can_apply_now(*md, cfg));
  module->apply_config(*md, cfg);
  EXPECT_EQ(md->rom, md->rom_pristine);
  EXPECT_EQ(md->vdp.wide_sprite_x, 0);
  EXPECT_EQ(md->vdp.line_fix_hook, nullptr);
  EXPECT_EQ(md->vdp.sprite_shift_hook, nullptr);

  WideView view;
  // Runs 30 frames through the module's per-frame calls; the generic module never turns the wide
  // view on and has no levels or music to start.
  for (int frame = 0; frame < 30; ++frame) {
    module->before_frame(*md, cfg);
    md->run_frame();
    module->after_frame(*md, cfg, view);
  }
  EXPECT_FALSE(view.active);
  EXPECT_FALSE(module->start_level(*md, cfg, 0, 0));
  EXPECT_FALSE(module->request_music(*md, 1));
}

}  // namespace

// Plunderwing's widescreen through a session, on forged cartridges of both
// revisions that show a still picture: every choice patches every site of
// its revision and installs the line fix, the 4:3 part is untouched while
// no level is shown, a level widens the picture with columns from the
// level map, and a save state taken there (spawn fix on, objects walking
// back, the gate's flags set) runs on exactly as the session it came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/game_ram.h"
#include "games/plunderwing.h"
#include "games/plunderwing_image.h"
#include "session/png_writer.h"
#include "session/session.h"
#include "wide_session_support.h"

namespace {

namespace pw = plunderwing_wide;

using wide_session::codes;
using wide_session::picture;
using wide_session::start;

int patched(const MegaDrive& md, bool rev01, int wide, bool fix) {
  int count = 0;
  for (const PatchGroup& group : pw::patch_groups(pw::Target(rev01), wide, fix)) {
    for (const RomPatch& patch : group) {
      bool all = true;
      for (size_t j = 0; j < patch.words.size(); ++j) {
        const size_t at = patch.address + 2 * j;
        all = all && uint16_t(md.rom[at] << 8 | md.rom[at + 1]) == patch.words[j];
      }
      count += all ? 1 : 0;
    }
  }
  return count;
}

// A level as the view and the line fix read it: play mode, a 4000-pixel
// level with the camera at 1000 (the scroll the VDP shows agreeing), the
// plane A level map in RAM (chunk 1, block 2, the fixture's tiles 3 and 9).
void enter_level(MegaDrive& md) {
  set_ram_word(md, pw::kMode, 5);
  set_ram_word(md, pw::kSubMode, 1);
  set_ram_long(md, 0xFF8500, 4000u << 16);
  set_ram_long(md, 0xFF8504, 0);
  set_ram_word(md, 0xFF8508, 500);
  set_ram_word(md, 0xFF8520, 0);
  set_ram_word(md, pw::kCameraX, 1000);
  set_ram_word(md, pw::kSpawnColumn, 1000);
  set_ram_word(md, pw::kScrollCamera, 1000);
  set_ram_long(md, 0xFF8510, 0xFFA000);
  set_ram_long(md, 0xFF8514, 0xFFB000);
  set_ram_long(md, 0xFF8518, 0xFFC000);
  for (uint32_t i = 0; i < 64; ++i) set_ram_byte(md, 0xFFA000 + i, 1);
  for (uint32_t i = 0; i < 256; ++i) set_ram_byte(md, 0xFFB100 + i, 2);
  set_ram_word(md, 0xFFC010, 3);
  set_ram_word(md, 0xFFC012, 9);
  set_ram_word(md, 0xFFC014, 3);
  set_ram_word(md, 0xFFC016, 9);
}

TEST(PlunderwingWideSession, EveryChoiceOfBothRevisionsPatchesAndKeepsTheFourByThreePicture) {
  const Plunderwing game;
  for (bool rev01 : {false, true}) {
    const std::vector<uint8_t> image = forged_plunderwing_image(rev01);
    ASSERT_FALSE(image.empty());
    Session narrow;
    start(narrow, game, image, 0);
    for (int i = 0; i < 10; ++i) narrow.run_frame(0, 0);
    int narrow_width = 0;
    const std::vector<uint32_t> base = picture(narrow, narrow_width);
    ASSERT_EQ(narrow_width, 320);
    EXPECT_EQ(patched(*narrow.machine, rev01, 108, true), 0);
    EXPECT_FALSE(narrow.machine->vdp.line_fix_hook);

    for (int choice : {1, 2, 3, 4}) {
      for (bool fix : {false, true}) {
        Session session;
        start(session, game, image, choice, fix);
        const int wide = kWideColumns[choice];
        ASSERT_EQ(session.applied.wide, wide);
        const MegaDrive& md = *session.machine;
        const size_t groups_total = [&] {
          size_t n = 0;
          for (const PatchGroup& g : pw::patch_groups(pw::Target(rev01), wide, fix)) n += g.size();
          return n;
        }();
        EXPECT_EQ(size_t(patched(md, rev01, wide, fix)), groups_total)
            << rev01 << " " << choice << " " << fix;
        EXPECT_TRUE(md.vdp.line_fix_hook);
        EXPECT_FALSE(md.vdp.sprite_shift_hook || md.vdp.sprite_copy_hook || md.vdp.sprite_mark_hook);
        EXPECT_EQ(md.vdp.wide_sprite_x != 0, wide > 64);
        if (fix) continue;
        for (int i = 0; i < 10; ++i) session.run_frame(0, 0);
        EXPECT_FALSE(session.view.active);
        int width = 0;
        const std::vector<uint32_t> got = picture(session, width);
        ASSERT_EQ(width, 320 + 2 * wide);
        for (int y = 0; y < 224; ++y) {
          for (int x = 0; x < width; ++x) {
            const uint32_t want =
                x < wide || x >= wide + 320 ? 0xFF000000u : base[size_t(y * 320 + x - wide)];
            ASSERT_EQ(got[size_t(y * width + x)], want) << "choice " << choice << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(PlunderwingWideSession, ALevelWidensAndASaveStateRunsOnTheSame) {
  const Plunderwing game;
  for (bool rev01 : {false, true}) {
    const std::vector<uint8_t> image = forged_plunderwing_image(rev01);
    ASSERT_FALSE(image.empty());
    Session session;
    start(session, game, image, 4, true);
    for (int i = 0; i < 5; ++i) session.run_frame(0, 0);
    MegaDrive& md = *session.machine;
    enter_level(md);
    // An enemy placed 100 pixels out, to walk back in; the scroll turning
    // left after moving right sets the gate's "lall" flag.
    set_ram_word(md, 0xFF9000 + 3 * 64, 13);
    set_ram_word(md, 0xFF9010 + 3 * 64, 900);
    set_ram_word(md, 0xFF903E + 3 * 64, 100);
    md.module_vars[pw::kVarDirection] = 1;
    // The black bars recede by 18 pixels a frame once the level shows.
    for (int i = 0; i < 12; ++i) session.run_frame(0, 0);
    EXPECT_TRUE(session.view.active);
    EXPECT_EQ(session.bar_right, 0.0f);
    int width = 0;
    const std::vector<uint32_t> level = picture(session, width);
    ASSERT_EQ(width, 536);
    if (!rev01) write_png("/tmp/plunderwing_wide_level.png", level.data(), width, 224);
    // Columns beyond what the planes hold come from the level map.
    int lit = 0;
    for (int x = 500; x < 536; ++x) lit += level[size_t(60 * width + x)] != 0xFF000000u ? 1 : 0;
    EXPECT_EQ(lit, 36);

    set_ram_word(md, pw::kSpawnColumn, 1300);
    session.run_frame(0, 0);
    const uint32_t lall = pw::Target(rev01).patch(pw::kLallFlag);
    EXPECT_EQ(md.rom[lall + 1], 1);
    EXPECT_EQ(ram_word(md, 0xFF9010 + 3 * 64), 926) << "walked 2 pixels a frame";

    // The 600-frame round trip once, on the revision whose addresses are
    // all translated (a frame at 536 pixels is slow under the sanitizers).
    if (!rev01) continue;
    const std::vector<uint8_t> state = session.save_state();
    ASSERT_FALSE(state.empty());
    for (int i = 0; i < 600; ++i) session.run_frame(0, 0);
    const std::vector<uint16_t> straight = codes(session);
    const std::vector<uint8_t> straight_ram(md.ram, md.ram + 0x10000);
    EXPECT_EQ(ram_word(md, 0xFF903E + 3 * 64), 0);
    EXPECT_EQ(ram_word(md, 0xFF9010 + 3 * 64), 1000);

    Session other;
    start(other, game, image, 4, true);
    for (int i = 0; i < 3; ++i) other.run_frame(0, 0);
    EXPECT_EQ(other.machine->rom[lall + 1], 0);
    ASSERT_TRUE(other.load_state(state));
    EXPECT_EQ(other.applied.wide, 108);
    EXPECT_EQ(other.machine->rom[lall + 1], 1) << "the flag comes back with the state";
    EXPECT_TRUE(other.machine->vdp.line_fix_hook);
    for (int i = 0; i < 600; ++i) other.run_frame(0, 0);
    EXPECT_TRUE(codes(other) == straight);
    EXPECT_TRUE(std::equal(straight_ram.begin(), straight_ram.end(), other.machine->ram));
    EXPECT_TRUE(other.machine->rom == md.rom);
    int other_width = 0;
    EXPECT_TRUE(picture(other, other_width) == picture(session, width));
  }
}

}  // namespace

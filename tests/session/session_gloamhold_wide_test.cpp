// Gloamhold's widescreen through a session, on a forged cartridge that
// shows a still picture: every choice patches every site and installs the
// hooks its width calls for, the 4:3 part is untouched while no level is
// shown, a level state widens the picture, and a save state taken there
// runs on exactly as the session it came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/game_ram.h"
#include "games/gloamhold.h"
#include "games/gloamhold_image.h"
#include "session/png_writer.h"
#include "session/session.h"
#include "wide_session_support.h"

namespace {

namespace gw = gloamhold_wide;

using wide_session::codes;
using wide_session::picture;
using wide_session::start;

int patched_rows(const MegaDrive& md, int wide) {
  int count = 0;
  for (const RomPatch& row : gw::patch_rows(wide)) {
    bool all = true;
    for (size_t j = 0; j < row.words.size(); ++j) {
      const size_t at = row.address + 2 * j;
      all = all && uint16_t(md.rom[at] << 8 | md.rom[at + 1]) == row.words[j];
    }
    count += all ? 1 : 0;
  }
  return count;
}

// A level as the line fix and the view read it: state 14, stage 5, a
// 1600-pixel level with the camera in its middle, the plane A block map in
// RAM (block 1 everywhere, its tiles the fixture's tiles 3 and 9).
void enter_level(MegaDrive& md) {
  set_ram_word(md, gw::kGameState, 14);
  set_ram_word(md, gw::kStage, 5);
  set_ram_word(md, 0xFFFA84, 600);
  set_ram_word(md, 0xFFFA98, 600);
  set_ram_word(md, 0xFFFA8A, 0x8000);
  set_ram_word(md, 0xFFFA8C, 16);
  set_ram_word(md, 0xFFFA8E, 100);
  set_ram_word(md, 0xFFFA92, 0x9000);
  for (uint32_t i = 0; i < 100 * 16; ++i) set_ram_byte(md, 0xFF8000 + i, 1);
  for (uint32_t i = 0; i < 8; ++i) set_ram_word(md, 0xFF9000 + 2 * i, i & 1 ? 9 : 3);
  set_ram_byte(md, gw::kPlaneBFixed, 1);
}

TEST(GloamholdWideSession, EveryChoicePatchesAndKeepsTheFourByThreePictureOutsideLevels) {
  const std::vector<uint8_t> image = forged_gloamhold_image();
  ASSERT_FALSE(image.empty());
  const Gloamhold game;
  Session narrow;
  start(narrow, game, image, 0);
  for (int i = 0; i < 10; ++i) narrow.run_frame(0, 0);
  int narrow_width = 0;
  const std::vector<uint32_t> base = picture(narrow, narrow_width);
  ASSERT_EQ(narrow_width, 320);
  EXPECT_EQ(narrow.machine->rom, narrow.machine->rom_pristine);
  EXPECT_FALSE(narrow.machine->vdp.line_fix_hook || narrow.machine->vdp.sprite_shift_hook);

  for (int choice : {1, 2, 3, 4}) {
    Session session;
    start(session, game, image, choice);
    const int wide = kWideColumns[choice];
    ASSERT_EQ(session.applied.wide, wide);
    const MegaDrive& md = *session.machine;
    EXPECT_EQ(patched_rows(md, wide), wide > 64 ? 23 : 22) << choice;
    EXPECT_TRUE(md.vdp.sprite_shift_hook && md.vdp.line_fix_hook) << choice;
    EXPECT_EQ(md.vdp.sprite_copy_hook != nullptr, wide > 64) << choice;
    EXPECT_EQ(md.vdp.wide_sprite_x != 0, wide > 64) << choice;
    for (int i = 0; i < 10; ++i) session.run_frame(0, 0);
    EXPECT_FALSE(session.view.active);
    int width = 0;
    const std::vector<uint32_t> got = picture(session, width);
    ASSERT_EQ(width, 320 + 2 * wide) << choice;
    for (int y = 0; y < 224; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t want = x < wide || x >= wide + 320 ? 0xFF000000u : base[size_t(y * 320 + x - wide)];
        ASSERT_EQ(got[size_t(y * width + x)], want) << "choice " << choice << " at " << x << "," << y;
      }
    }
  }
}

TEST(GloamholdWideSession, ALevelWidensThePictureAndASaveStateRunsOnTheSame) {
  const std::vector<uint8_t> image = forged_gloamhold_image();
  ASSERT_FALSE(image.empty());
  const Gloamhold game;
  Session session;
  start(session, game, image, 4);
  for (int i = 0; i < 5; ++i) session.run_frame(0, 0);
  enter_level(*session.machine);
  for (int i = 0; i < 30; ++i) session.run_frame(0, 0);
  ASSERT_TRUE(session.view.active);
  // The camera limits were pulled in by 108 and then left alone.
  EXPECT_EQ(int16_t(ram_word(*session.machine, gw::kCamLeft)), 108);
  EXPECT_EQ(int16_t(ram_word(*session.machine, gw::kCamRight)), 1280 - 108);
  EXPECT_EQ(session.machine->module_vars[gw::kVarLimitsPending], 0u);
  int width = 0;
  const std::vector<uint32_t> level = picture(session, width);
  write_png("/tmp/gloamhold_wide_level.png", level.data(), width, 224);
  ASSERT_EQ(width, 536);
  // Beyond plane A's 64 cells the columns come from the level map: the
  // fixture's tiles 3 and 9 (colours 0x0E0... from its palette) alternate.
  int lit = 0;
  for (int x = 500; x < 536; ++x) lit += level[size_t(60 * width + x)] != 0xFF000000u ? 1 : 0;
  EXPECT_EQ(lit, 36);
  EXPECT_NE(level[size_t(60 * width + 520)], level[size_t(60 * width + 528)]);

  // At the level's left end the black bar widens at once and narrows by
  // at most 108 / 6 pixels a frame when the camera moves away.
  set_ram_word(*session.machine, 0xFFFA84, 10);
  session.run_frame(0, 0);
  EXPECT_EQ(session.view.black_left, 98);
  EXPECT_EQ(session.bar_left, 98.0f);
  set_ram_word(*session.machine, 0xFFFA84, 600);
  session.run_frame(0, 0);
  EXPECT_EQ(session.view.black_left, 0);
  EXPECT_EQ(session.bar_left, 80.0f);
  for (int i = 0; i < 10; ++i) session.run_frame(0, 0);
  EXPECT_EQ(session.bar_left, 0.0f);

  const std::vector<uint8_t> state = session.save_state();
  ASSERT_FALSE(state.empty());
  for (int i = 0; i < 600; ++i) session.run_frame(0, 0);
  const std::vector<uint16_t> straight = codes(session);
  const std::vector<uint8_t> straight_ram(session.machine->ram, session.machine->ram + 0x10000);

  Session other;
  start(other, game, image, 4);
  for (int i = 0; i < 3; ++i) other.run_frame(0, 0);
  ASSERT_TRUE(other.load_state(state));
  EXPECT_EQ(other.applied.wide, 108);
  EXPECT_TRUE(other.machine->vdp.line_fix_hook && other.machine->vdp.sprite_copy_hook);
  for (int i = 0; i < 600; ++i) other.run_frame(0, 0);
  EXPECT_TRUE(codes(other) == straight);
  EXPECT_TRUE(std::equal(straight_ram.begin(), straight_ram.end(), other.machine->ram));
  int other_width = 0;
  EXPECT_TRUE(picture(other, other_width) == picture(session, width));
}

}  // namespace

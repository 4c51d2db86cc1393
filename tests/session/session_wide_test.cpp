// Starwick's widescreen through a session, on a forged cartridge that shows
// a still picture: the 4:3 part is untouched while the view is inactive, a
// level state moves the wide window, and a save state taken in widescreen
// gives the same picture after it is loaded into a fresh session.
#include <gtest/gtest.h>

#include <vector>

#include "games/game_module.h"
#include "games/game_ram.h"
#include "games/starwick.h"
#include "games/starwick_image.h"
#include "session/png_writer.h"
#include "session/session.h"
#include "wide_session_support.h"

namespace {

namespace sw = starwick_wide;

using wide_session::codes;
using wide_session::picture;
using wide_session::start;

// The stage a level state needs: bounds, camera, and leave to move the view.
void enter_level(MegaDrive& md, int camera_x) {
  set_ram_byte(md, sw::kGameState, 3);
  set_ram_word(md, sw::kScrollLeft, 0);
  set_ram_word(md, sw::kScrollRight, 3000);
  set_ram_word(md, sw::kCameraX, uint16_t(camera_x));
  set_ram_byte(md, sw::kViewAllowed, 1);
}

TEST(StarwickWideSession, InactiveViewKeepsTheFourByThreePictureBetweenBlackBars) {
  const std::vector<uint8_t> image = forged_starwick_image();
  ASSERT_FALSE(image.empty());
  const Starwick game;
  Session narrow;
  start(narrow, game, image, 0);
  for (int i = 0; i < 10; ++i) narrow.run_frame(0, 0);
  int narrow_width = 0;
  const std::vector<uint32_t> base = picture(narrow, narrow_width);
  write_png("/tmp/wide_base.png", base.data(), 320, 224);
  ASSERT_EQ(narrow_width, 320);
  EXPECT_EQ(narrow.machine->rom, narrow.machine->rom_pristine);

  for (int choice : {1, 2, 3, 4}) {
    Session session;
    start(session, game, image, choice);
    const int wide = std::min(kWideColumns[choice], 64);
    EXPECT_EQ(session.applied.wide, wide);
    for (int i = 0; i < 10; ++i) session.run_frame(0, 0);
    EXPECT_FALSE(session.view.active);
    int width = 0;
    const std::vector<uint32_t> got = picture(session, width);
    write_png("/tmp/wide_" + std::to_string(choice) + ".png", got.data(), width, 224);
    ASSERT_EQ(width, 320 + 2 * wide) << choice;
    for (int y = 0; y < 224; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t want = x < wide || x >= wide + 320 ? 0xFF000000u : base[size_t(y * 320 + x - wide)];
        ASSERT_EQ(got[size_t(y * width + x)], want) << "choice " << choice << " at " << x << "," << y;
      }
    }
  }
}

TEST(StarwickWideSession, ALevelStateSlidesTheWindowAndASaveStateBringsItBack) {
  const std::vector<uint8_t> image = forged_starwick_image();
  ASSERT_FALSE(image.empty());
  const Starwick game;
  Session session;
  start(session, game, image, 3);
  for (int i = 0; i < 5; ++i) session.run_frame(0, 0);
  enter_level(*session.machine, 20);
  for (int i = 0; i < 20; ++i) session.run_frame(0, 0);  // the bars recede
  EXPECT_TRUE(session.view.active);
  EXPECT_EQ(session.machine->vdp.view_shift, 44);
  EXPECT_EQ(session.bar_left, 0.0f);
  int width = 0;
  const std::vector<uint32_t> level = picture(session, width);
  write_png("/tmp/wide_level.png", level.data(), width, 224);
  ASSERT_EQ(width, 448);
  // The camera stands 20 pixels from the level's left end and the view shift
  // shows exactly up to it: no margin, so the left extension is lit.
  EXPECT_EQ(session.machine->vdp.left_margin, 0);
  EXPECT_NE(level[size_t(5 * width + 10)], 0xFF000000u);

  // "Re-anchor HUD" off: the status-bar sprites (the fixture's sprite 0)
  // stay where the 4:3 game put them, and the picture changes at once.
  Settings unanchored = session.settings;
  unanchored.hud_anchor = false;
  session.apply_settings(unanchored);
  EXPECT_EQ(session.machine->module_vars[sw::kVarHudOffset], 0u);
  session.run_frame(0, 0);
  EXPECT_FALSE(picture(session, width) == level);
  Settings anchored = unanchored;
  anchored.hud_anchor = true;
  session.apply_settings(anchored);
  EXPECT_EQ(session.machine->module_vars[sw::kVarHudOffset], 64u);
  session.run_frame(0, 0);
  EXPECT_TRUE(picture(session, width) == level);

  const std::vector<uint8_t> state = session.save_state();
  ASSERT_FALSE(state.empty());
  session.run_frame(0, 0);
  const std::vector<uint16_t> after = codes(session);

  // A fresh session, not in a level: no view shift until the state is
  // loaded and apply_config puts hooks, patches and the view back.
  Session other;
  start(other, game, image, 3);
  for (int i = 0; i < 3; ++i) other.run_frame(0, 0);
  EXPECT_EQ(other.machine->vdp.view_shift, 0);
  ASSERT_TRUE(other.load_state(state));
  EXPECT_EQ(other.applied.wide, 64);
  EXPECT_EQ(other.machine->vdp.view_shift, 44) << "apply_config recomputed the view";
  EXPECT_TRUE(other.machine->vblank_hook);
  other.run_frame(0, 0);
  EXPECT_EQ(other.machine->vdp.output_width, 448);
  EXPECT_TRUE(codes(other) == after) << "the console draws the same picture after the load";
  // The side bars of the session that was not in a level recede over a few
  // frames; then the two sessions show the same.
  for (int i = 0; i < 10; ++i) {
    session.run_frame(0, 0);
    other.run_frame(0, 0);
  }
  int other_width = 0;
  EXPECT_TRUE(picture(other, other_width) == picture(session, width));
}

}  // namespace

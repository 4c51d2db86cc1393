#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/launcher_draw.h"
#include "ui/launcher_stage.h"
#include "ui/menu.h"
#include "video/overlay_test_support.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr uint32_t kPreviewColour = 0xFF20C040;

struct DrawnLauncher {
  OverlayRig rig;
  Launcher launcher;
  LauncherPictures pictures;
  LauncherScene scene;
  LauncherGeometry geometry;
  std::vector<std::unique_ptr<GameModule>> modules = create_game_modules();
  std::vector<uint32_t> preview = std::vector<uint32_t>(320 * 224, kPreviewColour);

  // Card 0 runs a preview and has the focus, card 1 has a wrong ROM, card 2
  // none at all.
  bool draw(int style) {
    if (!rig.start(kWidth, kHeight)) return false;
    rig.overlay->set_menu_style(style);
    scene.width = kWidth;
    scene.height = kHeight;
    scene.menu_style = style;
    RomMatch found;
    found.found = true;
    found.path = "roms/Gloamhold (USA).bin";
    scene.cards[0] = make_launcher_card(*modules[0], {found}, found);
    RomMatch near;
    near.near_path = "roms/Plunderwing (Europe) [a very long name that needs shortening].md";
    near.near_text = "the European version";
    scene.cards[1] = make_launcher_card(*modules[1], {RomMatch{}, near}, RomMatch{});
    scene.cards[2] = make_launcher_card(*modules[2], {RomMatch{}}, RomMatch{});
    scene.has_preview = {true, false, false};
    scene.newer_version = "1.4.0";
    scene.draw_preview = [this](int slot, RectF area) {
      GamePicture picture;
      picture.pixels = preview.data();
      picture.width = 320;
      picture.height = 224;
      rig.renderer.draw_session(slot + 1, picture, area);
    };
    launcher.focus(0);
    launcher.animate(1.0f);
    geometry = draw_launcher(*rig.overlay, launcher, pictures, scene);
    rig.finish();
    return true;
  }
  uint32_t at(float x, float y) const { return rig.at(int(x), int(y)); }
};

TEST(LauncherDraw, ClassicCardsPreviewAndButtons) {
  REQUIRE_GL_CONTEXT();
  DrawnLauncher d;
  ASSERT_TRUE(d.draw(kMenuStyleClassic));
  dump_picture("launcher_classic", d.rig.pixels, kWidth, kHeight);
  const LauncherGeometry& g = d.geometry;
  // Previews make the picture areas square.
  EXPECT_FLOAT_EQ(g.picture_aspect, 1.0f);
  const RectF area0 = card_picture_area(d.launcher.card_rect[0], kHeight, 1.0f);
  EXPECT_TRUE(colour_near(d.at(area0.x + area0.w / 2, area0.y + area0.h / 2), kPreviewColour, 2));
  // Letterboxed above the picture: the area's own background.
  EXPECT_TRUE(colour_near(d.at(area0.x + area0.w / 2, area0.y + 2), 0xFF0A0D14, 2));
  const RectF area2 = card_picture_area(d.launcher.card_rect[2], kHeight, 1.0f);
  EXPECT_TRUE(colour_near(d.at(area2.x + 2, area2.y + 2), 0xFF0A0D14, 2));
  // The unfocused buttons' fill near their left ends.
  const RectF b = d.launcher.button_rect[0];
  EXPECT_TRUE(colour_near(d.at(b.x + 0.5f * b.h, b.y + b.h / 2), 0xFF1C2230, 2));
  // Click geometry follows the drawing.
  EXPECT_EQ(launcher_target_at(d.launcher, area2.x + 5, area2.y + 5), 2);
  EXPECT_EQ(launcher_target_at(d.launcher, b.x + b.w / 2, b.y + b.h / 2), kTargetOtherRom);
  EXPECT_FALSE(d.launcher.badge_rect.empty());
  // Cards, buttons and the badge stay inside the window and apart.
  for (int i = 0; i < kLauncherCards; ++i) {
    const RectF c = d.launcher.card_rect[size_t(i)];
    EXPECT_GE(c.x, 0);
    EXPECT_LE(c.x + c.w, kWidth);
    EXPECT_LT(c.y + c.h, b.y);
  }
}

TEST(LauncherDraw, TheatreStageAndStatusCard) {
  REQUIRE_GL_CONTEXT();
  DrawnLauncher d;
  ASSERT_TRUE(d.draw(kMenuStyleTheatre));
  dump_picture("launcher_theatre", d.rig.pixels, kWidth, kHeight);
  const LauncherGeometry& g = d.geometry;
  // The floor below the button row's bottom, above the hint: brown.
  const uint32_t floor = d.at(2, g.horizon + 0.03f * kHeight + 4);
  EXPECT_GT(channel(floor, 16), channel(floor, 0));
  // The sky's top above the title is dark blue (stars aside, mostly).
  const uint32_t sky = d.at(g.curtain_width + 4, 1);
  EXPECT_LE(channel(sky, 16), 0x30);
  // The focused card's preview is not veiled; the Theatre picture area is.
  const RectF area0 = card_picture_area(d.launcher.card_rect[0], kHeight, 1.0f);
  EXPECT_TRUE(colour_near(d.at(area0.x + area0.w / 2, area0.y + area0.h / 2), kPreviewColour, 2));
  const RectF area1 = card_picture_area(d.launcher.card_rect[1], kHeight, 1.0f);
  EXPECT_TRUE(colour_near(d.at(area1.x + 2, area1.y + 2), 0xFF0A0820, 2));
  // The focused button-less row: the Options button is dark, outlined in gold.
  const RectF b = d.launcher.button_rect[0];
  const uint32_t fill = d.at(b.x + 0.5f * b.h, b.y + b.h / 2);
  EXPECT_LT(channel(fill, 16), 0x60);
}

TEST(LauncherDraw, StarsAreTheSameEveryRun) {
  EXPECT_EQ(star_count(640, 480), 40);
  EXPECT_EQ(star_count(1920, 1080), 230);
  EXPECT_EQ(star_count(3840, 2160), 260);
  for (uint32_t x : {0u, 1u, 5u, 1000u, 0xFFFFFFFFu}) {
    const float v = star_hash(x);
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
  }
  // Worked by hand for x = 1: 1 ^ 61 ^ 0 = 60; * 9 = 540; ^ (540 >> 4 = 33) = 573;
  // * 668265261 mod 2^32, then ^ (>> 15), low 24 bits.
  uint32_t x = 573u * 668265261u;
  x ^= x >> 15;
  EXPECT_FLOAT_EQ(star_hash(1), float(x & 0xFFFFFF) / 16777216.0f);
}

}  // namespace

// The unlock pop-up drawn on the offscreen GL context and read back.

#include <gtest/gtest.h>

#include "ui/achievement_popups.h"
#include "video/overlay_test_support.h"

namespace {

// The same size is passed to draw_popup and to popup_layout, so the layout recomputed in
// DrawnPopup describes where the panel was actually drawn.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Draws one pop-up, then rebuilds its layout from the same overlay's text measurements. This lets
// each probe follow the layout instead of fixed pixel positions.
struct DrawnPopup {
  OverlayRig rig;
  PopupLayout layout;

  // Returns false only when the rig cannot start. The metrics are measured between start and
  // finish, on the overlay that did the drawing, with the same styles, heading, title and
  // description.
  bool draw(const std::string& title, const std::string& description, float age) {
    if (!rig.start(kWidth, kHeight)) return false;
    draw_popup(*rig.overlay, kWidth, kHeight, title, description, age);
    Overlay& o = *rig.overlay;
    PopupMetrics m;
    m.small_line = o.line_height(kPopupSmallStyle);
    m.large_line = o.line_height(kPopupLargeStyle);
    m.heading_width = o.text_width(kPopupSmallStyle, kPopupHeading);
    m.title_width = o.text_width(kPopupLargeStyle, title);
    m.description_width = o.text_width(kPopupSmallStyle, description);
    // An empty description gives the layout that is one small line shorter.
    m.has_description = !description.empty();
    layout = popup_layout(kWidth, kHeight, m, age);
    rig.finish();
    return true;
  }
  // Float coordinates are truncated to pixel indices, so 12.9 reads pixel 12.
  uint32_t at(float x, float y) const { return rig.at(int(x), int(y)); }
};

TEST(AchievementPopupDraw, PanelBadgeAndOutlineInPlace) {
  REQUIRE_GL_CONTEXT();
  DrawnPopup d;
  ASSERT_TRUE(d.draw("Grand Tour", "Finish all three games.", 2.0f));
  dump_picture("achievement_popup", d.rig.pixels, kWidth, kHeight);
  const RectF p = d.layout.panel;
  const float cy = p.y + p.h / 2;
  // The badge centre is 1.1 margins in from the panel's left edge, plus half the badge width.
  const float badge_cx = p.x + 1.1f * d.layout.margin + d.layout.badge / 2;
  struct Probe {
    const char* what;
    float x, y;
    uint32_t colour;
  };
  // The panel 0x141824 at 240/255 over black is (19, 23, 34).
  const Probe probes[] = {
      {"outside, above", p.x + p.w / 2, p.y - 3, 0xFF000000},
      {"outside, left", p.x - 3, cy, 0xFF000000},
      {"panel between badge and text", p.x + 1.1f * d.layout.margin + d.layout.badge + 0.5f * d.layout.margin,
       cy, 0xFF131722},
      {"panel below the text", p.x + 0.6f * p.w, p.y + p.h - 0.45f * d.layout.margin, 0xFF131722},
      {"outline at the top edge", p.x + p.w / 2, p.y + 0.5f, 0xFFF2C14E},
      {"badge disc centre", badge_cx, cy, 0xFFF2C14E},
      {"badge between ring and disc", badge_cx + 0.40f * d.layout.badge, cy, 0xFF262B38},
  };
  // Each probe allows a tolerance of 3 in colour_near, which absorbs rounding in the blend.
  for (const Probe& probe : probes) {
    EXPECT_TRUE(colour_near(d.at(probe.x, probe.y), probe.colour, 3)) << probe.what;
  }
  // The panel top sits at 2.5% of the height, which is 12 pixels for 480, and the panel is centred
  // horizontally.
  EXPECT_NEAR(p.y, 0.025f * kHeight, 0.01f);
  EXPECT_NEAR(p.x + p.w / 2, kWidth / 2.0f, 0.01f);
}

TEST(AchievementPopupDraw, NothingAtAgeZeroAndFadedHalfWayOut) {
  REQUIRE_GL_CONTEXT();
  DrawnPopup start;
  ASSERT_TRUE(start.draw("Grand Tour", "", 0.0f));
  // At age zero the panel is still wholly above the window, so only the alpha byte may be nonzero.
  for (uint32_t pixel : start.rig.pixels)
    ASSERT_EQ(pixel & 0xFFFFFF, 0u) << "still above the window, transparent";
  DrawnPopup fading;
  // Age 4.6 is half way through the fade-out, where the timing test expects opacity 0.5.
  ASSERT_TRUE(fading.draw("Grand Tour", "", 4.6f));
  const RectF p = fading.layout.panel;
  // Half opacity: the gold disc shows, but clearly dimmed.
  const uint32_t disc = fading.at(p.x + 1.1f * fading.layout.margin + fading.layout.badge / 2, p.y + p.h / 2);
  // This reads the byte at shift 16, the red byte in the 0xAARRGGBB colours above. Gold 0xF2 is
  // 242 at full opacity and about 121 at half opacity over black, so the 100 to 200 window means
  // the disc is dimmed but visible.
  EXPECT_GT(channel(disc, 16), 100);
  EXPECT_LT(channel(disc, 16), 200);
}

}  // namespace

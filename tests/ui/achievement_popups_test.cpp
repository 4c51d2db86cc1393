/*
 * Checks the pop-up's timing curves, its queue and its layout arithmetic, all without drawing
 * anything. popup_opacity and popup_slide map an age in seconds to fractions between 0 and 1.
 * advance_popups ages the front entry of a queue, drops entries that have expired and returns the
 * one to show, or null. popup_layout turns the window size, the text measurements in PopupMetrics
 * and the age into the panel rectangle, badge, margin, corner and text scales. Each case table
 * pairs its inputs with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/achievement_popups.h"

namespace {

// A queue element for advance_popups; age starts at 0 and grows only while the entry is at the
// front.
struct Entry {
  std::string title;
  std::string description;
  float age = 0;
};

TEST(AchievementPopups, OpacityAndSlideOverTime) {
  struct Case {
    float age, opacity, slide;
  };
  // The cases trace a 0.35 s slide-in, with opacity rising linearly (0.5 at 0.175 s) while the
  // slide is already at 0.75. Opacity stays full until 4.35 s, then fades over 0.5 s to 0 at 4.85
  // s.
  const std::vector<Case> cases = {
      {0.0f, 0.0f, 0.0f},  {0.175f, 0.5f, 0.75f}, {0.35f, 1.0f, 1.0f}, {2.0f, 1.0f, 1.0f},
      {4.35f, 1.0f, 1.0f}, {4.6f, 0.5f, 1.0f},    {4.85f, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(popup_opacity(c.age), c.opacity, 1e-4) << c.age;
    EXPECT_NEAR(popup_slide(c.age), c.slide, 1e-4) << c.age;
  }
}

TEST(AchievementPopups, TwoUnlocksShowOneAfterTheOther) {
  std::vector<Entry> queue = {{"First", "", 0}, {"Second", "", 0}};
  const float dt = 0.0625f;  // exact in binary, so ages add up without rounding
  int first_ticks = 0;
  int gap_ticks = 0;
  int second_ticks = 0;
  // 400 ticks of 1/16 s cover 25 s, well past both pop-ups, so the remaining ticks are blank.
  for (int tick = 0; tick < 400; ++tick) {
    const Entry* shown = advance_popups(queue, dt);
    if (!shown) {
      ++gap_ticks;
    } else if (shown->title == "First") {
      ++first_ticks;
      // While First is shown, Second waits in the queue without ageing.
      EXPECT_EQ(queue[1].age, 0.0f) << "only the front entry ages";
    } else {
      ++second_ticks;
    }
  }
  // 4.85 s at 16 ticks a second: 77 ticks each (the 78th passes 4.85 s and is blank).
  EXPECT_EQ(first_ticks, 77);
  EXPECT_EQ(second_ticks, 77);
  // Expired entries leave the queue, so once both have run it is empty and a further call returns
  // null.
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(gap_ticks, 400 - 77 - 77);
  EXPECT_EQ(advance_popups(queue, dt), nullptr);
}

TEST(AchievementPopups, LayoutAt640x480) {
  PopupMetrics m;
  m.small_line = 16;
  m.large_line = 24;
  m.heading_width = 150;
  m.title_width = 100;
  m.description_width = 200;
  m.has_description = true;
  // Age 1.0 is past the slide-in, so the panel is at its resting place.
  const PopupLayout in_place = popup_layout(640, 480, m, 1.0f);
  // g = 56, badge 43.68, margin 8.8, panel 43.68 + 26.4 + 200 wide, 56 + 14.08 high.
  EXPECT_NEAR(in_place.badge, 43.68f, 1e-3);
  EXPECT_NEAR(in_place.panel.w, 270.08f, 1e-3);
  EXPECT_NEAR(in_place.panel.h, 70.08f, 1e-3);
  EXPECT_NEAR(in_place.panel.x, (640 - 270.08f) / 2, 1e-3);
  // 12 is 0.025 × 480, the same top position the draw test checks.
  EXPECT_NEAR(in_place.panel.y, 12.0f, 1e-3);
  // The corner radius is 20% of the panel height.
  EXPECT_NEAR(in_place.corner, 0.2f * 70.08f, 1e-3);
  EXPECT_NEAR(in_place.text_x, in_place.panel.x + 43.68f + 2.1f * 8.8f, 1e-3);
  EXPECT_FLOAT_EQ(in_place.title_scale, 1.0f);
  // Just posted: completely above the window.
  const PopupLayout start = popup_layout(640, 480, m, 0.0f);
  // At age 0 the panel's bottom edge sits exactly at y = 0.
  EXPECT_NEAR(start.panel.y + start.panel.h, 0.0f, 1e-3);
  // No description: one small line less.
  m.has_description = false;
  EXPECT_NEAR(popup_layout(640, 480, m, 1.0f).panel.h, 40 + 14.08f, 1e-3);
  // Without a description, g drops from 56 to 40, so the badge shrinks by 40/56. The widest text
  // is now the 150 heading, and 3 × 0.55 × 16 is three margins of 8.8.
  EXPECT_NEAR(popup_layout(640, 480, m, 1.0f).panel.w, 43.68f * 40 / 56 + 26.4f * 0 + 3 * 0.55f * 16 + 150,
              1e-3);
}

TEST(AchievementPopups, LongTextsShrinkToFitTheWindow) {
  PopupMetrics m;
  m.small_line = 16;
  m.large_line = 24;
  m.heading_width = 150;
  m.title_width = 2000;
  m.description_width = 1000;
  m.has_description = true;
  const PopupLayout layout = popup_layout(640, 480, m, 1.0f);
  // Room for text is 86% of the window width, minus the badge and three margins. Each text that is
  // too wide is scaled by room over its width, so the panel ends up exactly 86% wide (550.4).
  const float room = 0.86f * 640 - layout.badge - 3 * layout.margin;
  EXPECT_NEAR(layout.title_scale, room / 2000, 1e-5);
  EXPECT_NEAR(layout.description_scale, room / 1000, 1e-5);
  EXPECT_NEAR(layout.panel.w, 0.86f * 640, 1e-2);
}

}  // namespace

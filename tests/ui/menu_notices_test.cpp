#include <gtest/gtest.h>

#include "ui/menu.h"

namespace {

TEST(MenuNotices, AtMostFourTheOldestLeaves) {
  Menu menu;
  for (int i = 1; i <= 5; ++i) {
    // Appended rather than concatenated: GCC 12 at -O2 warns wrongly about
    // `const char*` + `std::string`.
    std::string text = "n";
    text += std::to_string(i);
    menu.notify(text, 3.0f);
  }
  ASSERT_EQ(menu.notices.size(), 4u);
  EXPECT_EQ(menu.notices.front().text, "n2");
  EXPECT_EQ(menu.notices.back().text, "n5");
  EXPECT_EQ(menu.notices.back().age, 0.0f);
}

TEST(MenuNotices, OpacityOverTheLifeOfATwoPointTwoSecondNotice) {
  struct Case {
    float age;
    float opacity;
  };
  const Case cases[] = {
      {0.0f, 0.0f}, {1.0f / 12, 0.5f}, {1.0f / 6, 1.0f}, {1.0f, 1.0f}, {1.86f, 1.0f},
      {1.9f, 0.9f}, {2.05f, 0.45f},    {2.2f, 0.0f},     {2.5f, 0.0f},  // past its end, before being dropped:
                                                                        // never negative
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(notice_opacity(Notice{"x", c.age, 2.2f}), c.opacity, 1e-4f) << c.age;
  }
}

TEST(MenuNotices, AgeingDropsExpiredNoticesAndSetsTheLevel) {
  Menu menu;
  EXPECT_EQ(menu.notice_level(), 0.0f);
  menu.notify("short", 1.0f);
  menu.notify("long", 2.2f);
  EXPECT_EQ(menu.notice_level(), 0.0f);  // both just posted, still transparent
  menu.age_notices(0.1f);
  EXPECT_NEAR(menu.notice_level(), 0.6f, 1e-5f);
  menu.age_notices(0.4f);
  EXPECT_NEAR(menu.notice_level(), 1.0f, 1e-5f);
  menu.age_notices(0.45f);  // "short" is at 0.95 s: fading
  ASSERT_EQ(menu.notices.size(), 2u);
  EXPECT_NEAR(notice_opacity(menu.notices[0]), 0.15f, 1e-4f);
  menu.age_notices(0.1f);  // 1.05 s > 1 s: gone
  ASSERT_EQ(menu.notices.size(), 1u);
  EXPECT_EQ(menu.notices[0].text, "long");
  menu.age_notices(1.2f);
  EXPECT_TRUE(menu.notices.empty());
  EXPECT_EQ(menu.notice_level(), 0.0f);
}

TEST(MenuNotices, FullyVisibleWindowOfATwoPointTwoSecondNotice) {
  // Stepping at 60 frames a second: fully visible from 1/6 s to about 1.87 s.
  Menu menu;
  menu.notify("Slot 3 is empty", 2.2f);
  float first_full = -1;
  float last_full = -1;
  float t = 0;
  const float dt = 1.0f / 600;
  while (!menu.notices.empty()) {
    menu.age_notices(dt);
    t += dt;
    if (!menu.notices.empty() && menu.notice_level() >= 0.9999f) {
      if (first_full < 0) first_full = t;
      last_full = t;
    }
  }
  EXPECT_NEAR(first_full, 1.0f / 6, 2 * dt);
  EXPECT_NEAR(last_full, 2.2f - 1.0f / 3, 2 * dt);
  EXPECT_NEAR(t, 2.2f, 2 * dt);
}

}  // namespace

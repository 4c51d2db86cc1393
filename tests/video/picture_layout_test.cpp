/*
 * Checks the layout maths used for drawing. fit_picture turns a picture size, an available
 * rectangle, an aspect mode and the integer-scale switch into a destination rectangle.
 * game_constants turns that rectangle, the source size and the frame size into the values a draw
 * uses. Positions are compared exactly because centring floors them, while widths and heights may
 * differ by 0.01. Empty or negative sizes give an empty rectangle, and opacity and dimming are
 * limited.
 */
#include "video/picture_layout.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One table row: the source size, the available rectangle, the aspect mode and the integer switch,
// then the rectangle fit_picture must return.
struct FitCase {
  const char* name;
  int width;
  int height;
  RectF avail;
  int aspect;
  bool integer_scale;
  RectF expected;
};

TEST(FitPicture, DestinationRectangles) {
  // First row traced: 1920/320 = 6 and 1080/224 ≈ 4.82, and the smaller floors to 4, giving 1280 x
  // 896 centred at (320, 92). The CRT row keeps that height, makes the width 896 × 4/3 ≈ 1194.67
  // and centres it at floor(362.67) = 362. The 536-wide CRT row is 4:3 widened by 536/320, about
  // 2.233:1, so 1920 wide gives 859.70 high at y = floor(110.15) = 110.
  const FitCase cases[] = {
      {"square integer 1080p", 320, 224, {0, 0, 1920, 1080}, kAspectSquare, true, {320, 92, 1280, 896}},
      {"crt integer 1080p", 320, 224, {0, 0, 1920, 1080}, kAspectCrt, true, {362, 92, 1194.6667f, 896}},
      {"square free 1080p", 320, 224, {0, 0, 1920, 1080}, kAspectSquare, false, {188, 0, 1542.8572f, 1080}},
      {"crt free 1080p", 320, 224, {0, 0, 1920, 1080}, kAspectCrt, false, {240, 0, 1440, 1080}},
      {"stretch ignores integer", 320, 224, {0, 0, 1920, 1080}, kAspectStretch, true, {0, 0, 1920, 1080}},
      {"stretch keeps offset", 320, 224, {10, 20, 300, 200}, kAspectStretch, false, {10, 20, 300, 200}},
      // Less than 1x fits: integer scaling keeps the fractional scale.
      {"integer below 1x", 320, 224, {0, 0, 160, 112}, kAspectSquare, true, {0, 0, 160, 112}},
      {"integer below 1x, wide window", 320, 224, {0, 0, 400, 112}, kAspectSquare, true, {120, 0, 160, 112}},
      // The available rectangle's corner moves the picture; centring floors.
      {"offset and odd gap", 320, 224, {5, 7, 651, 453}, kAspectSquare, true, {10, 9, 640, 448}},
      {"widescreen 536 integer", 536, 224, {0, 0, 1920, 1080}, kAspectSquare, true, {156, 204, 1608, 672}},
      {"widescreen 536 crt", 536, 224, {0, 0, 1920, 1080}, kAspectCrt, false, {0, 110, 1920, 859.7015f}},
      {"tall window", 320, 224, {0, 0, 640, 1000}, kAspectSquare, false, {0, 276, 640, 448}},
      // An unknown aspect value draws square pixels.
      {"unknown aspect", 320, 224, {0, 0, 640, 448}, 7, false, {0, 0, 640, 448}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RectF r = fit_picture(c.width, c.height, c.avail, c.aspect, c.integer_scale);
    // The odd-gap row traced: scale 2 gives 640 x 448 and leaves gaps of 11 and 5, so x = 5 +
    // floor(5.5) = 10 and y = 7 + floor(2.5) = 9.
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_NEAR(r.w, c.expected.w, 0.01);
    EXPECT_NEAR(r.h, c.expected.h, 0.01);
  }
}

TEST(FitPicture, EmptyInputsGiveAnEmptyRectangle) {
  EXPECT_TRUE(fit_picture(0, 224, {0, 0, 640, 480}, kAspectSquare, false).empty());
  EXPECT_TRUE(fit_picture(320, -1, {0, 0, 640, 480}, kAspectSquare, false).empty());
  EXPECT_TRUE(fit_picture(320, 224, {0, 0, 0, 480}, kAspectSquare, false).empty());
  EXPECT_TRUE(fit_picture(320, 224, {0, 0, 640, -5}, kAspectStretch, false).empty());
}

TEST(GameConstants, MapsTheRectangleToDeviceCoordinates) {
  // The rectangle is the middle half of a 640 x 480 frame, so its corners land at ±0.5 in device
  // coordinates (160/640·2 − 1 = −0.5, 1 − 120/480·2 = 0.5). Each 80 x 60 source pixel covers
  // 320/80 = 4 frame pixels.
  const GameConstants c = game_constants({160, 120, 320, 240}, 80, 60, 640, 480, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(c.dst[0], -0.5f);
  EXPECT_FLOAT_EQ(c.dst[1], 0.5f);
  EXPECT_FLOAT_EQ(c.dst[2], 0.5f);
  EXPECT_FLOAT_EQ(c.dst[3], -0.5f);
  EXPECT_FLOAT_EQ(c.src[0], 80);
  EXPECT_FLOAT_EQ(c.src[1], 60);
  EXPECT_FLOAT_EQ(c.scale[0], 4);
  EXPECT_FLOAT_EQ(c.scale[1], 4);
  EXPECT_FLOAT_EQ(c.origin[0], 160);
  EXPECT_FLOAT_EQ(c.origin[1], 120);
  EXPECT_FLOAT_EQ(c.off[0], 0);
  EXPECT_FLOAT_EQ(c.pad[1], 0);
}

TEST(GameConstants, OpacityAndDimmingAreLimited) {
  struct Case {
    float alpha, dim, want_alpha, want_dim;
  };
  // Opacity is capped at 1 and dimming is held in 0..1. A NaN dimming comes out as 0.
  const Case cases[] = {{2.0f, 1.5f, 1.0f, 1.0f},
                        {0.25f, -1.0f, 0.25f, 0.0f},
                        {1.0f, 0.4f, 1.0f, 0.4f},
                        {1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f}};
  for (const Case& k : cases) {
    const GameConstants c = game_constants({0, 0, 10, 10}, 10, 10, 10, 10, k.alpha, k.dim);
    EXPECT_FLOAT_EQ(c.alpha, k.want_alpha);
    EXPECT_FLOAT_EQ(c.dim, k.want_dim);
  }
}

}  // namespace

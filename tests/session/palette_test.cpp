#include "session/palette.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr int J(int r, int g, int b) { return r | g << 3 | b << 6; }

struct PaletteCase {
  int profile, brightness, saturation, gamma;
  int index;
  uint32_t expected;
};

// Expected entries worked out by hand (with a calculator) from the table's
// formulas: levels, luma Y = 0.299 r + 0.587 g + 0.114 b, saturation and
// contrast around Y, brightness, gamma exponent 2^(-gamma/50), tint, and
// rounding c * 255 + 0.5.
const PaletteCase kCases[] = {
    {0, 0, 0, 0, J(1, 0, 0), 0xFF340000},            // measured level 52 on red
    {0, 0, 0, 0, J(3, 5, 6), 0xFF74ACCE},            // 116, 172, 206
    {0, 0, 0, 0, 512 + J(7, 2, 4), 0xFF823457},      // shadow 130, 52, 87
    {0, 0, 0, 0, 1024 + J(0, 0, 0), 0xFF828282},     // highlight starts at 130
    {1, 0, 0, 0, J(3, 3, 3), 0xFF6D6D6D},            // linear 3 * 255 / 7
    {1, 0, 0, 0, 512 + J(7, 7, 7), 0xFF808080},      // linear shadow halves: 127.5 rounds up
    {1, 0, 0, 0, 1024 + J(0, 4, 7), 0xFF80C8FF},     // linear highlight: half plus 127.5
    {2, 0, 0, 0, J(4, 2, 1), 0xFFA24F1C},            // vivid: contrast 1.08, saturation 1.35
    {3, 0, 0, 0, J(4, 2, 1), 0xFF9B5A33},            // warm tint
    {4, 0, 0, 0, J(4, 2, 1), 0xFF87563A},            // cool tint
    {5, 0, 0, 0, J(7, 0, 0), 0xFF4C4C4C},            // grey = 0.299 for pure red
    {6, 0, 0, 0, J(4, 2, 1), 0xFF735B41},            // sepia from the grey value
    {7, 0, 0, 0, J(4, 2, 1), 0xFF306130},            // LCD shade 1
    {7, 0, 0, 0, J(7, 7, 7), 0xFF9CBD0F},            // LCD shade 3
    {0, 50, 0, 0, J(0, 0, 0), 0xFF808080},           // brightness +50 adds 0.5
    {0, 0, 0, 50, J(3, 3, 3), 0xFFACACAC},           // gamma +50: square root
    {0, 0, 0, -50, J(3, 3, 3), 0xFF353535},          // gamma -50: square
    {0, 0, -100, 0, J(4, 2, 1), 0xFF646464},         // saturation -100 is grey
    {0, 0, 100, 0, J(4, 2, 1), 0xFFBC4A04},          // saturation doubled, blue clamped low
    {0, -50, 0, 0, J(7, 7, 7), 0xFF808080},          // brightness -50 on white
    {3, 20, -30, 10, 512 + J(6, 1, 3), 0xFFAC6978},  // everything at once, shadow block
};

TEST(Palette, EntriesFollowTheFormulas) {
  for (const PaletteCase& c : kCases) {
    Palette palette{};
    build_palette(palette, c.profile, c.brightness, c.saturation, c.gamma);
    EXPECT_EQ(palette[size_t(c.index)], c.expected)
        << "profile " << c.profile << " brightness " << c.brightness << " saturation " << c.saturation
        << " gamma " << c.gamma << " index " << c.index;
  }
}

TEST(Palette, FourthBlockRepeatsTheNormalBlockAndEveryEntryIsOpaque) {
  for (int profile = 0; profile <= 7; ++profile) {
    Palette palette{};
    build_palette(palette, profile, 10, -20, 30);
    for (int j = 0; j < kPaletteBlock; ++j) {
      ASSERT_EQ(palette[size_t(3 * kPaletteBlock + j)], palette[size_t(j)]) << "profile " << profile;
    }
    for (uint32_t entry : palette) ASSERT_EQ(entry >> 24, 0xFFu) << "profile " << profile;
  }
}

TEST(Palette, HandheldLcdUsesOnlyFourGreens) {
  Palette palette{};
  build_palette(palette, kProfileHandheldLcd, 0, 0, 0);
  const std::set<uint32_t> used(palette.begin(), palette.end());
  EXPECT_EQ(used, (std::set<uint32_t>{0xFF0F380F, 0xFF306130, 0xFF8CAB0F, 0xFF9CBD0F}));
}

TEST(Palette, UnknownProfileDrawsAsAccurate) {
  Palette accurate{}, unknown{};
  build_palette(accurate, kProfileAccurate, 0, 0, 0);
  build_palette(unknown, 42, 0, 0, 0);
  EXPECT_EQ(accurate, unknown);
}

}  // namespace

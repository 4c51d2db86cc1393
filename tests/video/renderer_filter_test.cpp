// Each filter's read-back against the CPU reference of the same maths, and
// the colour profiles carried through the renderer unchanged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "session/palette.h"
#include "video/filter_reference.h"
#include "video/gl_test_context.h"
#include "video/renderer.h"

namespace {

// A small picture with hard edges, gradients, pure primaries, black and white.
std::vector<uint32_t> test_picture(int width, int height) {
  // Colours come from a multiply-and-add sequence started at a fixed seed, so every run and the
  // CPU reference see the same picture. Row 0 and the first four pixels of row 1 are then
  // overwritten.
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      uint32_t colour = 0xFF000000u | (seed >> 8 & 0xFFFFFFu);
      // Row 0 is a grey ramp from 0 to 255; for width 7, x = 3 gives 3·255/6 = 127 in each
      // channel. The max keeps a one-pixel-wide picture from dividing by zero.
      if (y == 0) colour = 0xFF000000u | uint32_t(x * 255 / std::max(width - 1, 1)) * 0x010101u;
      if (x == 0 && y == 1) colour = 0xFFFF0000u;
      if (x == 1 && y == 1) colour = 0xFF00FF00u;
      if (x == 2 && y == 1) colour = 0xFF0000FFu;
      if (x == 3 && y == 1) colour = 0xFFFFFFFFu;
      pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
    }
  }
  return pixels;
}

// Largest difference over all four bytes, alpha included, so a wrong opacity counts as much as a
// wrong colour.
int channel_difference(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  }
  return worst;
}

struct Comparison {
  int worst = 0;
  int worst_x = -1;
  int worst_y = -1;
};

// Walks the reference's size and reads `gpu` at the same row-major index, so `gpu` must hold at
// least ref.width × ref.height pixels. Only a strictly larger difference moves the reported
// position, so ties keep the first pixel in row order.
Comparison compare(const std::vector<uint32_t>& gpu, const ReferencePicture& ref) {
  Comparison result;
  for (int y = 0; y < ref.height; ++y) {
    for (int x = 0; x < ref.width; ++x) {
      const int d = channel_difference(gpu[size_t(y) * size_t(ref.width) + size_t(x)], ref.at(x, y));
      if (d > result.worst) result = {d, x, y};
    }
  }
  return result;
}

// Draws one picture with one filter into a fresh renderer and reads it back.
std::vector<uint32_t> draw_on_gpu(const std::vector<uint32_t>& source, int src_w, int src_h, int out_w,
                                  int out_h, RectF rect, int filter, float alpha = 1.0f, float dim = 0.0f) {
  // Each call builds its own renderer, so no slot or frame state carries over between cases. An
  // init failure gives an empty vector, which the callers' size checks turn into a failure.
  Renderer renderer;
  if (!renderer.init(out_w, out_h)) return {};
  // begin_frame opens the frame; a draw on a renderer with no open frame is ignored.
  renderer.begin_frame();
  renderer.upload(0, source.data(), src_w, src_h);
  renderer.draw_game(0, rect, filter, alpha, dim);
  return renderer.read_back();
}

const char* const kFilterNames[kFilterCount] = {"nearest", "sharp", "bilinear", "scanlines", "crt"};

// Largest channel difference allowed against the reference, out of 255. The
// nearest filter reads whole texels and must match exactly; the others go
// through the GL's fixed-point texture filtering and its exp/pow (Mesa's
// software GL stays within 1).
constexpr int kTolerance[kFilterCount] = {0, 2, 2, 2, 2};

struct FilterCase {
  const char* name;
  int src_w, src_h, out_w, out_h;
  RectF rect;
};

// Every filter runs at whole, fractional, below-1x and exactly-1x scales, and each result is
// compared pixel by pixel with reference_draw of the same inputs.
TEST(RendererFilters, ReadBackMatchesTheCpuReference) {
  REQUIRE_GL_CONTEXT();
  const FilterCase cases[] = {
      {"4x", 7, 5, 34, 24, {3, 2, 28, 20}},
      {"2.57x by 3x", 7, 5, 20, 17, {1, 1, 18, 15}},
      {"6x tall (crt beams, scanline gaps of 2 rows)", 6, 4, 40, 26, {2, 1, 36, 24}},
      {"below 1x", 7, 5, 8, 6, {1, 1, 5, 4}},
      {"1x", 7, 5, 9, 7, {1, 1, 7, 5}},
      // 4:3 pixels at 3x: 2.8 output pixels per texel, the right edge mid-pixel.
      {"crt-aspect 2.8x by 3x", 7, 5, 23, 17, {1, 1, 19.6f, 15}},
  };
  for (const FilterCase& c : cases) {
    const std::vector<uint32_t> source = test_picture(c.src_w, c.src_h);
    for (int filter = 0; filter < kFilterCount; ++filter) {
      SCOPED_TRACE(std::string(c.name) + ", " + kFilterNames[filter]);
      const std::vector<uint32_t> gpu =
          draw_on_gpu(source, c.src_w, c.src_h, c.out_w, c.out_h, c.rect, filter);
      // Checked first because compare reads `gpu` by the reference's size.
      ASSERT_EQ(gpu.size(), size_t(c.out_w) * size_t(c.out_h));
      const ReferencePicture ref =
          reference_draw(source.data(), c.src_w, c.src_h, c.out_w, c.out_h, c.rect, filter);
      const Comparison result = compare(gpu, ref);
      EXPECT_LE(result.worst, kTolerance[filter]) << "at " << result.worst_x << "," << result.worst_y;
      // The dump name keeps the case name up to its first space, so "2.57x by 3x" with nearest
      // becomes filter_nearest_2.57x_20x17.
      const std::string name = std::string("filter_") + kFilterNames[filter] + "_" + c.name;
      dump_picture(
          name.substr(0, name.find(' ')) + "_" + std::to_string(c.out_w) + "x" + std::to_string(c.out_h), gpu,
          c.out_w, c.out_h);
    }
  }
}

TEST(RendererFilters, OpacityAndDimmingFollowTheReference) {
  REQUIRE_GL_CONTEXT();
  const std::vector<uint32_t> source = test_picture(5, 4);
  struct Case {
    float alpha, dim;
  } const cases[] = {{0.5f, 0.0f}, {1.0f, 0.25f}, {0.75f, 0.5f}, {3.0f, -2.0f}};
  for (const Case& c : cases) {
    for (int filter : {kFilterNearest, kFilterCrt}) {
      SCOPED_TRACE(std::to_string(c.alpha) + " " + std::to_string(c.dim) + " " + kFilterNames[filter]);
      const RectF rect{0, 0, 15, 12};
      const std::vector<uint32_t> gpu = draw_on_gpu(source, 5, 4, 15, 12, rect, filter, c.alpha, c.dim);
      // compare indexes the result by the reference's size, so an empty read-back must stop here.
      ASSERT_FALSE(gpu.empty());
      const ReferencePicture ref = reference_draw(source.data(), 5, 4, 15, 12, rect, filter, c.alpha, c.dim);
      // Blending adds one more rounding step to the filter's own.
      EXPECT_LE(compare(gpu, ref).worst, kTolerance[filter] + 1);
    }
  }
}

TEST(RendererFilters, FullDimmingDrawsBlackAtThePicturesOpacity) {
  REQUIRE_GL_CONTEXT();
  const std::vector<uint32_t> white(16, 0xFFFFFFFFu);
  for (int filter = 0; filter < kFilterCount; ++filter) {
    SCOPED_TRACE(kFilterNames[filter]);
    // A 4 x 4 white picture drawn at 2x with opacity 1 and dimming 1: each of the 64 pixels must
    // come out opaque black, whatever the filter.
    const std::vector<uint32_t> gpu = draw_on_gpu(white, 4, 4, 8, 8, {0, 0, 8, 8}, filter, 1.0f, 1.0f);
    ASSERT_EQ(gpu.size(), 64u);
    for (uint32_t p : gpu) EXPECT_EQ(p, 0xFF000000u);
  }
}

TEST(RendererFilters, ScanlinesBelowTwiceTheHeightLookLikeSharp) {
  REQUIRE_GL_CONTEXT();
  const std::vector<uint32_t> source = test_picture(7, 5);
  // All three heights are below twice the 5 source rows, the range where scanlines must give
  // exactly the sharp filter's output. The frame stays 14 x 10 and only the rectangle's height
  // changes.
  for (float height : {5.0f, 7.5f, 9.9f}) {
    SCOPED_TRACE(height);
    const RectF rect{0, 0, 14, height};
    const std::vector<uint32_t> sharp = draw_on_gpu(source, 7, 5, 14, 10, rect, kFilterSharp);
    const std::vector<uint32_t> scan = draw_on_gpu(source, 7, 5, 14, 10, rect, kFilterScanlines);
    ASSERT_FALSE(sharp.empty());
    EXPECT_EQ(sharp, scan);
  }
}

// A picture of pixel codes spread over every intensity block and channel.
std::vector<uint16_t> test_codes(int count) {
  std::vector<uint16_t> codes(static_cast<size_t>(count));
  // Codes stay in 0..1535. The multiplier spreads neighbouring pixels far apart, and i / 3 adds a
  // slow drift.
  for (int i = 0; i < count; ++i) codes[size_t(i)] = uint16_t((i * 613 + i / 3) % 1536);
  return codes;
}

struct ProfileCase {
  int profile, brightness, saturation, gamma;
};

// Each case builds a palette from a profile and brightness, saturation and gamma offsets, and maps
// test codes through it. The picture must then reach the screen unchanged under nearest, and stay
// within tolerance under sharp.
TEST(RendererColourProfiles, EveryProfileReachesTheScreenAsTheTableSays) {
  REQUIRE_GL_CONTEXT();
  const ProfileCase cases[] = {
      {kProfileAccurate, 0, 0, 0},  {kProfileLinear, 0, 0, 0},      {kProfileVivid, 0, 0, 0},
      {kProfileWarmCrt, 0, 0, 0},   {kProfileCool, 0, 0, 0},        {kProfileGrayscale, 0, 0, 0},
      {kProfileSepia, 0, 0, 0},     {kProfileHandheldLcd, 0, 0, 0}, {kProfileAccurate, 50, 0, 0},
      {kProfileAccurate, 0, 0, 50}, {kProfileVivid, -20, 60, -30},  {kProfileWarmCrt, 10, -100, 25},
  };
  constexpr int kW = 8, kH = 6;
  const std::vector<uint16_t> codes = test_codes(kW * kH);
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE("profile " + std::to_string(c.profile) + " b" + std::to_string(c.brightness) + " s" +
                 std::to_string(c.saturation) + " g" + std::to_string(c.gamma));
    Palette palette;
    build_palette(palette, c.profile, c.brightness, c.saturation, c.gamma);
    std::vector<uint32_t> picture(codes.size());
    // The mask keeps the low 11 bits as the table index; codes from test_codes are already below
    // 1536, so none change.
    for (size_t i = 0; i < codes.size(); ++i) picture[i] = palette[codes[i] & 0x7FF];

    // Nearest at 3x: every screen pixel is exactly its table entry.
    const std::vector<uint32_t> gpu = draw_on_gpu(picture, kW, kH, kW * 3, kH * 3, {0, 0, kW * 3, kH * 3}, 0);
    ASSERT_EQ(gpu.size(), size_t(kW * 3 * kH * 3));
    for (int y = 0; y < kH * 3; ++y) {
      for (int x = 0; x < kW * 3; ++x) {
        // At 3x each screen pixel (x, y) comes from picture pixel (x / 3, y / 3); for (7, 4) that
        // is (2, 1), index 1·8 + 2 = 10.
        ASSERT_EQ(gpu[size_t(y * kW * 3 + x)], picture[size_t(y / 3 * kW + x / 3)]) << x << "," << y;
      }
    }
    // A blending filter stays within its tolerance of the reference.
    const RectF rect{0, 0, 20, 15};
    // 20 x 15 is 2.5x, so the sharp filter blends across texel edges.
    const std::vector<uint32_t> smooth = draw_on_gpu(picture, kW, kH, 20, 15, rect, kFilterSharp);
    EXPECT_LE(compare(smooth, reference_draw(picture.data(), kW, kH, 20, 15, rect, kFilterSharp)).worst,
              kTolerance[kFilterSharp]);
    dump_picture("profile_" + std::to_string(c.profile) + "_" + std::to_string(c.brightness) + "_" +
                     std::to_string(c.saturation) + "_" + std::to_string(c.gamma),
                 gpu, kW * 3, kH * 3);
  }
}

TEST(RendererColourProfiles, HandheldLcdShowsOnlyFourGreens) {
  REQUIRE_GL_CONTEXT();
  Palette palette;
  build_palette(palette, kProfileHandheldLcd, 0, 0, 0);
  // The table is drawn as 64 x 32 at 1x with nearest, so the size check holds only when it has 64
  // × 32 = 2048 entries, each shown once.
  std::vector<uint32_t> picture(kPaletteEntries);
  for (int i = 0; i < kPaletteEntries; ++i) picture[size_t(i)] = palette[size_t(i)];
  const std::vector<uint32_t> gpu = draw_on_gpu(picture, 64, 32, 64, 32, {0, 0, 64, 32}, kFilterNearest);
  ASSERT_EQ(gpu.size(), size_t(kPaletteEntries));
  std::vector<uint32_t> seen(gpu);
  std::sort(seen.begin(), seen.end());
  // Sorting and then unique leaves one copy of each colour.
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_EQ(seen.size(), 4u);
  for (uint32_t colour : seen) {
    EXPECT_GT(colour >> 8 & 0xFF, colour >> 16 & 0xFF) << std::hex << colour;  // green leads
  }
}

}  // namespace

/*
 * Tests picture handling in two layers: pure helpers without GL (rounded premultiplication, mip
 * chains, and decoding PNG and JPEG files into ARGB with refusal of broken or oversized input),
 * and overlay drawing of uploaded pictures. The file tests use a per-process temporary folder made
 * in SetUp and removed in TearDown. The GL tests add pictures to an Overlay, which hands back
 * integer handles, then draw them with crops, opacity and scaling and probe the read-back frame.
 * They also check slot reuse, survival across recreate and mipmap averaging.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "session/png_writer.h"
#include "video/overlay_test_support.h"
#include "video/pictures.h"

namespace {

namespace fs = std::filesystem;

TEST(Pictures, PremultiplyRoundsToNearest) {
  // Worked value: 0x80010203 has alpha 128, so red 1 × 128/255 = 0.50 rounds to 1, green 2 ×
  // 128/255 = 1.004 gives 1 and blue 3 × 128/255 = 1.51 gives 2. For 0xC0402010, 64 × 192/255 =
  // 48.2 gives 0x30.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0xFFFFFFFF, 0xFFFFFFFF}, {0x00FFFFFF, 0x00000000}, {0x80FF0000, 0x80800000},
      {0x80010203, 0x80010102}, {0x01FF7F00, 0x01010000}, {0xC0402010, 0xC030180C},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(premultiply_argb(in), out) << std::hex << in;
}

TEST(Pictures, MipLevelsHalveDownToOnePixel) {
  // 3 x 2: the odd column is dropped by halving, edge pixels repeat.
  const uint32_t argb[6] = {0xFF000000, 0xFF040404, 0xFF808080,  //
                            0xFF080808, 0xFF0C0C0C, 0xFFFFFFFF};
  const std::vector<PictureLevel> levels = build_picture_levels(argb, 3, 2);
  // Halving 3 × 2 gives 1 × 1, and the chain ends at one pixel, so there are exactly two levels.
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1].width, 1);
  EXPECT_EQ(levels[1].height, 1);
  EXPECT_EQ(levels[1].pixels[0], 0xFF060606u);  // (0 + 4 + 8 + 12 + 2) / 4

  std::vector<uint32_t> tall(1 * 5, 0xFF102030);
  const std::vector<PictureLevel> chain = build_picture_levels(tall.data(), 1, 5);
  // Each halving rounds the odd side down, so 5 becomes 2 and then 1, while the width of 1 stays
  // 1.
  ASSERT_EQ(chain.size(), 3u);  // 1x5, 1x2, 1x1
  EXPECT_EQ(chain[1].height, 2);
  EXPECT_EQ(chain[2].pixels[0], 0xFF102030u);

  const uint32_t half_red = 0x80FF0000;
  // Level 0 is already premultiplied: half red comes back as 0x80800000.
  EXPECT_EQ(build_picture_levels(&half_red, 1, 1).front().pixels[0], 0x80800000u);
  // Zero, negative and 4097 sides all give an empty chain, so 4096 is the largest side accepted.
  for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {4097, 1}, {1, 4097}, {-1, 4}}) {
    EXPECT_TRUE(build_picture_levels(argb, w, h).empty()) << w << "x" << h;
  }
  EXPECT_TRUE(build_picture_levels(nullptr, 1, 1).empty());
}

class PictureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes running at the same time from sharing
    // files.
    folder_ = fs::temp_directory_path() / ("qc_pictures_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(folder_, error);
  }
  void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  fs::path folder_;
};

TEST_F(PictureFiles, PngAndJpegDecodeToArgb) {
  const uint32_t png_pixels[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF123456};
  ASSERT_TRUE(write_png((folder_ / "cover.png").string(), png_pixels, 3, 2));
  DecodedPicture picture;
  ASSERT_TRUE(load_picture_file(folder_ / "cover.png", &picture));
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  // A PNG written from ARGB must decode back to exactly the same words.
  EXPECT_EQ(picture.argb, std::vector<uint32_t>(png_pixels, png_pixels + 6));

  // A flat 16 x 16 JPEG comes back within the codec's rounding.
  std::vector<uint8_t> rgb(16 * 16 * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 100, rgb[i + 2] = 50;
  ASSERT_NE(stbi_write_jpg((folder_ / "cover.jpg").string().c_str(), 16, 16, 3, rgb.data(), 95), 0);
  ASSERT_TRUE(load_picture_file(folder_ / "cover.jpg", &picture));
  EXPECT_EQ(picture.width, 16);
  // Pixel 100 is inside the flat block, and 200, 100, 50 is 0xC86432.
  EXPECT_TRUE(colour_near(picture.argb[100], 0xFFC86432, 3));
  EXPECT_EQ(picture.argb[100] >> 24, 0xFFu);
}

TEST_F(PictureFiles, BrokenOrForeignFilesAreRefused) {
  const uint32_t pixels[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  const std::vector<uint8_t> png = encode_png(pixels, 2, 2);
  DecodedPicture picture;
  EXPECT_FALSE(load_picture_file(folder_ / "absent.png", &picture));
  write_bytes(folder_ / "empty.png", "");
  EXPECT_FALSE(load_picture_file(folder_ / "empty.png", &picture));
  write_bytes(folder_ / "cut.png", std::string(png.begin(), png.begin() + long(png.size() / 2)));
  EXPECT_FALSE(load_picture_file(folder_ / "cut.png", &picture));
  write_bytes(folder_ / "text.png", "just some text, no picture");
  EXPECT_FALSE(load_picture_file(folder_ / "text.png", &picture));
  // A bitmap file is a picture too, but not one of the two formats covers come in.
  std::vector<uint8_t> rgb(4 * 3, 255);
  ASSERT_NE(stbi_write_bmp((folder_ / "cover.bmp").string().c_str(), 2, 2, 3, rgb.data()), 0);
  EXPECT_FALSE(load_picture_file(folder_ / "cover.bmp", &picture));
  // A header that claims a side above 4096 is refused before decoding.
  std::vector<uint8_t> huge = png;
  // IHDR's width field starts at byte 16: 8 signature bytes, then the 4-byte length and 4-byte
  // type; 0x1001 is 4097.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x10, huge[19] = 0x01;  // width 4097 in IHDR
  EXPECT_FALSE(decode_picture(huge.data(), huge.size(), &picture));
}

TEST(OverlayPictures, DrawScaledCroppedAndTranslucent) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(160, 120, false));
  Overlay& o = *rig.overlay;
  const uint32_t quarters[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  const int handle = o.add_picture(quarters, 2, 2);
  // Handles start at 1; 0 is what add_picture returns when it refuses.
  ASSERT_EQ(handle, 1);
  o.draw_picture(handle, {10, 10, 40, 40});
  // The crop is in texels: x 1, y 0, one texel wide and tall, which picks the top-right green
  // texel of the 2 × 2 quarters.
  o.draw_picture(handle, {60, 10, 20, 20}, {1, 0, 1, 1});  // the green texel only
  o.draw_picture(handle, {90, 10, 20, 20}, {}, 0.5f);
  o.fill_rect({120, 10, 20, 20}, 0xFF0000FF);
  const uint32_t half_red = 0x80FF0000;
  const int translucent = o.add_picture(&half_red, 1, 1);
  o.draw_picture(translucent, {120, 10, 20, 20});
  // Ignored: bad handles, empty destination, no opacity.
  const int calls = o.draw_calls();
  o.draw_picture(0, {0, 60, 20, 20});
  o.draw_picture(9, {0, 60, 20, 20});
  o.draw_picture(handle, {0, 60, 0, 20});
  o.draw_picture(handle, {0, 60, 20, 20}, {}, 0.0f);
  // None of the four ignored calls may add a draw call.
  EXPECT_EQ(o.draw_calls(), calls);
  // A picture flushes the overlays queued before it, so they stay below.
  o.fill_rect({10, 70, 40, 40}, 0xFFFFFF00);
  o.draw_picture(handle, {20, 80, 20, 20});
  rig.finish();
  dump_picture("overlay_pictures", rig.pixels, 160, 120);
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  // The 2 × 2 picture stretched over 40 × 40 puts one colour in each quarter. At half opacity red
  // shows as 0x80 over black. The 1 × 1 half red over blue gives red 0x80 and blue 255 − 128 =
  // 0x7F. At 21,81 the picture must be on top of the yellow fill queued before it.
  const Probe probes[] = {
      {12, 12, 0xFFFF0000},  {47, 12, 0xFF00FF00}, {12, 47, 0xFF0000FF}, {47, 47, 0xFFFFFFFF},
      {70, 18, 0xFF00FF00},  {78, 18, 0xFF00FF00},  // (linear sampling blends in red at the crop's left edge)
      {91, 11, 0xFF800000},                         // half opacity over black
      {130, 20, 0xFF80007F},                        // premultiplied half red over blue
      {12, 72, 0xFFFFFF00},  {21, 81, 0xFFFF0000}, {38, 98, 0xFFFFFFFF}, {9, 9, 0xFF000000},
      {50, 50, 0xFF000000},
  };
  for (const Probe& p : probes) EXPECT_TRUE(colour_near(rig.at(p.x, p.y), p.colour, 3)) << p.x << "," << p.y;
  expect_no_gl_error();
}

TEST(OverlayPictures, SlotsAreReusedAndSurviveRecreation) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(64, 64, false));
  Overlay& o = *rig.overlay;
  const uint32_t white = 0xFFFFFFFF;
  // A zero side, a side over 4096 and a null pointer are each refused with handle 0.
  EXPECT_EQ(o.add_picture(&white, 0, 1), 0);
  EXPECT_EQ(o.add_picture(&white, 1, 4097), 0);
  EXPECT_EQ(o.add_picture(nullptr, 1, 1), 0);
  const int first = o.add_picture(&white, 1, 1);
  const int second = o.add_picture(&white, 1, 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  o.remove_picture(first);
  int w = 0, h = 0;
  EXPECT_FALSE(o.picture_size(first, &w, &h));
  const uint32_t green = 0xFF00FF00;
  // The freed slot is handed out again before any new one.
  EXPECT_EQ(o.add_picture(&green, 1, 1), first);
  o.remove_picture(0);
  o.remove_picture(7);

  // After recreate the green picture must still draw from its old handle.
  ASSERT_TRUE(o.recreate());
  o.begin_frame();
  o.draw_picture(first, {0, 0, 32, 32});
  rig.finish();
  EXPECT_TRUE(colour_near(rig.at(16, 16), 0xFF00FF00, 0));
  expect_no_gl_error();
}

TEST(OverlayPictures, MipmapsAverageAShrunkenPicture) {
  REQUIRE_GL_CONTEXT();
  OverlayRig rig;
  ASSERT_TRUE(rig.start(64, 64, false));
  Overlay& o = *rig.overlay;
  // A 256 x 256 checkerboard drawn 8 x 8 looks grey, not like a few of its texels.
  std::vector<uint32_t> checker(256 * 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) checker[size_t(y * 256 + x)] = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
  }
  const int handle = o.add_picture(checker.data(), 256, 256);
  o.draw_picture(handle, {8, 8, 8, 8});
  rig.finish();
  // Probing 9 to 14 stays a pixel inside the 8 × 8 quad, away from its edges; grey 0x80 within 12
  // shows the black and white texels were averaged.
  for (int y = 9; y < 15; ++y) {
    for (int x = 9; x < 15; ++x) EXPECT_TRUE(colour_near(rig.at(x, y), 0xFF808080, 12)) << x << "," << y;
  }
}

}  // namespace

// Cover pictures made to break their decoder: every one is refused or
// decoded within its own bounds, under the sanitizers, and a refusal leaves
// the caller's picture as it was.
#include <gtest/gtest.h>

#include "video/hostile_pictures.h"
#include "video/pictures.h"

namespace {

using hostile_pictures::Outcome;

TEST(HostilePictures, EachIsRefusedOrDecodedWithinItsBounds) {
  for (const hostile_pictures::PictureCase& c : hostile_pictures::picture_cases()) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.bytes.empty());
    DecodedPicture picture;
    picture.width = 1234;  // a refusal must leave this alone
    const bool decoded = decode_picture(c.bytes.data(), c.bytes.size(), &picture);
    if (c.outcome == Outcome::kDecodes) {
      EXPECT_TRUE(decoded);
    } else if (c.outcome == Outcome::kRefused) {
      EXPECT_FALSE(decoded);
    }
    if (decoded) {
      EXPECT_GE(picture.width, 1);
      EXPECT_LE(picture.width, kMaxOverlayPictureSide);
      EXPECT_LE(picture.height, kMaxOverlayPictureSide);
      EXPECT_EQ(picture.argb.size(), size_t(picture.width) * size_t(picture.height));
    } else {
      EXPECT_EQ(picture.width, 1234);
      EXPECT_TRUE(picture.argb.empty());
    }
  }
}

TEST(HostilePictures, HonestPngChannelsComeOutExactly) {
  // Grey, grey with alpha, RGB and RGBA all become the same ARGB layout.
  for (int channels = 1; channels <= 4; ++channels) {
    SCOPED_TRACE(channels);
    const std::vector<uint8_t> png = hostile_pictures::honest_png(6, 5, channels);
    const std::vector<uint8_t> source = hostile_pictures::gradient_pixels(6, 5, channels);
    DecodedPicture picture;
    ASSERT_TRUE(decode_picture(png.data(), png.size(), &picture));
    ASSERT_EQ(picture.width, 6);
    ASSERT_EQ(picture.height, 5);
    for (size_t i = 0; i < picture.argb.size(); ++i) {
      const uint8_t* p = &source[i * size_t(channels)];
      const bool colour = channels >= 3;
      const uint32_t r = p[0], g = colour ? p[1] : p[0], b = colour ? p[2] : p[0];
      const uint32_t a = channels == 2 ? p[1] : channels == 4 ? p[3] : 0xFF;
      ASSERT_EQ(picture.argb[i], a << 24 | r << 16 | g << 8 | b) << "pixel " << i;
    }
  }
}

TEST(HostilePictures, JpegSidesComeFromTheFrameHeader) {
  const std::vector<uint8_t> jpeg = hostile_pictures::honest_jpeg(40, 24, 1);
  DecodedPicture picture;
  ASSERT_TRUE(decode_picture(jpeg.data(), jpeg.size(), &picture));
  EXPECT_EQ(picture.width, 40);
  EXPECT_EQ(picture.height, 24);
  for (uint32_t pixel : picture.argb) {
    // Grey stays grey and opaque.
    ASSERT_EQ(pixel >> 24, 0xFFu);
    ASSERT_EQ((pixel >> 16) & 0xFF, pixel & 0xFF);
  }
}

}  // namespace

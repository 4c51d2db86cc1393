/*
 * Tests the launcher's picture loading: reduce_picture shrinks an oversized picture by averaging
 * blocks of source pixels while keeping its shape, load_picture_any_extension tries one base name
 * under several extensions and skips files that fail to decode, and LauncherPictures::load reloads
 * covers and background only when its switches change. The tests write real PNG files into a fresh
 * temporary folder that is deleted afterwards.
 */
#include "ui/launcher_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "session/png_writer.h"

namespace fs = std::filesystem;

namespace {

// Owns a uniquely named folder under the system temporary directory; mkdtemp rewrites the XXXXXX
// of the buffer in place, which is why the string's own data is passed, and the destructor deletes
// the folder with everything written into it.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "launcher_pictures_XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
};

// ASSERT_TRUE inside a void helper only returns from the helper, so the calling test goes on after
// a failed write.
void write_solid_png(const fs::path& path, int w, int h, uint32_t argb) {
  std::vector<uint32_t> pixels(size_t(w) * size_t(h), argb);
  ASSERT_TRUE(write_png(path.string(), pixels.data(), w, h));
}

TEST(LauncherPictures, LargePicturesAreReducedByBlockAverages) {
  DecodedPicture big;
  big.width = 4000;
  big.height = 3000;
  big.argb.resize(size_t(big.width) * size_t(big.height));
  // Columns alternate black and white: every output block of 3 or 4 columns
  // averages to a grey between them.
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < big.width; ++x)
      big.argb[size_t(y) * 4000 + size_t(x)] = x % 2 ? 0xFFFFFFFF : 0xFF000000;
  }
  const DecodedPicture small = reduce_picture(big, kCoverLimit);
  ASSERT_EQ(small.width, 1024);
  ASSERT_EQ(small.height, 768);
  // Output column 0 covers source columns 0..2 (floor(4000 / 1024) = 3): one white of three.
  EXPECT_EQ(small.argb[0], 0xFF555555u);
  // Column 1 covers 3..6 (two white of four).
  EXPECT_EQ(small.argb[1], 0xFF7F7F7Fu);

  DecodedPicture tiny;
  tiny.width = 3;
  tiny.height = 1;
  tiny.argb = {1, 2, 3};
  EXPECT_EQ(reduce_picture(tiny, kCoverLimit).argb, tiny.argb);
  // A sliver keeps at least one pixel on its short side.
  DecodedPicture sliver;
  sliver.width = 5000;
  sliver.height = 2;
  sliver.argb.assign(10000, 0xFF102030);
  // 5000x2 scaled to a width of 1024 would be 2 * 1024 / 5000, about 0.4 rows, so the height is
  // raised to 1.
  const DecodedPicture thin = reduce_picture(sliver, kCoverLimit);
  EXPECT_EQ(thin.width, 1024);
  EXPECT_EQ(thin.height, 1);
  EXPECT_EQ(thin.argb[5], 0xFF102030u);
}

TEST(LauncherPictures, BrokenFilesFallThroughToTheNextExtension) {
  TempFolder folder;
  std::ofstream(folder.path / "glh.png").close();  // empty
  std::ofstream(folder.path / "glh.jpg") << "not a picture";
  write_solid_png(folder.path / "glh.jpeg", 4, 2, 0xFF336699);
  const DecodedPicture cover = load_picture_any_extension(folder.path, "glh", kCoverLimit);
  EXPECT_EQ(cover.width, 4);
  EXPECT_EQ(cover.height, 2);
  ASSERT_FALSE(cover.argb.empty());
  EXPECT_EQ(cover.argb[0], 0xFF336699u);
  EXPECT_TRUE(load_picture_any_extension(folder.path, "plw", kCoverLimit).argb.empty());
}

TEST(LauncherPictures, ReloadFollowsTheSwitches) {
  TempFolder folder;
  write_solid_png(folder.path / "stk.png", 2, 2, 0xFFFFFFFF);
  write_solid_png(folder.path / "background.PNG", 3000, 10, 0xFF000000);
  const std::array<std::string, 3> ids = {"glh", "plw", "stk"};
  LauncherPictures pictures;
  // The second switch loads covers: only stk.png exists, so only slot 2 gets one, and the
  // background stays empty while its switch is off.
  EXPECT_TRUE(pictures.load(false, true, false, folder.path, ids));
  EXPECT_TRUE(pictures.cover[2].loaded());
  EXPECT_FALSE(pictures.cover[0].loaded());
  EXPECT_FALSE(pictures.background.loaded());
  // Nothing changed: no reload.
  EXPECT_FALSE(pictures.load(false, true, false, folder.path, ids));
  // Covers off and background on drops the loaded cover and reads background.PNG despite its
  // upper-case extension; being 3000 wide it is reduced to kBackgroundLimit.
  EXPECT_TRUE(pictures.load(false, false, true, folder.path, ids));
  EXPECT_FALSE(pictures.cover[2].loaded());
  ASSERT_TRUE(pictures.background.loaded());
  EXPECT_EQ(pictures.background.picture.width, kBackgroundLimit);
  EXPECT_TRUE(pictures.load(true, false, true, folder.path, ids));
}

}  // namespace

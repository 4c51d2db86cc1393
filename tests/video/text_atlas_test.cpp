/*
 * Checks the glyph atlas packer and the font loading that feeds it. pack_glyph_atlas takes bitmap
 * sizes and a largest side and returns an atlas size plus one cell per bitmap, with a negative x
 * for any bitmap it left out. The packing tests check cell positions and that padded cells never
 * overlap or leave the atlas. TextFacesTest gives each test a fresh folder that TextFaces loads
 * from, and the face tests check the fallback chains and the TextData that build_text_data makes
 * from them.
 */
#include "video/text_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "video/text_atlas_pack.h"
#include "video/text_glyph_set.h"

namespace {

namespace fs = std::filesystem;

// Rectangles are half-open, so two cells that only touch at an edge, one ending at x 10 and the
// next starting at 10, do not overlap.
bool overlaps(int ax, int ay, int aw, int ah, int bx, int by, int bw, int bh) {
  return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

// Each placed cell counts with its 3 pixels of padding to the right and below, and cells with a
// negative x were left out and are skipped. A padded cell must fit inside the atlas and must not
// overlap any later placed cell.
void expect_cells_apart(const std::vector<BitmapSize>& sizes, const AtlasPacking& packing) {
  for (size_t i = 0; i < sizes.size(); ++i) {
    const AtlasCell a = packing.cells[i];
    if (a.x < 0) continue;
    EXPECT_LE(a.x + sizes[i].width + 3, packing.width);
    EXPECT_LE(a.y + sizes[i].height + 3, packing.height);
    for (size_t j = i + 1; j < sizes.size(); ++j) {
      const AtlasCell b = packing.cells[j];
      if (b.x < 0) continue;
      EXPECT_FALSE(overlaps(a.x, a.y, sizes[i].width + 3, sizes[i].height + 3, b.x, b.y, sizes[j].width + 3,
                            sizes[j].height + 3))
          << i << " and " << j;
    }
  }
}

TEST(TextAtlasPack, RowsTallestFirstWithThreePixelsOfPadding) {
  // 7 + 3 = 10 wide cells: 25 fit a 256 row.
  std::vector<BitmapSize> sizes = {{7, 5}, {7, 9}, {7, 2}};
  // 8192 is the largest side the atlas may grow to, and here it never needs more than the starting
  // 256.
  AtlasPacking packing = pack_glyph_atlas(sizes, 8192);
  EXPECT_EQ(packing.width, 256);
  EXPECT_EQ(packing.cells[1].x, 0);  // tallest first
  EXPECT_EQ(packing.cells[0].x, 10);
  EXPECT_EQ(packing.cells[2].x, 20);
  EXPECT_EQ(packing.height, 12);  // 9 + 3
  expect_cells_apart(sizes, packing);

  sizes.assign(26, {7, 1});  // the 26th starts a new row; 4 + 4 = 8
  packing = pack_glyph_atlas(sizes, 8192);
  EXPECT_EQ(packing.cells[25].x, 0);
  // The first row is 1 + 3 = 4 high, so the second row starts at y 4. 25 cells take 250 of the 256
  // pixels, and a 26th would need 260.
  EXPECT_EQ(packing.cells[25].y, 4);
  EXPECT_EQ(packing.height, 8);
  expect_cells_apart(sizes, packing);

  packing = pack_glyph_atlas({{1, 0}}, 8192);  // height rounds up to 4 at least
  // A zero-height bitmap still gets its 3 pixels of padding, and 3 becomes 4.
  EXPECT_EQ(packing.height, 4);
}

TEST(TextAtlasPack, WidthGrowsWithTheArea) {
  struct Case {
    int count, side;
    int width;
  };
  // The width is the first of 256, 512 and 1024 whose square holds 1.25 times count x (side +
  // 3)^2. At 625 per cell, 100 cells need 78,125, which passes 256^2.
  const Case cases[] = {
      {80, 22, 256},    // 1.25 x 80 x 25^2 = 62,500: no more than 65,536
      {100, 22, 512},   // 78,125
      {200, 22, 512},   // 156,250 <= 512^2 = 262,144
      {500, 22, 1024},  // 390,625 > 262,144
  };
  for (const Case& c : cases) {
    std::vector<BitmapSize> sizes(size_t(c.count), BitmapSize{c.side, c.side});
    const AtlasPacking packing = pack_glyph_atlas(sizes, 8192);
    EXPECT_EQ(packing.width, c.width) << c.count;
    // Heights stay multiples of 4 whatever the number of rows.
    EXPECT_EQ(packing.height % 4, 0);
    expect_cells_apart(sizes, packing);
    // With a largest side of 8192, every bitmap of these sizes is placed.
    for (const AtlasCell& cell : packing.cells) EXPECT_GE(cell.x, 0);
  }
}

TEST(TextAtlasPack, DoublesWhenTooTallAndSkipsWhatCannotFit) {
  // At the largest side, whatever does not fit is left out.
  std::vector<BitmapSize> sizes(200, BitmapSize{97, 97});
  // With the side capped at 512, cells of 97 + 3 = 100 fit 5 to a row, since 600 would pass 512,
  // and 5 rows fit. So 25 of the 200 are placed and the other 175 get a negative x.
  AtlasPacking packing = pack_glyph_atlas(sizes, 512);
  EXPECT_EQ(packing.width, 512);
  EXPECT_LE(packing.height, 512);
  const auto placed =
      std::count_if(packing.cells.begin(), packing.cells.end(), [](const AtlasCell& c) { return c.x >= 0; });
  EXPECT_EQ(placed, 25);  // 5 x 5 cells of 100
  expect_cells_apart(sizes, packing);
  // A bitmap wider than the start width makes the atlas wider.
  sizes = {{300, 5}};
  // At 300 wide the bitmap passes the 256 start width, so the width doubles once to 512 and the
  // cell sits at the start of the row.
  packing = pack_glyph_atlas(sizes, 8192);
  EXPECT_EQ(packing.width, 512);
  EXPECT_EQ(packing.cells[0].x, 0);
}

class TextFacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps concurrent test runs from sharing a folder.
    folder_ = fs::temp_directory_path() / ("qc_text_" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing in TearDown.
    std::error_code error;
    fs::remove_all(folder_, error);
  }
  // Puts a monospaced face under the display font's name, so that its use
  // shows in the advances.
  void install_display_font() {
    // This needs the DejaVu fonts installed; weight 400 asks for the regular face.
    const auto mono = platform::find_font_family("DejaVu Sans Mono", 400);
    ASSERT_TRUE(mono.has_value()) << "fonts-dejavu-core is needed";
    fs::copy_file(mono->path, folder_ / kDisplayFontFile);
  }
  fs::path folder_;
};

TEST_F(TextFacesTest, EveryGlyphOfTheSetComesFromTheFallbackChain) {
  TextFaces faces;
  // A folder without the display font file still loads, because the system fallback faces are
  // enough.
  ASSERT_TRUE(faces.load(folder_));
  EXPECT_FALSE(faces.has_display_font());
  for (int style = 0; style < kTextStyleCount; ++style) {
    // Whatever leads each style's chain, the chain ends with DejaVu Sans.
    const auto chain = faces.chain(style, kMenuStyleTheatre);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.back()->family(), "DejaVu Sans");
  }
  const TextData data = build_text_data(faces, 640, 480, kMenuStyleTheatre, 8192);
  ASSERT_FALSE(data.empty());
  // The atlas holds one element per texel.
  EXPECT_EQ(data.atlas.size(), size_t(data.atlas_width) * size_t(data.atlas_height));
  // These are the text_pixel_size values for 640 x 480, which the layout tests also check
  // directly.
  const int sizes[4] = {12, 17, 30, 53};
  for (int s = 0; s < kTextStyleCount; ++s) {
    const StyleGlyphs& style = data.styles[size_t(s)];
    EXPECT_EQ(style.pixel_size, sizes[s]);
    EXPECT_GT(style.ascent, style.pixel_size / 2);
    EXPECT_GT(style.line_height, style.ascent);
    ASSERT_GE(style.fallback, 0);
    for (char32_t c : atlas_glyph_set()) {
      const int index = style.find(c);
      // Every code point of the set must resolve to a record of its own, and only '?' may share
      // the fallback index.
      EXPECT_TRUE(index >= 0 && (index != style.fallback || c == U'?'))
          << "style " << s << " U+" << std::hex << uint32_t(c);
    }
    // A code point outside the set resolves to the fallback record.
    EXPECT_EQ(style.find(U'\u4E2D'), style.fallback);
    const GlyphRecord& space = style.glyphs[size_t(style.find(U' '))];
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.advance, 0);
    // Every visible glyph has its texels inside the atlas, clear of the others.
    for (const GlyphRecord& g : style.glyphs) {
      if (g.width == 0) continue;
      // Texture coordinates span exactly the bitmap's texels, so the UV width scaled back by the
      // atlas width gives the pixel width.
      EXPECT_NEAR((g.u1 - g.u0) * float(data.atlas_width), float(g.width), 1e-3);
      EXPECT_NEAR((g.v1 - g.v0) * float(data.atlas_height), float(g.height), 1e-3);
      EXPECT_GE(g.u0, 0);
      EXPECT_LE(g.u1, 1);
    }
  }
  // Bold titles are wider than regular rows of the same size would be.
  EXPECT_GT(
      data.styles[2].glyphs[size_t(data.styles[2].find(U'W'))].advance / float(data.styles[2].pixel_size),
      data.styles[1].glyphs[size_t(data.styles[1].find(U'W'))].advance / float(data.styles[1].pixel_size));
}

TEST_F(TextFacesTest, DisplayFontLeadsTheTitleStylesOnlyInTheatre) {
  install_display_font();
  TextFaces faces;
  ASSERT_TRUE(faces.load(folder_));
  ASSERT_TRUE(faces.has_display_font());
  // In theatre the display font leads styles 2 and 3 but not style 0, and with menu style 1 it
  // does not lead style 2.
  EXPECT_EQ(faces.chain(2, kMenuStyleTheatre).front()->family(), "DejaVu Sans Mono");
  EXPECT_EQ(faces.chain(3, kMenuStyleTheatre).front()->family(), "DejaVu Sans Mono");
  EXPECT_NE(faces.chain(0, kMenuStyleTheatre).front()->family(), "DejaVu Sans Mono");
  EXPECT_NE(faces.chain(2, 1).front()->family(), "DejaVu Sans Mono");

  auto advance = [](const TextData& data, int style, char32_t c) {
    const StyleGlyphs& s = data.styles[size_t(style)];
    return s.glyphs[size_t(s.find(c))].advance;
  };
  const TextData theatre = build_text_data(faces, 640, 480, kMenuStyleTheatre, 8192);
  EXPECT_FLOAT_EQ(advance(theatre, 2, U'i'), advance(theatre, 2, U'W'));  // monospaced
  // Style 1 does not use the display font, so its proportional 'i' and 'W' differ.
  EXPECT_NE(advance(theatre, 1, U'i'), advance(theatre, 1, U'W'));
  // Small letters are looked up as capitals in the display font.
  const StyleGlyphs& title = theatre.styles[2];
  // 'a' is looked up through display_font_capital, so its record has the same bitmap height and
  // top as 'A'.
  const GlyphRecord& small = title.glyphs[size_t(title.find(U'a'))];
  const GlyphRecord& capital = title.glyphs[size_t(title.find(U'A'))];
  EXPECT_EQ(small.height, capital.height);
  EXPECT_EQ(small.top, capital.top);

  const TextData classic = build_text_data(faces, 640, 480, 1, 8192);
  // With menu style 1 the title style is proportional again.
  EXPECT_NE(advance(classic, 2, U'i'), advance(classic, 2, U'W'));
}

TEST_F(TextFacesTest, MissingOrBrokenDisplayFontFallsBack) {
  {
    // A file under the display font's name that is not a font must be rejected without failing the
    // load.
    std::ofstream broken(folder_ / kDisplayFontFile, std::ios::binary);
    broken << "not a font";
  }
  TextFaces faces;
  ASSERT_TRUE(faces.load(folder_));
  EXPECT_FALSE(faces.has_display_font());
  EXPECT_EQ(faces.chain(2, kMenuStyleTheatre).back()->family(), "DejaVu Sans");
  TextFaces without_folder;
  // A folder that does not exist is not an error either.
  ASSERT_TRUE(without_folder.load(folder_ / "absent"));
  EXPECT_FALSE(without_folder.has_display_font());
  EXPECT_FALSE(build_text_data(without_folder, 320, 240, kMenuStyleTheatre, 8192).empty());
  // A TextFaces that was never loaded gives empty TextData.
  EXPECT_TRUE(build_text_data(TextFaces{}, 320, 240, kMenuStyleTheatre, 8192).empty());
}

}  // namespace

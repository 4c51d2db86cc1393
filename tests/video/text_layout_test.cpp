/*
 * Checks the steps that turn UTF-8 strings into placed glyph quads. text_pixel_size picks a size
 * per style from the window, next_code_point decodes the bytes, and atlas_glyph_set and
 * display_font_capital decide which glyphs exist. layout_text and measure_text then place and
 * measure text against a StyleGlyphs. The layout tests build that StyleGlyphs by hand with round
 * numbers, so every expected pen position can be worked out on paper.
 */
#include "video/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "video/text_glyph_set.h"
#include "video/text_utf8.h"

namespace {

// Each size scales with min(0.75 x width, height) and is held at 8 at least. 800 x 1200 gives 600,
// 1920 x 1080 gives 1080, and 640 x 480 gives 480 either way.
TEST(TextStyleSize, FollowsTheSmallerOfThreeQuartersWidthAndHeight) {
  struct Case {
    int width, height;
    int sizes[4];
  };
  const Case cases[] = {
      {640, 480, {12, 17, 30, 53}},
      {320, 240, {8, 9, 15, 27}},  // style 0 would be 6
      {1920, 1080, {27, 39, 68, 120}},
      {800, 1200, {15, 21, 38, 67}},  // a tall window goes by its width
      {1, 1, {8, 8, 8, 8}},
  };
  for (const Case& c : cases) {
    for (int style = 0; style < kTextStyleCount; ++style) {
      EXPECT_EQ(text_pixel_size(style, c.width, c.height), c.sizes[style])
          << c.width << "x" << c.height << " style " << style;
    }
  }
  // Styles outside 0..3 have no size.
  EXPECT_EQ(text_pixel_size(4, 640, 480), 0);
  EXPECT_EQ(text_pixel_size(-1, 640, 480), 0);
  // Style 1 is regular and style 2 is bold.
  EXPECT_EQ(text_style_weight(1), 400);
  EXPECT_EQ(text_style_weight(2), 700);
}

TEST(TextUtf8, DecodesAndReplacesBrokenSequences) {
  struct Case {
    std::string bytes;
    std::u32string expected;
  };
  const Case cases[] = {
      {"Az", U"Az"},
      {"\xC3\xA9", U"\u00E9"},
      {"\xE2\x86\x90\xE2\x80\xA2", U"\u2190\u2022"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC0\x80", U"\uFFFD\uFFFD"},    // C0 never starts a valid sequence
      {"\xE0\x80\x80", U"\uFFFD"},      // overlong three-byte form
      {"\xED\xA0\x80", U"\uFFFD"},      // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD"},  // above U+10FFFF
      {"\xF5\x80", U"\uFFFD\uFFFD"},
      {"\x80"
       "A",
       U"\uFFFDA"},  // stray continuation byte
      {"\xE2\x86"
       "A",
       U"\uFFFDA"},         // cut short: the next character survives
      {"\xE2", U"\uFFFD"},  // cut short at the end
  };
  for (const Case& c : cases) {
    std::u32string decoded;
    // The loop relies on each call moving pos forward. A bad sequence gives U+FFFD, and the cases
    // show that a rejected lead byte such as C0 costs one replacement per byte. An overlong or
    // surrogate three-byte form is replaced once as a whole.
    for (size_t pos = 0; pos < c.bytes.size();) decoded += next_code_point(c.bytes, pos);
    EXPECT_EQ(decoded, c.expected) << "bytes of length " << c.bytes.size();
  }
}

TEST(TextGlyphSet, HoldsPrintableLatinAndTheMenuSymbols) {
  const std::vector<char32_t>& set = atlas_glyph_set();
  // 95 is printable ASCII from space to '~', 94 is U+00A1 to U+00FF without the soft hyphen
  // U+00AD, and 18 is the menu symbols.
  EXPECT_EQ(set.size(), 95u + 94u + 18u);
  auto has = [&](char32_t c) { return std::find(set.begin(), set.end(), c) != set.end(); };
  for (char32_t c : {U' ', U'~', U'\u00A1', U'\u00FF', U'\u2190', U'\u2193', U'\u25B6', U'\u25C0', U'\u2713',
                     U'\u2022', U'\u266A', U'\u2026', U'\u2014', U'\u201D', U'\u20AC', U'\u2605'}) {
    EXPECT_TRUE(has(c)) << uint32_t(c);
  }
  // Controls, DEL, the no-break space, the soft hyphen and CJK ideographs are left out.
  for (char32_t c : {U'\u001F', U'\u007F', U'\u00A0', U'\u00AD', U'\u4E2D'})
    EXPECT_FALSE(has(c)) << uint32_t(c);
}

TEST(TextGlyphSet, DisplayFontCapitals) {
  // Lowercase letters map to their capitals, including Latin-1 and Latin Extended-A. ÷ and ß have
  // no capital and stay as they are, ÿ goes to U+0178 outside Latin-1, and non-letters pass
  // through.
  const std::pair<char32_t, char32_t> cases[] = {
      {U'a', U'A'},           {U'z', U'Z'},           {U'A', U'A'},           {U'1', U'1'},
      {U'\u00E9', U'\u00C9'}, {U'\u00F7', U'\u00F7'}, {U'\u00FF', U'\u0178'}, {U'\u00DF', U'\u00DF'},
      {U'\u0101', U'\u0100'}, {U'\u013A', U'\u0139'}, {U'\u017E', U'\u017D'}, {U'\u2190', U'\u2190'},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(display_font_capital(in), out) << uint32_t(in);
}

// A made-up style: every glyph 10 pixels wide with an 8 x 12 bitmap, 2 in from
// the pen and 9 above the baseline; a space without bitmap; "?" as fallback.
StyleGlyphs fake_style(bool with_fallback = true) {
  StyleGlyphs style;
  style.ascent = 10;
  style.line_height = 14;
  // The fields are, in order: advance, offset from the pen, top, bitmap width and height, then u0,
  // v0, u1 and v1. The scale test reads u1 back as 0.3.
  GlyphRecord letter{10.0f, 2, 9, 8, 12, 0.1f, 0.2f, 0.3f, 0.4f};
  for (char32_t c : {U'A', U'B', U'?', U'\u2192'}) {
    if (c == U'?' && !with_fallback) continue;
    style.assign(c, int(style.glyphs.size()));
    // fallback takes the index the '?' record is about to get, because the push_back comes after.
    if (c == U'?') style.fallback = int(style.glyphs.size());
    style.glyphs.push_back(letter);
  }
  // The space is assigned last, so its index follows the letters in both variants.
  style.assign(U' ', int(style.glyphs.size()));
  style.glyphs.push_back(GlyphRecord{5.0f, 0, 0, 0, 0, 0, 0, 0, 0});
  return style;
}

TEST(TextLayout, AlignsEachLineOnItsOwnWidth) {
  const StyleGlyphs style = fake_style();
  struct Case {
    std::string text;
    int align;
    float expected_left[3];  // pen start of each line
  };
  // At x 100, "AB" is 20 wide and "A" is 10 wide. Centring starts them at 100 - 10 = 90 and 100 -
  // 5 = 95, and right alignment starts them at 80 and 90. A third entry is only read for a third
  // line with glyphs, and none of these cases has one.
  const Case cases[] = {
      {"AB\nA", kAlignLeft, {100, 100, -1}},
      {"AB\nA", kAlignCentre, {90, 95, -1}},
      {"AB\nA", kAlignRight, {80, 90, -1}},
      {"A\n\nAAA", kAlignCentre, {95, 85, -1}},  // the empty middle line still takes its height
  };
  for (const Case& c : cases) {
    std::vector<PlacedGlyph> placed;
    layout_text(style, 100, 50, c.text, c.align, 1.0f, placed);
    ASSERT_FALSE(placed.empty());
    // The first glyph of each line: lines are told apart by their top.
    std::vector<float> starts;
    std::vector<float> tops;
    for (const PlacedGlyph& p : placed) {
      // A new line shows where the top changes, and subtracting the 2-pixel offset turns the
      // quad's left edge back into the pen start.
      if (tops.empty() || p.y0 != tops.back()) {
        tops.push_back(p.y0);
        starts.push_back(p.x0 - 2);
      }
    }
    for (size_t line = 0; line < starts.size(); ++line) {
      EXPECT_FLOAT_EQ(starts[line], c.expected_left[line])
          << c.text << " align " << c.align << " line " << line;
    }
    // y is the top of the line box: the baseline is 50 + ascent 10, and the bitmap top is 9 above
    // it.
    EXPECT_FLOAT_EQ(tops.front(), 50 + 10 - 9);
  }
  std::vector<PlacedGlyph> placed;
  layout_text(style, 0, 0, "A\n\nA", kAlignLeft, 1.0f, placed);
  ASSERT_EQ(placed.size(), 2u);
  // The empty line still advances by one line height of 14.
  EXPECT_FLOAT_EQ(placed[1].y0 - placed[0].y0, 2 * 14);
}

TEST(TextLayout, SnapsToWholePixelsOnlyAtScaleOne) {
  const StyleGlyphs style = fake_style();
  std::vector<PlacedGlyph> placed;
  // At scale 1 the pen and the baseline are rounded to whole pixels.
  layout_text(style, 10.3f, 20.6f, "AB", kAlignLeft, 1.0f, placed);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_FLOAT_EQ(placed[0].x0, 10 + 2);  // pen 10.3 rounds to 10
  EXPECT_FLOAT_EQ(placed[0].y0, 31 - 9);  // baseline 30.6 rounds to 31
  EXPECT_FLOAT_EQ(placed[1].x0, 20 + 2);  // pen 20.3
  EXPECT_FLOAT_EQ(placed[0].x1 - placed[0].x0, 8);
  EXPECT_FLOAT_EQ(placed[0].y1 - placed[0].y0, 12);

  placed.clear();
  // At scale 2 nothing is rounded, and offsets, sizes and advances double: offset 4, baseline 20.6
  // + 20, top 18, next pen 10.3 + 20.
  layout_text(style, 10.3f, 20.6f, "AB", kAlignLeft, 2.0f, placed);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_FLOAT_EQ(placed[0].x0, 10.3f + 4);
  EXPECT_FLOAT_EQ(placed[0].y0, 20.6f + 20 - 18);
  EXPECT_FLOAT_EQ(placed[1].x0, 30.3f + 4);
  EXPECT_FLOAT_EQ(placed[0].x1 - placed[0].x0, 16);
  // Each quad keeps a pointer to its glyph record for the texture coordinates.
  EXPECT_EQ(placed[0].glyph->u1, 0.3f);
}

TEST(TextLayout, SkipsControlsFallsBackAndLeavesSpacesWithoutQuads) {
  const StyleGlyphs style = fake_style();
  struct Case {
    std::string text;
    size_t quads;
    float width;
  };
  // "A B" is 10 + 5 + 10 = 25 wide. "AB\nABBA\nB" places 2 + 4 + 1 = 7 quads and measures its
  // widest line, 40.
  const Case cases[] = {
      {"A B", 2, 25},
      {"A\tB\r", 2, 20},        // controls below 32 take no room
      {"\xE4\xB8\xAD", 1, 10},  // U+4E2D is not in the set: "?"
      {"\xFF", 1, 10},          // broken UTF-8 becomes U+FFFD, also "?"
      {"\xE2\x86\x92", 1, 10},  // → has its own glyph
      {"AB\nABBA\nB", 7, 40},   // the widest line counts
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<PlacedGlyph> placed;
    layout_text(style, 0, 0, c.text, kAlignLeft, 1.0f, placed);
    EXPECT_EQ(placed.size(), c.quads) << c.text;
    EXPECT_FLOAT_EQ(measure_text(style, c.text, 1.0f), c.width) << c.text;
    // The measured width scales linearly with the scale.
    EXPECT_FLOAT_EQ(measure_text(style, c.text, 0.5f), c.width / 2) << c.text;
  }
  const StyleGlyphs no_fallback = fake_style(false);
  std::vector<PlacedGlyph> placed;
  // Without a fallback, a code point outside the set is dropped with no quad and no advance, so
  // the text measures 20 rather than 30.
  layout_text(no_fallback, 0, 0,
              "A\xE4\xB8\xAD"
              "B",
              kAlignLeft, 1.0f, placed);
  EXPECT_EQ(placed.size(), 2u);
  EXPECT_FLOAT_EQ(measure_text(no_fallback,
                               "A\xE4\xB8\xAD"
                               "B",
                               1.0f),
                  20);
  placed.clear();
  // A scale of 0 places no glyphs at all.
  layout_text(style, 0, 0, "AB", kAlignLeft, 0.0f, placed);
  EXPECT_TRUE(placed.empty());
}

}  // namespace

// In-between pictures drawn from two consecutive synthetic frames: planes moved
// back along their scroll change, sprites along their matched motion, the
// weights for two to four pictures, lines that must not be interpolated, the
// history being forgotten, and the status flags and hooks around re-rendering.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "vdp_test_fixture.h"

namespace {

using Codes = std::vector<uint16_t>;
using vdp_layout::kPlaneA;
using vdp_layout::kPlaneB;

constexpr uint16_t kRampEntry = 0x0001;  // tile 1: pixel k of each row has colour k + 1
constexpr uint16_t kRowEntry = 0x0002;   // tile 2: every pixel of row r has colour r + 1
constexpr uint16_t kSpriteA = 0x2003;    // palette 1, tile 3 (colour 5): code 21
constexpr uint16_t kSpriteB = 0x2004;    // palette 1, tile 4 (colour 6): code 22

class VdpInbetweenTest : public VdpRenderTest {
 public:
  using VdpRenderTest::vdp_;

  void SetUp() override {
    VdpRenderTest::SetUp();
    ramp_tile(1);
    row_tile(2);
    solid_tile(3, 5);
    solid_tile(4, 6);
    vdp_->pictures_per_frame = 2;
  }

  void frame() {
    for (int line = 0; line < vdp_->active_lines(); ++line) vdp_->render_line(line);
  }
  Codes codes(int picture, int line, int from, int count) {
    const uint16_t* r = vdp_->picture_row(picture, line);
    return Codes(r + from, r + from + count);
  }
  // Scroll values of the whole screen (full-screen scroll mode).
  void scroll(int plane_a_h, int plane_b_h, int plane_a_v, int plane_b_v) {
    hscroll(0, uint16_t(plane_a_h & 0x3FF), uint16_t(plane_b_h & 0x3FF));
    vdp_->vsram[0] = uint16_t(plane_a_v & 0x3FF);
    vdp_->vsram[1] = uint16_t(plane_b_v & 0x3FF);
  }
  void scroll_b(int h) { scroll(0, h, 0, 0); }
  // Plane B cell c is solid colour 8 + (c & 7): positions repeat only every 64 pixels.
  void cell_plane_b() {
    for (unsigned t = 0; t < 8; ++t) solid_tile(8 + t, int(8 + t));
    for (int r = 0; r < 32; ++r)
      for (int c = 0; c < 64; ++c) plane_cell(kPlaneB, r, c, uint16_t(8 + (c & 7)));
  }
};

struct PlaneCase {
  const char* label;
  bool plane_b;
  uint16_t entry;
  int h_before, h_after, v_before, v_after;
  int pictures;
  std::vector<Codes> expected;  // columns 0..7 of line 0: main picture, then pictures 1..N-1
};

TEST_F(VdpInbetweenTest, PlanesMoveBackAlongTheirScroll) {
  const Codes k1to8 = {1, 2, 3, 4, 5, 6, 7, 8};
  const Codes k3 = {3, 4, 5, 6, 7, 8, 1, 2};
  const Codes k5 = {5, 6, 7, 8, 1, 2, 3, 4};
  const Codes k6 = {6, 7, 8, 1, 2, 3, 4, 5};
  const Codes k7 = {7, 8, 1, 2, 3, 4, 5, 6};
  const PlaneCase cases[] = {
      {"B 4 px, 2 back", true, kRampEntry, 0, 4, 0, 0, 2, {k5, k7}},
      {"A 4 px, 2 back", false, kRampEntry, 0, 4, 0, 0, 2, {k5, k7}},
      {"B leftwards", true, kRampEntry, 4, 0, 0, 0, 2, {k1to8, k7}},
      {"B across the 10-bit wrap", true, kRampEntry, 1022, 2, 0, 0, 2, {k7, k1to8}},
      {"B jump of 40", true, kRampEntry, 0, 40, 0, 0, 2, {k1to8, k1to8}},
      {"B 5 px rounds to even", true, kRampEntry, 0, 5, 0, 0, 2, {{4, 5, 6, 7, 8, 1, 2, 3}, k6}},
      {"B vertical jump stops horizontal", true, kRampEntry, 0, 4, 0, 40, 2, {k5, k5}},
      {"B 6 px at N = 3", true, kRampEntry, 0, 6, 0, 0, 3, {k3, k7, k5}},
      {"B 8 px at N = 4", true, kRampEntry, 0, 8, 0, 0, 4, {k1to8, k7, k5, k3}},
      {"B down 4", true, kRowEntry, 0, 0, 0, 4, 2, {Codes(8, 5), Codes(8, 3)}},
      {"A up 4", false, kRowEntry, 0, 0, 0, -4, 2, {Codes(8, 5), Codes(8, 7)}},
      {"B vertical jump of 40", true, kRowEntry, 0, 0, 0, 40, 2, {Codes(8, 1), Codes(8, 1)}},
      {"A down 6 at N = 3", false, kRowEntry, 0, 0, 0, 6, 3, {Codes(8, 7), Codes(8, 3), Codes(8, 5)}},
  };
  for (const PlaneCase& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    fill_plane(c.plane_b ? kPlaneB : kPlaneA, c.entry);
    vdp_->pictures_per_frame = c.pictures;
    auto set = [&](int h, int v) {
      if (c.plane_b)
        scroll(0, h, 0, v);
      else
        scroll(h, 0, v, 0);
    };
    set(c.h_before, c.v_before);
    frame();
    set(c.h_after, c.v_after);
    frame();
    for (int p = 0; p < c.pictures; ++p)
      EXPECT_EQ(codes(p, 0, 0, 8), c.expected[size_t(p)]) << "picture " << p;
  }
}

TEST_F(VdpInbetweenTest, StepsOfMoreThan32PixelsAreJumps) {
  struct Case {
    int after;
    Codes main, picture_1;  // columns 0..7 of line 0
  };
  const Case cases[] = {
      {32, Codes(8, 12), Codes(8, 14)},
      {33, {11, 12, 12, 12, 12, 12, 12, 12}, {11, 12, 12, 12, 12, 12, 12, 12}},
      {-32, Codes(8, 12), Codes(8, 10)},
      {-33, {12, 12, 12, 12, 12, 12, 12, 13}, {12, 12, 12, 12, 12, 12, 12, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    SetUp();
    cell_plane_b();
    frame();
    scroll_b(c.after);
    frame();
    EXPECT_EQ(codes(0, 0, 0, 8), c.main);
    EXPECT_EQ(codes(1, 0, 0, 8), c.picture_1);
  }
}

TEST_F(VdpInbetweenTest, EachLineUsesItsOwnScrollChange) {
  fill_plane(kPlaneB, kRampEntry);
  vdp_->regs[11] = 3;  // a scroll value per line
  frame();
  hscroll(0, 0, 4);
  hscroll(1, 0, 40);
  frame();
  EXPECT_EQ(codes(1, 0, 0, 4), (Codes{7, 8, 1, 2}));
  EXPECT_EQ(codes(1, 1, 0, 4), codes(0, 1, 0, 4));
  EXPECT_EQ(codes(1, 2, 0, 4), (Codes{1, 2, 3, 4}));
}

TEST_F(VdpInbetweenTest, ViewShiftIsNotMotion) {
  fill_plane(kPlaneA, kRampEntry);
  sprite(0, 100, 50, 1, 1, kSpriteA, 0);
  frame();
  // The widened view follows the scroll and the sprite: neither moves on screen.
  scroll(4, 0, 0, 0);
  sprite(0, 104, 50, 1, 1, kSpriteA, 0);
  vdp_->view_shift = 4;
  frame();
  EXPECT_EQ(codes(0, 0, 0, 8), (Codes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(codes(0, 52, 99, 2), (Codes{4, 21}));
  for (int line : {0, 52}) EXPECT_EQ(codes(1, line, 0, 320), codes(0, line, 0, 320)) << line;
}

TEST_F(VdpInbetweenTest, PlaneAStaysPutOnWindowLines) {
  struct Case {
    uint8_t window_h;
    Codes expected;  // picture 1, columns 40..47
  };
  const Case cases[] = {{0x00, {7, 8, 1, 2, 3, 4, 5, 6}}, {0x02, {5, 6, 7, 8, 1, 2, 3, 4}}};
  for (const Case& c : cases) {
    SetUp();
    fill_plane(kPlaneA, kRampEntry);
    vdp_->regs[17] = c.window_h;  // window over columns 0..31 when set
    frame();
    scroll(4, 0, 0, 0);
    frame();
    EXPECT_EQ(codes(0, 0, 40, 8), (Codes{5, 6, 7, 8, 1, 2, 3, 4}));
    EXPECT_EQ(codes(1, 0, 40, 8), c.expected) << int(c.window_h);
  }
}

struct SpriteCase {
  int dx, dy;
  int pictures;
  int line;
  std::vector<Codes> expected;  // columns 100..119: main picture, then pictures 1..N-1
};

TEST_F(VdpInbetweenTest, SpritesMoveBackAlongTheirMotion) {
  const Codes none(20, 0);
  auto at = [](int from, uint16_t code, int width = 8) {
    Codes row(20, 0);
    for (int x = from; x < from + width; ++x)
      if (x >= 100 && x < 120) row[size_t(x - 100)] = code;
    return row;
  };
  const SpriteCase cases[] = {
      {8, 0, 2, 52, {at(108, 21), at(104, 21)}},
      {-8, 0, 2, 52, {at(92, 21), at(96, 21)}},
      {8, 0, 4, 52, {at(108, 21), at(102, 21), at(104, 21), at(106, 21)}},
      {0, 8, 2, 54, {none, at(100, 21)}},  // drawn on lines 54..61 in picture 1
      {0, 8, 2, 62, {at(100, 21), none}},
      {3, 0, 2, 52, {at(103, 21), at(101, 21)}},  // 1.5 back rounds to 2 (halves go to even)
  };
  for (const SpriteCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " N=" << c.pictures << " line " << c.line);
    SetUp();
    vdp_->pictures_per_frame = c.pictures;
    sprite(0, 100, 50, 1, 1, kSpriteA, 0);
    frame();
    sprite(0, 100 + c.dx, 50 + c.dy, 1, 1, kSpriteA, 0);
    frame();
    for (int p = 0; p < c.pictures; ++p)
      EXPECT_EQ(codes(p, c.line, 100, 20), c.expected[size_t(p)]) << "picture " << p;
  }
}

TEST_F(VdpInbetweenTest, PartsOfOneObjectMoveTogether) {
  struct Case {
    int gap;  // distance of the unmatched part from the matched one
    int part_x_in_picture_1;
  };
  // The matched part moves 8 (100 -> 108); a part 8 away follows it, one 24 away does not.
  const Case cases[] = {{8, 112}, {16, 120}, {24, 132}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    SetUp();
    sprite(0, 100, 50, 1, 1, kSpriteA, 0);
    frame();
    // A part of the same size and palette but another tile appears beside it.
    sprite(0, 108, 50, 1, 1, kSpriteA, 1);
    sprite(1, 108 + c.gap, 50, 1, 1, kSpriteB, 0);
    frame();
    const uint16_t* main_row = vdp_->picture_row(0, 52);
    const uint16_t* between = vdp_->picture_row(1, 52);
    EXPECT_EQ(main_row[108], 21);
    EXPECT_EQ(main_row[108 + c.gap], 22);
    EXPECT_EQ(between[103], 0);
    EXPECT_EQ(between[104], 21);
    EXPECT_EQ(between[c.part_x_in_picture_1 - 1], c.gap == 8 ? 21 : 0);
    EXPECT_EQ(between[c.part_x_in_picture_1], 22);
  }
}

TEST_F(VdpInbetweenTest, SwappedSlotsKeepTheirOwnMotion) {
  // Two identical sprites trade slots while moving apart: each is followed by its place.
  sprite(0, 100, 50, 1, 1, kSpriteA, 1);
  sprite(1, 140, 50, 1, 1, kSpriteA, 0);
  frame();
  sprite(0, 144, 50, 1, 1, kSpriteA, 1);
  sprite(1, 96, 50, 1, 1, kSpriteA, 0);
  frame();
  const uint16_t* between = vdp_->picture_row(1, 52);
  EXPECT_EQ(between[97], 0);
  EXPECT_EQ(between[98], 21);   // 96 moved 4 left: drawn 2 back
  EXPECT_EQ(between[142], 21);  // 144 moved 4 right: drawn 2 back
  EXPECT_EQ(between[150], 0);
}

TEST_F(VdpInbetweenTest, DisplayOffLinesAreNotInterpolated) {
  fill_plane(kPlaneB, kRampEntry);
  vdp_->regs[7] = 0x23;
  for (int line = 0; line < 224; ++line) {
    vdp_->regs[1] = (line >= 10 && line < 20) ? 0x00 : 0x40;
    vdp_->render_line(line);
  }
  EXPECT_EQ(codes(1, 15, 0, 4), Codes(4, 0x23));  // the blank row reaches the in-between picture
  scroll_b(4);
  frame();
  const Codes moved = {7, 8, 1, 2};
  EXPECT_EQ(codes(1, 9, 0, 4), moved);
  EXPECT_EQ(codes(1, 15, 0, 4), codes(0, 15, 0, 4));
  EXPECT_EQ(codes(1, 15, 0, 4), (Codes{5, 6, 7, 8}));
  EXPECT_EQ(codes(1, 20, 0, 4), moved);
}

TEST_F(VdpInbetweenTest, ForgottenHistoryGivesTheMainPicture) {
  struct Case {
    const char* label;
    void (*between_frames)(VdpInbetweenTest& t);
    int pictures_after;
  };
  const Case cases[] = {
      {"cleared", [](VdpInbetweenTest& t) { t.vdp_->clear_inbetween_history(); }, 2},
      {"2 -> 3 pictures", [](VdpInbetweenTest& t) { t.vdp_->pictures_per_frame = 3; }, 3},
      {"2 -> 1 -> 2 pictures",
       [](VdpInbetweenTest& t) {
         t.vdp_->pictures_per_frame = 1;
         t.scroll_b(2);
         t.frame();
         t.vdp_->pictures_per_frame = 2;
       },
       2},
      {"out-of-range counts act as 4", [](VdpInbetweenTest& t) { t.vdp_->pictures_per_frame = 9; }, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetUp();
    fill_plane(kPlaneB, kRampEntry);
    frame();
    c.between_frames(*this);
    scroll_b(4);
    frame();
    for (int p = 1; p < c.pictures_after; ++p) EXPECT_EQ(codes(p, 0, 0, 8), codes(0, 0, 0, 8)) << p;
    // The next frame moves again and is interpolated.
    scroll_b(8);
    frame();
    EXPECT_NE(codes(1, 0, 0, 8), codes(0, 0, 0, 8));
  }
}

TEST_F(VdpInbetweenTest, ClearingInsideAFrameWaitsForTheNextFrame) {
  fill_plane(kPlaneB, kRampEntry);
  frame();
  scroll_b(4);
  for (int line = 0; line < 224; ++line) {
    if (line == 100) vdp_->clear_inbetween_history();
    vdp_->render_line(line);
  }
  EXPECT_EQ(codes(1, 99, 0, 4), (Codes{7, 8, 1, 2}));
  EXPECT_EQ(codes(1, 100, 0, 4), codes(0, 100, 0, 4));
  EXPECT_EQ(codes(1, 223, 0, 4), codes(0, 223, 0, 4));
}

TEST_F(VdpInbetweenTest, OnePictureLeavesTheInbetweenBuffersAlone) {
  fill_plane(kPlaneB, kRampEntry);
  vdp_->pictures_per_frame = 1;
  for (auto& picture : vdp_->inbetween) std::fill(std::begin(picture), std::end(picture), uint16_t(0xBEEF));
  sprite(0, 100, 50, 1, 1, kSpriteA, 0);
  frame();
  scroll_b(4);
  sprite(0, 108, 50, 1, 1, kSpriteA, 0);
  frame();
  for (auto& picture : vdp_->inbetween)
    EXPECT_EQ(std::count(std::begin(picture), std::end(picture), uint16_t(0xBEEF)),
              Vdp::kMaxRows * Vdp::kRowStride);
}

TEST_F(VdpInbetweenTest, StatusFlagsComeFromTheMainPictureOnly) {
  // Apart in the frame, overlapping when the moving sprite is drawn 8 back.
  sprite(0, 100, 50, 1, 1, kSpriteA, 1);
  sprite(1, 92, 50, 1, 1, kSpriteB, 0);
  frame();
  sprite(1, 108, 50, 1, 1, kSpriteB, 0);
  vdp_->sprite_collision = 0;
  frame();
  EXPECT_EQ(vdp_->sprite_collision, 0);
  EXPECT_EQ(vdp_->sprite_overflow, 0);
  const uint16_t* between = vdp_->picture_row(1, 52);
  EXPECT_EQ(between[99], 0);
  EXPECT_EQ(between[100], 21);  // the earlier sprite keeps the shared pixels
  EXPECT_EQ(between[107], 21);
  EXPECT_EQ(between[108], 0);
}

TEST_F(VdpInbetweenTest, WideViewsSampleOnlyTheirOwnRow) {
  struct Case {
    int wide;
    int after;                      // plane B scroll in the second frame (0 in the first)
    Codes first_three, last_three;  // picture 1
  };
  // Picture 1 takes column k + 2 (moving right) or k - 2 (moving left) of the re-rendered row;
  // beyond 40 extra pixels per side it repeats the row's own edge columns.
  const Case cases[] = {
      {40, 4, {7, 8, 1}, {4, 5, 6}},  {64, 4, {7, 8, 1}, {4, 4, 4}},  {160, 4, {7, 8, 1}, {4, 4, 4}},
      {40, -4, {7, 8, 1}, {4, 5, 6}}, {64, -4, {1, 1, 1}, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wide << " " << c.after);
    SetUp();
    fill_plane(kPlaneB, kRampEntry);
    vdp_->wide = c.wide;
    scroll_b(c.after < 0 ? -c.after : 0);
    frame();
    scroll_b(c.after < 0 ? 0 : c.after);
    frame();
    int width = vdp_->output_width;
    EXPECT_EQ(width, 320 + 2 * c.wide);
    EXPECT_EQ(codes(1, 0, 0, 3), c.first_three);
    EXPECT_EQ(codes(1, 0, width - 3, 3), c.last_three);
  }
}

TEST_F(VdpInbetweenTest, ReRendersOnlyLinesThatMove) {
  static int calls = 0;
  calls = 0;
  vdp_->line_fix_hook = [](void*, int, uint8_t*, uint8_t* plane_b, uint8_t*) {
    ++calls;
    plane_b[4] = 0;  // the hook's changes reach the in-between picture as well
  };
  fill_plane(kPlaneB, kRampEntry);
  frame();
  EXPECT_EQ(calls, 224);
  calls = 0;
  frame();  // nothing moved: rows are copied
  EXPECT_EQ(calls, 224);
  calls = 0;
  scroll_b(4);
  frame();
  EXPECT_EQ(calls, 448);
  EXPECT_EQ(codes(0, 0, 0, 6), (Codes{5, 6, 7, 8, 0, 2}));
  EXPECT_EQ(codes(1, 0, 0, 4), (Codes{7, 8, 0, 2}));  // column k shows re-rendered column k + 2
  EXPECT_EQ(codes(1, 0, 318, 2), (Codes{5, 6}));      // from the extra columns beyond the row
}

TEST_F(VdpInbetweenTest, LayerMaskAppliesToInbetweenPictures) {
  fill_plane(kPlaneB, kRampEntry);
  vdp_->layer_mask = 5;  // plane B hidden
  frame();
  scroll_b(4);
  frame();
  EXPECT_EQ(codes(1, 0, 0, 4), Codes(4, 0));
}

TEST_F(VdpInbetweenTest, H32AndTheLeftColumnBlank) {
  set_h40(false);
  fill_plane(kPlaneB, kRampEntry);
  vdp_->regs[0] = 0x20;  // first 8 columns show the background
  vdp_->regs[7] = 0x11;
  frame();
  scroll_b(4);
  frame();
  EXPECT_EQ(vdp_->output_width, 256);
  EXPECT_EQ(codes(1, 0, 0, 10), (Codes{17, 17, 17, 17, 17, 17, 17, 17, 7, 8}));
}

TEST_F(VdpInbetweenTest, SpriteMaskingSeesThePreviousLinesDotOverflow) {
  // Line 50: an X = 0 sprite comes first (no mask, the line above had no
  // sprites), then a visible sprite at 40, then 4-cell sprites that run the line
  // past its 320-pixel budget. From line 51 on the X = 0 sprite masks.
  sprite(0, 0, 50, 1, 1, kSpriteA, 1);
  sprite_raw_x(0, 0);
  sprite(1, 40, 50, 1, 1, kSpriteA, 2);
  for (int i = 2; i < 12; ++i) sprite(i, 200, 50, 4, 1, 0x0000, i + 1 < 12 ? i + 1 : 0);
  frame();
  scroll_b(4);  // plane B (transparent) moves: every line is rendered again
  frame();
  for (int picture = 0; picture < 2; ++picture) {
    SCOPED_TRACE(picture);
    EXPECT_EQ(codes(picture, 50, 39, 10), (Codes{0, 21, 21, 21, 21, 21, 21, 21, 21, 0}));
    EXPECT_EQ(codes(picture, 51, 39, 10), Codes(10, 0));
  }
}

}  // namespace

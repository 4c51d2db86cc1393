// Sprite motion found by matching snapshots of three frames: proximity,
// identical attributes assigned one to one, parts of an object following each
// other, sprites that skipped a frame, and the thresholds between them.
#include <gtest/gtest.h>

#include "console/vdp/vdp_inbetween.h"

namespace {

using inbetween::SpriteEntry;

// kLookA and kLookB share palette and size but differ in tile, so they can match only by
// proximity, never as identical attributes. kOtherPalette has kLookA's tile with other palette
// bits.
constexpr uint16_t kLookA = 0x2003;  // palette 1
constexpr uint16_t kLookB = 0x2004;  // palette 1, another tile
constexpr uint16_t kOtherPalette = 0x4003;
constexpr uint8_t kOneCell = 0x00;   // 8 x 8: half width 4
// The size byte is (width cells - 1) << 2 | (height cells - 1), so 0x05 is 2 x 2.
constexpr uint8_t kTwoCells = 0x05;  // 16 x 16: half width 8

SpriteEntry at(int x, int y, uint16_t attribute, uint8_t size = kOneCell) {
  SpriteEntry e;
  e.x = x;
  e.y = y;
  e.attribute = attribute;
  e.size = size;
  e.visible = 1;
  return e;
}

class SpriteMatchTest : public ::testing::Test {
 protected:
  // motion_ receives, per slot of now_, the displacement from last_ to now_. older_ is the frame
  // before last_.
  void match() { inbetween::match_sprites(now_, last_, older_, motion_); }
  void expect_motion(int slot, float dx, float dy) {
    SCOPED_TRACE(slot);
    EXPECT_TRUE(motion_.moving[slot]);
    EXPECT_EQ(motion_.dx[slot], dx);
    EXPECT_EQ(motion_.dy[slot], dy);
  }

  inbetween::SpriteSnapshot now_, last_, older_;
  inbetween::SpriteMotion motion_;
};

// Cost is |dx| + |dy|: 5 beats 6. The nearer entries are skipped because their palette or size
// differs from the sprite in now_.
TEST_F(SpriteMatchTest, NearestOfTheSameSizeAndPalette) {
  now_.slots[0] = at(100, 100, kLookA, kTwoCells);
  last_.slots[0] = at(95, 100, kLookB, kTwoCells);         // cost 5
  last_.slots[1] = at(103, 103, kLookB, kTwoCells);        // cost 6
  last_.slots[2] = at(99, 100, kOtherPalette, kTwoCells);  // nearer, other palette
  last_.slots[3] = at(100, 100, kLookB, kOneCell);         // nearer, other size
  match();
  expect_motion(0, 5, 0);
}

// A look-alike matches only while each axis stays strictly below half the width: 3,3 passes for 8
// x 8, but 4 or -4 on either axis fails.
TEST_F(SpriteMatchTest, ProximityReachesBelowHalfTheWidth) {
  struct Case {
    uint8_t size;
    int dx, dy;
    bool moving;
  };
  const Case cases[] = {{kOneCell, 3, 3, true},
                        {kOneCell, 4, 0, false},
                        {kOneCell, 0, -4, false},
                        {kTwoCells, 7, -7, true},
                        {kTwoCells, -8, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.size) << ": " << c.dx << "," << c.dy);
    now_ = last_ = {};
    now_.slots[0] = at(100 + c.dx, 100 + c.dy, kLookA, c.size);
    last_.slots[0] = at(100, 100, kLookB, c.size);  // other tile: only proximity can match
    match();
    EXPECT_EQ(motion_.moving[0] != 0, c.moving);
  }
}

// The look-alike is 3 away, so the identical sprite is kept up to 5 away: 96 gives 4 and 95 gives
// 5. At 94 (6 away) and at 80, the match falls back to the look-alike's motion of 3.
TEST_F(SpriteMatchTest, IdenticalAttributesWinUnlessMuchFartherThanTheNearest) {
  struct Case {
    int identical_x;
    float dx;
  };
  // The nearest look-alike is 3 away; the identical sprite is kept while within 3 + 2.
  const Case cases[] = {{96, 4}, {95, 5}, {94, 3}, {80, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identical_x);
    last_ = {};
    now_.slots[0] = at(100, 100, kLookA, kTwoCells);
    last_.slots[0] = at(97, 100, kLookB, kTwoCells);
    last_.slots[1] = at(c.identical_x, 100, kLookA, kTwoCells);
    match();
    expect_motion(0, c.dx, 0);
  }
}

// The limit applies per axis: 20,20 still matches although the sum is 40, while 21 on either axis
// does not.
TEST_F(SpriteMatchTest, IdenticalAttributesReachTwentyPixels) {
  struct Case {
    int dx, dy;
    bool moving;
  };
  const Case cases[] = {{20, 20, true}, {-20, 0, true}, {21, 0, false}, {0, -21, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    now_.slots[0] = at(100 + c.dx, 100 + c.dy, kLookA);
    last_.slots[0] = at(100, 100, kLookA);
    match();
    EXPECT_EQ(motion_.moving[0] != 0, c.moving);
    if (c.moving) expect_motion(0, float(c.dx), float(c.dy));
  }
}

// Cost is twice the distance plus 1 for a changed slot. Slot 0 costs 2 * 18 = 36 and slot 1 costs
// 9, so slot 1 takes the only earlier sprite and slot 0 is left unmatched.
TEST_F(SpriteMatchTest, EachEarlierSpriteIsGivenOnceCheapestFirst) {
  last_.slots[0] = at(100, 100, kLookA);
  now_.slots[0] = at(100, 118, kLookA);  // cost 36
  now_.slots[1] = at(104, 100, kLookA);  // cost 2 * 4 + 1 for the changed slot
  match();
  expect_motion(1, 4, 0);
  EXPECT_FALSE(motion_.moving[0]);  // too far from slot 1 to share its motion
}

// Both candidates are 4 away, but the changed slot adds 1 (9 against 8), so last slot 1 wins and
// dx is -4.
TEST_F(SpriteMatchTest, EqualDistancesPreferTheSameSlot) {
  last_.slots[0] = at(96, 100, kLookA);
  last_.slots[1] = at(104, 100, kLookA);
  now_.slots[1] = at(100, 100, kLookA);
  match();
  expect_motion(1, -4, 0);
}

// Slot 0 claims last slot 0 as an identical match. Slot 1 is a look-alike 2 away, so proximity
// still lets it use the same earlier sprite.
TEST_F(SpriteMatchTest, ProximityMatchMayShareAnEarlierSprite) {
  last_.slots[0] = at(100, 100, kLookA, kTwoCells);
  now_.slots[0] = at(101, 100, kLookA, kTwoCells);  // identical: takes it
  now_.slots[1] = at(103, 100, kLookB, kTwoCells);  // nearest is the same earlier sprite
  match();
  expect_motion(0, 1, 0);
  expect_motion(1, 3, 0);
}

// Slot 1 is 24 from the earlier sprite, too far to match it directly. It inherits slot 0's motion
// while each axis to slot 0 is below 17: 16 passes, 17 fails.
TEST_F(SpriteMatchTest, PartsFollowTheNearestMatchedPartBelowSeventeen) {
  struct Case {
    int x, y;
    bool follows;
  };
  const Case cases[] = {{116, 100, true}, {117, 100, false}, {108, 84, true}, {108, 83, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    now_ = last_ = {};
    last_.slots[0] = at(92, 100, kLookA);
    now_.slots[0] = at(100, 100, kLookA);  // moved 8
    now_.slots[1] = at(c.x, c.y, kLookB);
    now_.slots[2] = at(c.x, c.y, kOtherPalette);  // another object never follows
    match();
    EXPECT_EQ(motion_.moving[1] != 0, c.follows);
    if (c.follows) expect_motion(1, 8, 0);
    EXPECT_FALSE(motion_.moving[2]);
  }
}

// Two frames back, the sprite at 81,96 moved 19,4 in total, so half of that gives 9.5,2. Only
// identical attributes count, within 20 per axis (79 is 21 away). A look-alike 15 away last frame
// blocks this fallback, while one 21 away does not. The older sprite may sit in a different slot.
TEST_F(SpriteMatchTest, SpritesMissingLastFrameUseTheFrameBefore) {
  struct Case {
    const char* label;
    SpriteEntry last;
    SpriteEntry older;
    bool moving;
    float dx, dy;
  };
  SpriteEntry none;
  const Case cases[] = {
      {"half of two frames' motion", none, at(81, 96, kLookA), true, 9.5f, 2},
      {"look-alike nearby last frame", at(115, 100, kLookB), at(81, 96, kLookA), false, 0, 0},
      {"look-alike far away last frame", at(121, 100, kLookB), at(81, 96, kLookA), true, 9.5f, 2},
      {"older one not identical", none, at(81, 96, kLookB), false, 0, 0},
      {"older one too far", none, at(79, 100, kLookA), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    now_.slots[0] = at(100, 100, kLookA);
    last_.slots[0] = c.last;
    older_.slots[5] = c.older;
    match();
    EXPECT_EQ(motion_.moving[0] != 0, c.moving);
    if (c.moving) expect_motion(0, c.dx, c.dy);
  }
}

// A hidden sprite in now_ gets no motion, and a hidden one in last_ is no candidate. Slot 1
// therefore stays still although an identical sprite was 2 away.
TEST_F(SpriteMatchTest, HiddenSpritesTakeNoPart) {
  now_.slots[0] = at(100, 100, kLookA);
  now_.slots[0].visible = 0;
  now_.slots[1] = at(200, 100, kLookA);
  last_.slots[0] = at(98, 100, kLookA);
  last_.slots[1] = at(198, 100, kLookA);
  last_.slots[1].visible = 0;
  match();
  EXPECT_FALSE(motion_.moving[0]);
  EXPECT_FALSE(motion_.moving[1]);
}

}  // namespace

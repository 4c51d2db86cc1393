/*
 * Checks the tables from ym_tables() at spot values and in shape: the log-sine table falls while
 * the exponent table rises, detune gives an offset per key code and setting, envelope rates choose
 * a shift and an increment row, and vibrato offsets mirror and negate across the LFO steps.
 */
#include <gtest/gtest.h>

#include "console/sound/ym2612_tables.h"

TEST(Ym2612Tables, LogSineAndExponentSpotValues) {
  const YmTables& t = ym_tables();
  EXPECT_EQ(t.log_sine[0], 2137);
  EXPECT_EQ(t.log_sine[1], 1731);
  EXPECT_EQ(t.log_sine[2], 1543);
  EXPECT_EQ(t.log_sine[3], 1419);
  EXPECT_EQ(t.log_sine[255], 0);  // top of the quarter wave
  EXPECT_EQ(t.exponent[0], 0);
  EXPECT_EQ(t.exponent[166], 581);
  EXPECT_EQ(t.exponent[255], 1018);
  // Every adjacent pair is checked, so log-sine can only fall toward the peak of the quarter wave
  // and the exponent table can only grow.
  for (int i = 1; i < 256; ++i) {
    EXPECT_LE(t.log_sine[i], t.log_sine[i - 1]) << i;
    EXPECT_GE(t.exponent[i], t.exponent[i - 1]) << i;
  }
}

// At key code 31, detune 3 gives 22 and detune 7 gives -22, so the upper settings flip the sign;
// detune 0 stays zero.
TEST(Ym2612Tables, DetuneByKeyCode) {
  const YmTables& t = ym_tables();
  struct Case {
    int key_code, detune, value;
  } cases[] = {
      {0, 0, 0},   {0, 1, 0},   {0, 3, 2},    {4, 1, 1},   {8, 1, 1},   {31, 1, 8}, {28, 1, 8},
      {31, 2, 16}, {31, 3, 22}, {31, 7, -22}, {20, 3, 11}, {20, 6, -8}, {12, 2, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.detune[c.key_code][c.detune], c.value) << c.key_code << "/" << c.detune;
  }
}

// The shift drops as the rate rises and is 0 from rate 47 in these cases; env_row picks an
// eight-entry increment pattern whose steps reach 8 at rate 63.
TEST(Ym2612Tables, EnvelopeRatesPickShiftAndRow) {
  const YmTables& t = ym_tables();
  struct Case {
    int rate, shift, first_increments[8];
  } cases[] = {
      {0, 11, {0, 0, 0, 0, 0, 0, 0, 0}}, {4, 10, {0, 1, 0, 1, 0, 1, 0, 1}}, {7, 10, {0, 1, 1, 1, 0, 1, 1, 1}},
      {42, 1, {0, 1, 1, 1, 0, 1, 1, 1}}, {47, 0, {0, 1, 1, 1, 1, 1, 1, 1}}, {48, 0, {1, 1, 1, 1, 1, 1, 1, 1}},
      {59, 0, {4, 8, 8, 8, 4, 8, 8, 8}}, {63, 0, {8, 8, 8, 8, 8, 8, 8, 8}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.env_shift[c.rate], c.shift) << c.rate;
    for (int i = 0; i < 8; ++i)
      EXPECT_EQ(t.env_increment[t.env_row[c.rate]][i], c.first_increments[i]) << c.rate;
  }
}

// Indexed by fnum bits 4-10, depth and LFO step: steps 7 and 8 hold the peak, step 15 is zero and
// step 23 is the negated peak.
TEST(Ym2612Tables, VibratoMirrorsAndNegates) {
  const YmTables& t = ym_tables();
  // All of bits 4-10 at the deepest setting: 1 + 3 + 6 + 12 + 24 + 48 + 96.
  EXPECT_EQ(t.vibrato[0x7F][7][7], 190);
  EXPECT_EQ(t.vibrato[0x7F][7][8], 190);
  EXPECT_EQ(t.vibrato[0x7F][7][15], 0);
  EXPECT_EQ(t.vibrato[0x7F][7][23], -190);
  // Bit 10 alone is four times bit 8's row.
  EXPECT_EQ(t.vibrato[0x40][4][7], 16);
  EXPECT_EQ(t.vibrato[0x40][4][20], -8);
  // Bit 4 only moves at depth 7.
  EXPECT_EQ(t.vibrato[0x01][6][7], 0);
  EXPECT_EQ(t.vibrato[0x01][7][5], 1);
  // Depth 0 gives no offset for any of the 128 bit patterns.
  for (int f = 0; f < 128; ++f) EXPECT_EQ(t.vibrato[f][0][7], 0);
}

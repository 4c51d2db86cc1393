/*
 * Builds every lookup table once, into kYmTables, when the program starts. The log-sine and
 * exponent tables are computed with floating-point math. The note, LFO and AM tables are copied
 * from the constant arrays. The detune table and the per-rate envelope shift and row are derived
 * by rules from those arrays. The vibrato table sums per-bit contributions for each
 * frequency-number pattern, depth and step, then mirrors each sum into a 32-step cycle.
 */
#include "console/sound/ym2612_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr uint8_t kEnvIncrementRows[19][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2},
    {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 4, 2, 2, 2, 4}, {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4},
    {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 8, 4, 4, 4, 8}, {4, 8, 4, 8, 4, 8, 4, 8},
    {4, 8, 8, 8, 4, 8, 8, 8}, {8, 8, 8, 8, 8, 8, 8, 8}, {16, 16, 16, 16, 16, 16, 16, 16},
    {0, 0, 0, 0, 0, 0, 0, 0},
};
// The all-zero row, used for rates 0 and 1 so they never change the attenuation.
constexpr int kZeroRow = 18;
constexpr int kFastestRow = 16;

// Indexed by fnum bits 7-10, as ym_update_increments reads it.
constexpr uint8_t kNote[16] = {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3};
constexpr uint8_t kDetuneBase[8] = {16, 17, 19, 20, 22, 24, 27, 29};
constexpr uint8_t kLfoPeriod[8] = {108, 77, 71, 67, 62, 44, 8, 5};
constexpr uint8_t kAmShift[4] = {8, 3, 1, 0};

// Vibrato contribution of frequency-number bit 8 at each depth for steps 0-7;
// bits 9 and 10 contribute twice and four times as much. Bits 4-7 have
// their own shorter lists.
constexpr uint8_t kVibratoBit8[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},   {0, 0, 0, 0, 1, 1, 1, 1},      {0, 0, 0, 1, 1, 1, 1, 2},
    {0, 0, 1, 1, 2, 2, 2, 3},   {0, 0, 1, 2, 2, 2, 3, 4},      {0, 0, 2, 3, 4, 4, 5, 6},
    {0, 0, 4, 6, 8, 8, 10, 12}, {0, 0, 8, 12, 16, 16, 20, 24},
};
constexpr uint8_t kRowA[8] = {0, 0, 0, 0, 1, 1, 1, 1};
constexpr uint8_t kRowB[8] = {0, 0, 1, 1, 2, 2, 2, 3};
constexpr uint8_t kRowC[8] = {0, 0, 2, 3, 4, 4, 5, 6};
constexpr uint8_t kRowD[8] = {0, 0, 4, 6, 8, 8, 10, 12};

// Row of frequency-number bit `bit` (4-10) at `depth`, or nullptr when zero.
int vibrato_base(int bit, int depth, int step) {
  const uint8_t* row = nullptr;
  int scale = 1;
  switch (bit) {
    case 4:
      row = depth == 7 ? kRowA : nullptr;
      break;
    case 5:
      row = depth == 6 ? kRowA : depth == 7 ? kRowB : nullptr;
      break;
    case 6:
      row = depth == 5 ? kRowA : depth == 6 ? kRowB : depth == 7 ? kRowC : nullptr;
      break;
    case 7:
      row = (depth == 3 || depth == 4) ? kRowA
            : depth == 5               ? kRowB
            : depth == 6               ? kRowC
            : depth == 7               ? kRowD
                                       : nullptr;
      break;
    case 8:
      row = kVibratoBit8[depth];
      break;
    case 9:
      row = kVibratoBit8[depth];
      scale = 2;
      break;
    case 10:
      row = kVibratoBit8[depth];
      scale = 4;
      break;
    default:
      break;
  }
  // Bits with no row at this depth add nothing; bit 4, for example, counts only at depth 7.
  return row ? row[step] * scale : 0;
}

YmTables build_tables() {
  YmTables t;
  std::memset(&t, 0, sizeof(t));
  for (int i = 0; i < 256; ++i) {
    // Samples the centre of each of 256 steps across a quarter wave, from angle pi/1024 up to 511
    // * pi / 1024.
    double s = std::sin((2.0 * i + 1.0) * std::numbers::pi / 1024.0);
    // Stores -log2 of the sine in units of 1/256, so values near the peak round to 0.
    t.log_sine[i] = static_cast<uint16_t>(std::nearbyint(-std::log2(s) * 256.0));
    // Stores (2^(i/256) - 1) * 1024; i = 0 gives 0 and i = 128 gives 424.
    t.exponent[i] = static_cast<uint16_t>(std::nearbyint((std::exp2(i / 256.0) - 1.0) * 1024.0));
  }
  std::memcpy(t.note, kNote, sizeof(kNote));
  for (int k = 0; k < 32; ++k) {
    // Key codes above 28 reuse key code 28's values.
    int kc = std::min(k, 28);
    for (int magnitude = 1; magnitude <= 3; ++magnitude) {
      static constexpr int kExtra[4] = {0, 0, 2, 3};
      int s = (kc >> 2) + 9 + kExtra[magnitude];
      // For example, key code 0 at magnitude 3 gives s = 12, entry 0, which is 16 >> 3 = 2; at
      // magnitude 1, s = 9 gives 22 >> 5 = 0.
      int value = kDetuneBase[(s & 1) * 4 + (kc & 3)] >> (9 - (s >> 1));
      t.detune[k][magnitude] = static_cast<int8_t>(value);
      // Entries 5-7 are the negatives of entries 1-3, and entries 0 and 4 stay 0 from the memset.
      t.detune[k][magnitude + 4] = static_cast<int8_t>(-value);
    }
  }
  for (int rate = 0; rate < 64; ++rate) {
    // Rate 20, for example, gives shift 6, a step every 64th counter value; rates 48 and above
    // step on every counter value.
    t.env_shift[rate] = static_cast<uint8_t>(rate < 48 ? 11 - rate / 4 : 0);
    int row;
    // Rate 21, for example, uses row 1, rate 50 uses row 6, and rates 60-63 use the fastest row.
    if (rate < 2)
      row = kZeroRow;
    else if (rate < 6)
      row = 0;
    else if (rate < 8)
      row = 2;
    else if (rate < 48)
      row = rate & 3;
    else if (rate < 60)
      row = 4 + (rate - 48);
    else
      row = kFastestRow;
    t.env_row[rate] = static_cast<uint8_t>(row);
  }
  std::memcpy(t.env_increment, kEnvIncrementRows, sizeof(kEnvIncrementRows));
  std::memcpy(t.lfo_period, kLfoPeriod, sizeof(kLfoPeriod));
  std::memcpy(t.am_shift, kAmShift, sizeof(kAmShift));
  for (int f = 0; f < 128; ++f) {
    for (int depth = 0; depth < 8; ++depth) {
      for (int step = 0; step < 8; ++step) {
        int sum = 0;
        for (int bit = 4; bit <= 10; ++bit) {
          // Bit b - 4 of f is fnum bit b, since the vibrato lookup indexes the table with (fnum >>
          // 4) & 0x7F.
          if (f & (1 << (bit - 4))) sum += vibrato_base(bit, depth, step);
        }
        // Steps 0-7 rise, 8-15 mirror them, and 16-31 repeat that shape negated. Step 3's sum, for
        // example, also lands at step 12, and its negative at steps 19 and 28.
        auto* row = t.vibrato[f][depth];
        row[step] = static_cast<int16_t>(sum);
        row[15 - step] = static_cast<int16_t>(sum);
        row[16 + step] = static_cast<int16_t>(-sum);
        row[31 - step] = static_cast<int16_t>(-sum);
      }
    }
  }
  return t;
}

}  // namespace

const YmTables kYmTables = build_tables();

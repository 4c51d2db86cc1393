// Channel output checked sample by sample against values worked out by hand
// from the log-sine and exponent tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/sound/ym2612.h"
#include "console/sound/ym2612_channel.h"

namespace {

struct Voice {
  int algorithm = 7;
  int feedback = 0;
  int fnum = 1083;
  int block = 4;
  int multiple[4] = {1, 0, 0, 0};  // register-slot order: op1, op3, op2, op4
  int total_level[4] = {0, 127, 127, 127};
  int detune = 0;
  uint8_t pan = 0xC0;
};

// Programs `channel` (0-5) with instant attack, no decay, and keys all four
// operators on.
void play(Ym2612& ym, int channel, const Voice& v) {
  int part = channel >= 3 ? 0x100 : 0;
  int c = channel % 3;
  for (int slot = 0; slot < 4; ++slot) {
    int r = part + c + 4 * slot;
    ym.write_register(r + 0x30, static_cast<uint8_t>(v.detune << 4 | v.multiple[slot]));
    ym.write_register(r + 0x40, static_cast<uint8_t>(v.total_level[slot]));
    ym.write_register(r + 0x50, 0xDF);  // rate scaling 3, attack 31
    ym.write_register(r + 0x60, 0);
    ym.write_register(r + 0x70, 0);
    ym.write_register(r + 0x80, 0x0F);
  }
  ym.write_register(part + 0xB0 + c, static_cast<uint8_t>(v.feedback << 3 | v.algorithm));
  ym.write_register(part + 0xB4 + c, v.pan);
  ym.write_register(part + 0xA4 + c, static_cast<uint8_t>(v.block << 3 | v.fnum >> 8));
  ym.write_register(part + 0xA0 + c, static_cast<uint8_t>(v.fnum & 0xFF));
  ym.write_register(0x28, static_cast<uint8_t>(0xF0 | (channel >= 3 ? 4 : 0) | c));
}

std::vector<int32_t> render(Ym2612& ym, int samples) {
  std::vector<int32_t> out(2 * samples);
  ym.render(samples, out.data());
  return out;
}

std::vector<int32_t> left_of(const std::vector<int32_t>& stereo) {
  std::vector<int32_t> left;
  for (size_t i = 0; i < stereo.size(); i += 2) left.push_back(stereo[i]);
  return left;
}

// Frequency from rising zero crossings, interpolated between samples.
double measure_frequency(const std::vector<int32_t>& s, double rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      double t = (i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * rate / (last - first);
}

constexpr double kSampleRate = 53693175.0 / 1008.0;

}  // namespace

TEST(Ym2612Output, OperatorFollowsTheTables) {
  struct Case {
    uint32_t phase;
    int modulation, attenuation, expected;
  } cases[] = {
      {0, 0, 0, 25},             // log-sine 2137, exponent[166] = 581
      {255 << 10, 0, 0, 8168},   // peak: (1018 | 0x400) * 4
      {256 << 10, 0, 0, 8168},   // second quarter mirrors the first
      {512 << 10, 0, 0, -25},    // second half is negative
      {0, 255, 0, 8168},         // modulation moves the index
      {0, -1, 0, -25},           // and may wrap it below zero
      {255 << 10, 0, 256, 510},  // 4 * 256 = four octaves down
      {255 << 10, 0, 831, 1},    // just inside the cut-off
      {0, 0, 400, 0},            // 2137 + 1600 is past the cut-off
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ym_operator_output(c.phase, c.modulation, c.attenuation), c.expected)
        << c.phase << " " << c.modulation << " " << c.attenuation;
  }
}

TEST(Ym2612Output, SingleCarrierAndFeedback) {
  struct Case {
    int feedback;
    std::vector<int32_t> expected;
  } cases[] = {
      {0, {0, 416, 800, 1248, 1664, 2080, 2464, 2912, 3264, 3680, 4032, 4416}},
      {7, {0, 576, 4320, -5792, -6432, -2560, -2272, 1344, -2112, -800, -8128, 320}},
  };
  for (const Case& c : cases) {
    Ym2612 ym;
    ym.ladder_effect = 0;
    Voice v;
    v.feedback = c.feedback;
    play(ym, 0, v);
    auto out = render(ym, 12);
    EXPECT_EQ(left_of(out), c.expected) << "feedback " << c.feedback;
    for (size_t i = 0; i < out.size(); i += 2) EXPECT_EQ(out[i], out[i + 1]);
  }
}

TEST(Ym2612Output, EachAlgorithmConnectsItsOperators) {
  const std::vector<int32_t> expected[8] = {
      {160, -7584, 1696, 4384, -7616, 3552, 4480, -6976, -6656, -3104, -7936, 5600},
      {160, 7456, 8096, -7040, 1024, -2688, 7168, -7456, 6656, 7616, 7072, -192},
      {448, 3328, 896, 608, 8160, -1696, -7232, 8096, -4928, 4128, 6464, -7936},
      {160, 6752, -1184, 8160, -5664, -7104, 2816, -7872, 7712, 5664, -608, -6848},
      {384, 8160, 3552, -8192, -7968, -1632, 5440, 2112, 1760, -64, -6400, -8192},
      {544, 8160, 6080, -7808, 992, -2176, 6592, -5856, -7456, -5792, -8192, -8192},
      {256, 6240, 3296, 608, 3392, 5600, 8160, 4288, 4736, 6048, 4832, 4128},
      {32, 2240, 4640, 7296, 8160, 8160, 8160, 8160, 8160, 8160, 8160, 8160},
  };
  for (int algorithm = 0; algorithm < 8; ++algorithm) {
    Ym2612 ym;
    ym.ladder_effect = 0;
    Voice v{.algorithm = algorithm,
            .feedback = 5,
            .fnum = 0x300,
            .block = 5,
            .multiple = {1, 3, 2, 1},
            .total_level = {8, 16, 4, 0}};
    play(ym, 4, v);  // a part II channel
    EXPECT_EQ(left_of(render(ym, 12)), expected[algorithm]) << "algorithm " << algorithm;
  }
}

TEST(Ym2612Output, DacReplacesChannelSixAndLadderOffsets) {
  struct Case {
    uint8_t dac, pan, ladder;
    int32_t left, right;
  } cases[] = {
      {0x80, 0xC0, 1, 6 * 128, 6 * 128},  // DAC 0 and five silent channels
      {0x80, 0xC0, 0, 0, 0},
      {0xFF, 0xC0, 0, 8128, 8128},                          // (0xFF - 128) << 6
      {0x00, 0x80, 0, -8192, 0},                            // left only
      {0x7F, 0x80, 1, -64 - 96 + 5 * 128, -128 + 5 * 128},  // negative output, right disabled
      {0x81, 0x40, 1, 128 + 5 * 128, 64 + 128 + 5 * 128},   // positive output, left disabled
  };
  for (const Case& c : cases) {
    Ym2612 ym;
    ym.ladder_effect = c.ladder;
    ym.write_register(0x1B6, c.pan);
    ym.write_register(0x2B, 0x80);
    ym.write_register(0x2A, c.dac);
    auto out = render(ym, 1);
    EXPECT_EQ(out[0], c.left) << int(c.dac);
    EXPECT_EQ(out[1], c.right) << int(c.dac);
  }
}

TEST(Ym2612Output, AmWithLfoOffIs126UnitsQuieter) {
  Ym2612 ym;
  ym.ladder_effect = 0;
  Voice v;
  play(ym, 0, v);
  ym.write_register(0x60, 0x80);  // op1 AM on
  ym.write_register(0xB4, 0xC0 | 3 << 4);
  EXPECT_EQ(left_of(render(ym, 6)), (std::vector<int32_t>{0, 96, 192, 320, 416, 512}));
}

TEST(Ym2612Output, FmToneHasTheProgrammedPitch) {
  // 440 Hz = inc * rate / 2^20, inc = fnum << (block - 1) with multiple 1:
  // fnum 1083, block 4 gives 8664, i.e. 440.13 Hz. Multiple 2 one block down
  // is the same pitch.
  struct Case {
    int fnum, block, multiple;
  } cases[] = {{1083, 4, 1}, {1083, 3, 2}};
  for (const Case& c : cases) {
    Ym2612 ym;
    Voice v;
    v.fnum = c.fnum;
    v.block = c.block;
    v.multiple[0] = c.multiple;
    play(ym, 1, v);
    auto left = left_of(render(ym, int(kSampleRate * 3)));
    // The ladder offsets shift the wave; centre it before counting crossings.
    for (int32_t& s : left) s -= 5 * 128;
    EXPECT_NEAR(measure_frequency(left, kSampleRate), 440.0, 1.0);
  }
}

TEST(Ym2612Output, ChannelPeaksFeedTheMeters) {
  Ym2612 ym;
  Voice v;
  play(ym, 2, v);
  render(ym, 200);
  int32_t peaks[6];
  ym.take_channel_peaks(peaks);
  EXPECT_GT(peaks[2], 8000);
  EXPECT_EQ(peaks[0], 0);
  ym.take_channel_peaks(peaks);
  EXPECT_EQ(peaks[2], 0);
}

TEST(Ym2612Output, VibratoSwingsThePhaseStepAroundTheNote) {
  // fnum 1083 has bits 4, 5 and 10 set: at depth 7 the deepest offset is
  // 1 + 3 + 4 * 24 = 100 on the doubled frequency number, so the step swings
  // between (2166 - 100) << 2 and (2166 + 100) << 2 around 8664.
  Ym2612 ym;
  Voice v;
  play(ym, 0, v);
  ym.write_register(0xB4, 0xC7);
  ym.write_register(0x22, 0x0F);  // LFO rate 7: a step every 5 samples
  const YmOperator& op = ym.state().channels[0].ops[0];
  int32_t out[2];
  ym.render(1, out);
  int64_t total = 0;
  uint32_t lowest = ~0u, highest = 0;
  const int cycle = 128 * 5;
  for (int i = 0; i < cycle; ++i) {
    uint32_t before = op.phase;
    ym.render(1, out);
    uint32_t step = (op.phase - before) & 0xFFFFF;
    lowest = std::min(lowest, step);
    highest = std::max(highest, step);
    total += step;
  }
  EXPECT_EQ(lowest, 2066u << 2);
  EXPECT_EQ(highest, 2266u << 2);
  EXPECT_EQ(total, int64_t{8664} * cycle);
}

// PSG writes, tone and noise timing, the box filter and the saved record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "console/sound/psg.h"

namespace {

constexpr double kMaster = 53693175.0;
constexpr double kClock = kMaster / 15.0;
constexpr double kRate = kMaster / 1008.0;

void write_all(Psg& psg, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) psg.write(b);
}

std::vector<int32_t> render(Psg& psg, int samples, double clock = kClock, double rate = kRate) {
  std::vector<int32_t> out(samples);
  psg.render(samples, clock, rate, out.data());
  return out;
}

// One PSG tick per output sample makes tick counts visible sample by sample.
std::vector<int32_t> render_ticks(Psg& psg, int ticks) { return render(psg, ticks, 16.0, 1.0); }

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
  return crossings < 2 ? 0 : (crossings - 1) * rate / (last - first);
}

}  // namespace

TEST(PsgRender, VolumeTableIsTwoDecibelSteps) {
  const int32_t expected[16] = {2600, 2065, 1640, 1303, 1035, 822, 653, 519,
                                412,  327,  260,  207,  164,  130, 104, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Psg::volume_table()[i], expected[i]) << i;
}

TEST(PsgRender, WritesLatchAndData) {
  Psg psg;
  write_all(psg, {0x80, 0x01});  // tone 0: low bits 0, high bits 1
  EXPECT_EQ(psg.state().periods[0], 16);
  write_all(psg, {0xAF, 0x3F});  // tone 1: all ten bits
  EXPECT_EQ(psg.state().periods[1], 0x3FF);
  write_all(psg, {0xC5});  // tone 2 low bits only
  EXPECT_EQ(psg.state().periods[2], 5);
  write_all(psg, {0x3A});  // data byte for the latched tone 2
  EXPECT_EQ(psg.state().periods[2], 0x3A5);
  write_all(psg, {0xB7, 0x02});  // attenuation from a data byte, low 4 bits
  EXPECT_EQ(psg.state().attenuations[1], 2);
  EXPECT_EQ(psg.state().latched, 3);
  psg.state().lfsr = 0x1234;
  write_all(psg, {0xE7});
  EXPECT_EQ(psg.state().noise_control, 7);
  EXPECT_EQ(psg.state().lfsr, 0x8000);
  psg.state().lfsr = 0x1234;
  write_all(psg, {0x04});  // a data byte to the noise register resets too
  EXPECT_EQ(psg.state().noise_control, 4);
  EXPECT_EQ(psg.state().lfsr, 0x8000);
}

TEST(PsgRender, SilentAfterResetAndFullAttenuation) {
  Psg psg;
  for (int32_t s : render(psg, 100)) EXPECT_EQ(s, 0);
  write_all(psg, {0x80, 0x01, 0x90, 0xA0, 0x02, 0xB0, 0xC0, 0x03, 0xD0, 0xE4, 0xF0});
  int loud = 0;
  for (int32_t s : render(psg, 100)) loud = std::max(loud, std::abs(s));
  EXPECT_GT(loud, 5000);
  write_all(psg, {0x9F, 0xBF, 0xDF, 0xFF});
  for (int32_t s : render(psg, 100)) EXPECT_EQ(s, 0);
}

TEST(PsgRender, TonePeriodsInTicks) {
  struct Case {
    std::initializer_list<uint8_t> writes;
    int period;
  } cases[] = {
      {{0x80, 0x01, 0x90}, 16}, {{0x85, 0x00, 0x90}, 5}, {{0x80, 0x00, 0x90}, 1024},  // 0 acts as 1024
  };
  for (const Case& c : cases) {
    Psg psg;
    write_all(psg, c.writes);
    auto out = render_ticks(psg, 3 * c.period + 2);
    // The first tick flips at once (counters start at 0), then every period.
    EXPECT_EQ(out[0], 2600);
    for (int i = 1; i <= c.period; ++i) ASSERT_EQ(out[i], -2600) << c.period << " @" << i;
    for (int i = c.period + 1; i <= 2 * c.period; ++i) ASSERT_EQ(out[i], 2600) << c.period << " @" << i;
    EXPECT_EQ(out[2 * c.period + 1], -2600);
  }
}

TEST(PsgRender, BoxFilterAveragesInsideEachSample) {
  // 4.2 ticks per sample: samples that contain a flip take the time-weighted
  // mean, e.g. 1 tick at +1 and 3.2 at -1 gives 2600 * -2.2 / 4.2 = -1362.
  Psg psg;
  write_all(psg, {0x80, 0x01, 0x90});
  const std::vector<int32_t> expected = {-1362, -2600, -2600, -2600, 2352, 2600, 2600, 1857,
                                         -2600, -2600, -2600, -867,  2600, 2600, 2600, -124};
  EXPECT_EQ(render(psg, 16), expected);
  EXPECT_NEAR(psg.state().tick_phase, std::fmod(16 * 4.2, 1.0), 1e-9);
}

TEST(PsgRender, NoiseShiftsEvery32TicksAtRateZero) {
  Psg psg;
  write_all(psg, {0xE4});
  std::vector<int> shifts;
  uint16_t previous = psg.state().lfsr;
  for (int tick = 1; tick <= 200; ++tick) {
    render_ticks(psg, 1);
    if (psg.state().lfsr != previous) shifts.push_back(tick);
    previous = psg.state().lfsr;
  }
  // The flip-flop first goes low at tick 1 and high (shifting) 16 ticks later.
  EXPECT_EQ(shifts, (std::vector<int>{17, 49, 81, 113, 145, 177}));
}

TEST(PsgRender, NoiseShiftSequences) {
  struct Case {
    uint8_t control;
    std::vector<uint16_t> lfsr;  // after shifts 1, 12, 13, 16
  } cases[] = {
      {0xE4, {0x4000, 0x0008, 0x8004, 0x9000}},  // white: bits 0 and 3
      {0xE0, {0x4000, 0x0008, 0x0004, 0x8000}},  // periodic: bit 0 only
  };
  for (const Case& c : cases) {
    Psg psg;
    write_all(psg, {c.control});
    std::vector<uint16_t> seen;
    for (int shift = 1; shift <= 16; ++shift) {
      render_ticks(psg, shift == 1 ? 17 : 32);
      if (shift == 1 || shift == 12 || shift == 13 || shift == 16) seen.push_back(psg.state().lfsr);
    }
    EXPECT_EQ(seen, c.lfsr) << int(c.control);
  }
}

TEST(PsgRender, NoiseClockedByToneTwo) {
  Psg psg;
  write_all(psg, {0xC1, 0x00, 0xE7, 0xF0});  // tone 2 period 1; white noise on tone 2
  std::vector<int> shifts;
  uint16_t previous = psg.state().lfsr;
  for (int tick = 1; tick <= 12; ++tick) {
    render_ticks(psg, 1);
    if (psg.state().lfsr != previous) shifts.push_back(tick);
    previous = psg.state().lfsr;
  }
  EXPECT_EQ(shifts, (std::vector<int>{2, 4, 6, 8, 10, 12}));  // rising edges only
}

TEST(PsgRender, ToneHasTheProgrammedPitch) {
  // clock / (32 * period): period 254 is 440.38 Hz.
  Psg psg;
  write_all(psg, {0x8E, 0x0F, 0x90});
  auto out = render(psg, int(kRate * 3));
  double expected = kClock / (32.0 * 254);
  EXPECT_NEAR(measure_frequency(out, kRate), expected, 1.0);
  EXPECT_NEAR(measure_frequency(out, kRate), 440.0, 1.0);
}

TEST(PsgRender, RecordRoundTripAndRestoredGarbage) {
  Psg a;
  write_all(a, {0x8E, 0x0F, 0x92, 0xE5, 0xF3, 0xC7, 0x11, 0xD4});
  render(a, 77);
  std::vector<uint8_t> record(Psg::kRecordBytes);
  a.save_record(record.data());
  EXPECT_EQ(record[0] | record[1] << 8, 0xFE);  // tone 0 period
  EXPECT_EQ(record[6], 2);                      // tone 0 attenuation
  EXPECT_EQ(record[10], 5);                     // noise control
  double phase;
  std::memcpy(&phase, &record[46], sizeof(phase));
  EXPECT_EQ(phase, a.state().tick_phase);
  Psg b;
  b.load_record(record.data());
  EXPECT_EQ(render(a, 300), render(b, 300));

  // Values a hand-edited save could carry: huge counters, NaN phase, odd
  // outputs and out-of-range bytes.
  std::memset(record.data(), 0xFF, record.size());
  int32_t most_negative = std::numeric_limits<int32_t>::min();
  std::memcpy(&record[12], &most_negative, 4);
  double nan = std::numeric_limits<double>::quiet_NaN();
  std::memcpy(&record[46], &nan, sizeof(nan));
  Psg c;
  c.load_record(record.data());
  EXPECT_EQ(c.state().periods[0], 0x3FF);
  EXPECT_EQ(c.state().latched, 7);
  EXPECT_EQ(c.state().tick_phase, 0.0);
  render(c, 300);
  // Nonsense rates render silence instead of dividing by zero.
  for (int32_t s : render(c, 10, kClock, 0.0)) EXPECT_EQ(s, 0);
}

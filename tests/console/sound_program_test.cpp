// The console's whole sound path, proved by our own programs: a 68000 program
// uploads a Z80 driver (tests/console/fixtures/z80) or writes the chips
// itself, the machine runs for seconds, and the pitch and level of
// `audio_out` are measured against what the chips' tables give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/megadrive.h"

namespace {

constexpr double kMaster = MegaDrive::kMasterNtsc;
constexpr double kSampleRate = kMaster / MegaDrive::kAudioDivider;

// Mailbox and counters of sound_upload.s and the Z80 programs' driver.inc.
constexpr uint32_t kPasses = 0x0400;
constexpr uint32_t kResetCommand = 0x0410;
constexpr uint32_t kBusCommand = 0x0412;
constexpr uint16_t kCommandLow = 0x8000;
constexpr uint16_t kCommandHigh = 0x8100;
constexpr uint16_t kZ80Loops = 0x1F00;
constexpr uint16_t kZ80Interrupts = 0x1F02;
constexpr uint16_t kZ80Results = 0x1F10;

// Expected tones, from the chips' tables and the programs' register values.
// FM: one operator at attenuation 0 peaks at (exponent[255] | 0x400) * 4 =
// 8168; the mix keeps 9 bits (value & ~0x1F), so +8160 and -8192.
constexpr int32_t kFmPeak = ((1018 | 0x400) * 4) & ~0x1F;
constexpr int32_t kFmTrough = -((1018 | 0x400) * 4) & ~0x1F;
const double kFmHz = kSampleRate * 1083 * 8 / double(1 << 20);  // block 4, fnum 1083
// PSG: tone flips every `period` ticks of master / 15 / 16.
double psg_hz(int period) { return kMaster / 15 / 16 / (2.0 * period); }
constexpr int32_t kPsgVolume[] = {2600, 2065, 1640, 1303};
// DAC: (byte - 128) << 6 for 0xC0 and 0x40, one period every 26 * 200 + 34 Z80 cycles.
constexpr int32_t kDacHigh = (0xC0 - 128) << 6;
constexpr int32_t kDacLow = (0x40 - 128) << 6;
const double kDacHz = kMaster / 15 / (26 * 200 + 34);

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
std::vector<uint8_t> z80_fixture(const std::string& name) {
  return read_file(std::string(QC_FIXTURE_DIR) + "/" + name + ".z80");
}

struct Tone {
  double hz = 0;
  int32_t min = 0;
  int32_t max = 0;
  double rms = 0;
};

// Pitch from the rising crossings of the midline, each placed between two
// samples by linear interpolation; level from the extremes and the RMS.
Tone measure(const std::vector<int32_t>& samples) {
  Tone tone;
  if (samples.size() < 2) return tone;
  tone.min = *std::min_element(samples.begin(), samples.end());
  tone.max = *std::max_element(samples.begin(), samples.end());
  const double mid = (double(tone.min) + tone.max) / 2;
  double first = -1, last = -1, sum_squares = 0;
  int crossings = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    const double a = samples[i - 1], b = samples[i];
    if (a < mid && b >= mid) {
      const double at = double(i - 1) + (mid - a) / (b - a);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  for (const int32_t s : samples) sum_squares += (s - mid) * (s - mid);
  tone.rms = std::sqrt(sum_squares / double(samples.size()));
  if (crossings > 1) tone.hz = (crossings - 1) * kSampleRate / (last - first);
  return tone;
}

class SoundProgram {
 public:
  // A 68000 program from tests/console/fixtures; `z80_image`, if given, goes
  // into the cartridge where sound_upload.s copies it from.
  explicit SoundProgram(const std::string& name, const std::vector<uint8_t>& z80_image = {})
      : md(std::make_unique<MegaDrive>()) {
    std::vector<uint8_t> rom = read_file(std::string(QC_FIXTURE_DIR) + "/" + name + ".bin");
    EXPECT_FALSE(rom.empty()) << "fixture " << name << " missing";
    if (!z80_image.empty()) {
      EXPECT_EQ(rom.size(), 0x8000u) << "the upload program ends where its Z80 image starts";
      rom.resize(0x7FFE);
      rom.push_back(uint8_t(z80_image.size() >> 8));
      rom.push_back(uint8_t(z80_image.size()));
      rom.insert(rom.end(), z80_image.begin(), z80_image.end());
    }
    EXPECT_TRUE(md->load_rom(rom));
    md->reset();
    md->ym.ladder_effect = 0;
  }

  // Both lines released before the first frame: the program uploads and
  // starts the driver at once.
  void start_z80() {
    command(kResetCommand, kCommandHigh);
    command(kBusCommand, kCommandLow);
  }
  void command(uint32_t mailbox, uint16_t value) {
    md->ram[mailbox] = uint8_t(value >> 8);
    md->ram[mailbox + 1] = uint8_t(value);
  }
  uint16_t z80_word(uint16_t address) const {
    return uint16_t(md->z80_ram[address] | md->z80_ram[address + 1] << 8);
  }
  uint32_t passes() const {
    return uint32_t(md->ram[kPasses]) << 24 | uint32_t(md->ram[kPasses + 1]) << 16 |
           uint32_t(md->ram[kPasses + 2]) << 8 | md->ram[kPasses + 3];
  }

  // Runs `n` frames; keeps the left channel and checks that the right one,
  // fed by the same centred channels, is identical.
  std::vector<int32_t> frames(int n) {
    std::vector<int32_t> left;
    for (int f = 0; f < n; ++f) {
      md->run_frame();
      for (int i = 0; i < md->audio_frames; ++i) {
        left.push_back(md->audio_out[2 * size_t(i)]);
        right_differs_ |= md->audio_out[2 * size_t(i) + 1] != left.back();
      }
    }
    return left;
  }
  bool right_differs() const { return right_differs_; }

  std::unique_ptr<MegaDrive> md;

 private:
  bool right_differs_ = false;
};

// ---- Sound drivers on the Z80 ----

TEST(SoundFromZ80Driver, TonesHaveThePitchAndLevelOfTheChipsTables) {
  constexpr size_t kPartByte = 0x0100;  // `part` in fm_tone.s
  struct Case {
    const char* driver;
    int fm_part;  // YM2612 ports fm_tone.s programs its channel through
    double hz;
    int32_t max, min;
    double rms;  // of the centred wave
  };
  const Case cases[] = {
      {"fm_tone", 0, kFmHz, kFmPeak, kFmTrough, 8168 / std::sqrt(2.0)},
      {"fm_tone", 2, kFmHz, kFmPeak, kFmTrough, 8168 / std::sqrt(2.0)},
      {"psg_tone", 0, psg_hz(254), kPsgVolume[0], -kPsgVolume[0], kPsgVolume[0]},
      {"dac_square", 0, kDacHz, kDacHigh, kDacLow, kDacHigh},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.driver << " part " << c.fm_part);
    std::vector<uint8_t> image = z80_fixture(c.driver);
    if (c.fm_part) {
      ASSERT_GT(image.size(), kPartByte);
      image[kPartByte] = uint8_t(c.fm_part);
    }
    SoundProgram p("sound_upload", image);
    p.start_z80();
    p.frames(10);  // upload, start, attack
    const Tone tone = measure(p.frames(150));
    EXPECT_NEAR(tone.hz, c.hz, 0.05);
    EXPECT_EQ(tone.max, c.max);
    EXPECT_EQ(tone.min, c.min);
    EXPECT_NEAR(tone.rms, c.rms, c.rms * 0.01);
    EXPECT_FALSE(p.right_differs());
    std::printf("[ measured ] %-10s %d %.3f Hz (expected %.3f), min %d max %d rms %.1f\n", c.driver,
                c.fm_part, tone.hz, c.hz, tone.min, tone.max, tone.rms);
    if (c.fm_part) {
      // Channel 4 sounds; channel 1, which part I would have reached, does not.
      int32_t peaks[6];
      p.md->ym.take_channel_peaks(peaks);
      p.frames(1);
      p.md->ym.take_channel_peaks(peaks);
      EXPECT_EQ(peaks[0], 0);
      EXPECT_GT(peaks[3], 8000);
    }
  }
  EXPECT_NEAR(kFmHz, 440.0, 1.0);
  EXPECT_NEAR(psg_hz(254), 440.0, 1.0);
}

TEST(SoundFromZ80Driver, CartridgeCarryingItsOwnDriverPlaysIt) {
  SoundProgram p("sound_z80_tone");
  p.frames(5);
  const Tone tone = measure(p.frames(120));
  EXPECT_NEAR(tone.hz, kFmHz, 0.05);
  EXPECT_EQ(tone.max, kFmPeak);
  EXPECT_EQ(tone.min, kFmTrough);
}

TEST(SoundFromZ80Driver, HoldingTheZ80InResetSilencesTheFmAndRestartsTheDriver) {
  SoundProgram p("sound_upload", z80_fixture("fm_tone"));
  p.start_z80();
  p.frames(10);
  EXPECT_EQ(measure(p.frames(2)).max, kFmPeak);

  p.md->z80.b = 0x5A;
  p.command(kResetCommand, kCommandLow);
  p.frames(1);  // the command lands early in this frame
  EXPECT_EQ(p.md->z80.pc, 0);
  EXPECT_EQ(p.md->z80.sp, 0xFFFF);
  EXPECT_EQ(p.md->z80.af(), 0xFFFF);
  EXPECT_EQ(p.md->z80.interrupt_mode, 0);
  EXPECT_EQ(p.md->z80.b, 0x5A) << "a reset leaves BC alone";
  const Tone held = measure(p.frames(3));
  EXPECT_EQ(held.min, 0);
  EXPECT_EQ(held.max, 0);

  const uint16_t loops = p.z80_word(kZ80Loops);
  p.command(kResetCommand, kCommandHigh);
  p.frames(10);
  EXPECT_NE(p.z80_word(kZ80Loops), loops);
  const Tone again = measure(p.frames(60));
  EXPECT_NEAR(again.hz, kFmHz, 0.1);
  EXPECT_EQ(again.max, kFmPeak);
}

// ---- The 68000 holding the Z80's lines ----

TEST(SoundZ80Lines, PowerOnKeepsTheZ80InResetUntilThe68000ReleasesIt) {
  SoundProgram p("sound_upload", z80_fixture("fm_tone"));
  p.command(kBusCommand, kCommandLow);  // the bus comes back, the reset line stays low
  p.frames(5);
  EXPECT_GT(p.passes(), 0u);
  EXPECT_EQ(p.md->z80_bus_request, 0);
  EXPECT_EQ(p.md->z80.pc, 0);
  EXPECT_EQ(p.md->z80.r, 0) << "not a single opcode was fetched";
  EXPECT_EQ(p.z80_word(kZ80Loops), 0);
  EXPECT_EQ(p.md->z80_ram[0], 0xF3) << "the driver was uploaded";

  p.command(kResetCommand, kCommandHigh);
  p.frames(2);
  EXPECT_GT(p.z80_word(kZ80Loops), 0);
}

TEST(SoundZ80Lines, BusRequestStopsTheZ80AndReleaseResumesIt) {
  SoundProgram p("sound_upload", z80_fixture("bus_probe"));
  p.start_z80();
  p.frames(3);
  uint16_t loops = p.z80_word(kZ80Loops);
  p.frames(1);
  EXPECT_NE(p.z80_word(kZ80Loops), loops);

  p.command(kBusCommand, kCommandHigh);
  p.frames(1);  // the request lands early in this frame
  loops = p.z80_word(kZ80Loops);
  const uint16_t interrupts = p.z80_word(kZ80Interrupts);
  const uint16_t pc = p.md->z80.pc;
  p.frames(3);
  EXPECT_EQ(p.z80_word(kZ80Loops), loops);
  EXPECT_EQ(p.z80_word(kZ80Interrupts), interrupts) << "no interrupt while off the bus";
  EXPECT_EQ(p.md->z80.pc, pc);

  p.command(kBusCommand, kCommandLow);
  p.frames(2);
  EXPECT_NE(p.z80_word(kZ80Loops), loops);
  EXPECT_GT(p.z80_word(kZ80Interrupts), interrupts);
}

TEST(SoundZ80Lines, BankWindowReachesWorkRamAfterNineWritesOfOne) {
  std::vector<uint8_t> image = z80_fixture("bus_probe");
  SoundProgram p("sound_upload", image);
  const uint8_t marks[4] = {0xDE, 0xAD, 0xBE, 0xEF};
  std::copy(std::begin(marks), std::end(marks), p.md->ram + 0xFF00);
  p.start_z80();
  p.frames(2);
  EXPECT_EQ(p.md->z80_bank, 0x1FF);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p.md->z80_ram[kZ80Results + i], marks[i]) << i;
  EXPECT_EQ(p.md->ram[0xFF10], 0xA5) << "a write through the window lands in work RAM";
}

TEST(SoundZ80Lines, ModeOneHandlerRunsOncePerFrameUnlessItReenablesWithinTheLine) {
  constexpr size_t kDelayByte = 0x0100;  // `delay` in bus_probe.s
  struct Case {
    uint8_t delay;  // handler busy for delay * 13 cycles before EI; the line lasts 228
    bool once;
  };
  for (const Case c : {Case{30, true}, Case{1, false}}) {
    SCOPED_TRACE(int(c.delay));
    std::vector<uint8_t> image = z80_fixture("bus_probe");
    ASSERT_GT(image.size(), kDelayByte);
    image[kDelayByte] = c.delay;
    SoundProgram p("sound_upload", image);
    p.start_z80();
    p.frames(2);
    const uint16_t before = p.z80_word(kZ80Interrupts);
    EXPECT_GT(before, 0);
    p.frames(10);
    const int taken = uint16_t(p.z80_word(kZ80Interrupts) - before);
    if (c.once) {
      EXPECT_EQ(taken, 10);
    } else {
      EXPECT_GE(taken, 20) << "EI inside the held line lets the interrupt in again";
    }
  }
}

// ---- The 68000 writing the chips, and the mix ----

TEST(SoundFrom68000, DirectWritesPlayBothChips) {
  struct Case {
    float fm_gain, psg_gain;
    double hz;
    int32_t max, min;
  };
  const Case cases[] = {
      {1.0f, 0.0f, kFmHz, kFmPeak, kFmTrough},
      {0.0f, 1.0f, psg_hz(127), kPsgVolume[3], -kPsgVolume[3]},
  };
  for (const Case& c : cases) {
    SoundProgram p("sound_direct");
    p.md->fm_gain = c.fm_gain;
    p.md->psg_gain = c.psg_gain;
    p.frames(5);
    const Tone tone = measure(p.frames(150));
    EXPECT_NEAR(tone.hz, c.hz, 0.05) << "fm gain " << c.fm_gain;
    EXPECT_EQ(tone.max, c.max);
    EXPECT_EQ(tone.min, c.min);
    EXPECT_FALSE(p.right_differs());
    EXPECT_EQ(p.md->z80.r, 0) << "the Z80 stayed in reset";
    std::printf("[ measured ] direct %-4s %.3f Hz (expected %.3f), min %d max %d rms %.1f\n",
                c.fm_gain > 0 ? "FM" : "PSG", tone.hz, c.hz, tone.min, tone.max, tone.rms);
  }
}

TEST(SoundMix, GainsScaleEachChipBeforeTheSum) {
  auto run = [](float fm_gain, float psg_gain) {
    SoundProgram p("sound_direct");
    p.md->fm_gain = fm_gain;
    p.md->psg_gain = psg_gain;
    return p.frames(20);
  };
  const std::vector<int32_t> fm = run(1.0f, 0.0f);
  const std::vector<int32_t> psg = run(0.0f, 1.0f);
  ASSERT_EQ(fm.size(), psg.size());
  struct Case {
    float fm_gain, psg_gain;
  };
  for (const Case c : {Case{1.0f, 1.0f}, Case{0.5f, 2.0f}, Case{0.3f, 0.7f}}) {
    const std::vector<int32_t> mixed = run(c.fm_gain, c.psg_gain);
    ASSERT_EQ(mixed.size(), fm.size());
    int mismatches = 0;
    for (size_t i = 0; i < mixed.size(); ++i) {
      const int32_t expected = int32_t(float(fm[i]) * c.fm_gain) + int32_t(float(psg[i]) * c.psg_gain);
      mismatches += mixed[i] != expected;
    }
    EXPECT_EQ(mismatches, 0) << "gains " << c.fm_gain << ", " << c.psg_gain;
  }
}

TEST(SoundMix, LadderEffectOffsetsEveryChannelInTheMixedOutput) {
  // Keyed-off FM: six channels at 0, each +128 with the ladder on, then the
  // FM gain; the PSG driver's tone is gained out.
  struct Silent {
    uint8_t ladder;
    float fm_gain;
    int32_t level;
  };
  for (const Silent c : {Silent{0, 1.0f, 0}, Silent{1, 1.0f, 6 * 128}, Silent{1, 0.5f, 3 * 128}}) {
    SoundProgram p("sound_upload", z80_fixture("psg_tone"));
    p.md->ym.ladder_effect = c.ladder;
    p.md->fm_gain = c.fm_gain;
    p.md->psg_gain = 0.0f;
    p.start_z80();
    const Tone tone = measure(p.frames(3));
    EXPECT_EQ(tone.min, c.level) << "ladder " << int(c.ladder) << " gain " << c.fm_gain;
    EXPECT_EQ(tone.max, c.level);
  }

  // Sounding channel 1: +128 while its output is positive or 0, -96 while
  // negative; the five silent channels add 5 * 128 on top.
  auto run = [](uint8_t ladder) {
    SoundProgram p("sound_direct");
    p.md->ym.ladder_effect = ladder;
    p.md->psg_gain = 0.0f;
    return p.frames(10);
  };
  const std::vector<int32_t> plain = run(0);
  const std::vector<int32_t> ladder = run(1);
  ASSERT_EQ(plain.size(), ladder.size());
  int mismatches = 0, negative = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    const int32_t offset = 5 * 128 + (plain[i] < 0 ? -96 : 128);
    mismatches += ladder[i] - plain[i] != offset;
    negative += plain[i] < 0;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(negative, int(plain.size()) / 3);
}

}  // namespace

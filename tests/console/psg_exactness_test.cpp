// The PSG renderer skips the integration of silent channels and walks
// silent stretches in bulk; here the plain tick-by-tick walk runs beside it
// through long write scripts. Samples, peaks and every byte of the saved
// record must agree after every batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "console/sound/psg.h"

namespace {

constexpr double kMaster = 53693175.0;

void plain_tick(PsgState& s) {
  bool tone2_rose = false;
  for (int c = 0; c < 3; ++c) {
    if (--s.counters[c] <= 0) {
      const int period = s.periods[c] & 0x3FF;
      s.counters[c] = period ? period : 1024;
      s.outputs[c] = s.outputs[c] > 0 ? -1 : 1;
      tone2_rose |= c == 2 && s.outputs[c] > 0;
    }
  }
  bool shift = false;
  const int rate = s.noise_control & 3;
  if (rate == 3) {
    shift = tone2_rose;
  } else if (--s.counters[3] <= 0) {
    s.counters[3] = 16 << rate;
    s.outputs[3] = s.outputs[3] > 0 ? -1 : 1;
    shift = s.outputs[3] > 0;
  }
  if (shift) {
    const int feedback = (s.lfsr & 1) ^ ((s.noise_control & 4) ? (s.lfsr >> 3) & 1 : 0);
    s.lfsr = static_cast<uint16_t>(feedback << 15 | s.lfsr >> 1);
  }
}

void plain_render(PsgState& s, int n, double clock, double rate, int32_t* out, int32_t peaks[4]) {
  const double t = clock / 16.0 / rate;
  if (!std::isfinite(t) || t <= 0.0) {
    std::fill(out, out + n, 0);
    return;
  }
  for (int c = 0; c < 3; ++c) s.counters[c] = std::clamp(s.counters[c], 0, 1024);
  s.counters[3] = std::clamp(s.counters[3], 0, 128);
  if (!(s.tick_phase >= 0.0 && s.tick_phase < 1.0)) s.tick_phase = 0.0;
  for (int i = 0; i < n; ++i) {
    double integral[4] = {};
    double remaining = t;
    for (;;) {
      double piece = 1.0 - s.tick_phase;
      const bool crosses = remaining >= piece;
      if (!crosses) piece = remaining;
      for (int c = 0; c < 3; ++c) integral[c] += s.outputs[c] > 0 ? piece : -piece;
      integral[3] += (s.lfsr & 1) ? piece : -piece;
      if (!crosses) {
        s.tick_phase += piece;
        break;
      }
      remaining -= piece;
      s.tick_phase = 0.0;
      plain_tick(s);
    }
    int32_t sum = 0;
    for (int c = 0; c < 4; ++c) {
      const auto level =
          static_cast<int32_t>(std::lrint(Psg::volume_table()[s.attenuations[c] & 15] * integral[c] / t));
      peaks[c] = std::max(peaks[c], std::abs(level));
      sum += level;
    }
    out[i] = sum;
  }
}

class TwinPsgs {
 public:
  void write(uint8_t b) {
    fast_.write(b);
    plain_.write(b);
  }
  PsgState& fast_state() { return fast_.state(); }
  PsgState& plain_state() { return plain_.state(); }

  void reset() {
    fast_.reset_psg();
    plain_.reset_psg();
  }
  void load(const std::vector<uint8_t>& record) {
    fast_.load_record(record.data());
    plain_.load_record(record.data());
  }
  std::vector<uint8_t> record() const {
    std::vector<uint8_t> out(Psg::kRecordBytes);
    fast_.save_record(out.data());
    return out;
  }

  // Peaks are compared and cleared after the batch only with `take_peaks`;
  // otherwise they keep growing over the next batches, as between two
  // reads of a level meter.
  ::testing::AssertionResult render(int n, double clock, double rate, bool take_peaks = true) {
    std::vector<int32_t> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    fast_.render(n, clock, rate, a.data());
    plain_render(plain_.state(), n, clock, rate, b.data(), peaks_);
    for (int i = 0; i < n; ++i) {
      if (a[i] != b[i]) {
        return ::testing::AssertionFailure()
               << "sample " << sample_ + i << ": " << a[i] << " instead of " << b[i];
      }
    }
    sample_ += n;
    std::vector<uint8_t> ra(Psg::kRecordBytes), rb(Psg::kRecordBytes);
    fast_.save_record(ra.data());
    plain_.save_record(rb.data());
    if (ra != rb) return ::testing::AssertionFailure() << "records differ after sample " << sample_;
    if (!take_peaks) return ::testing::AssertionSuccess();
    int32_t fast_peaks[4];
    fast_.take_channel_peaks(fast_peaks);
    for (int c = 0; c < 4; ++c) {
      if (fast_peaks[c] != peaks_[c]) return ::testing::AssertionFailure() << "peak of channel " << c;
      peaks_[c] = 0;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  Psg fast_;
  Psg plain_;
  int32_t peaks_[4] = {};
  long sample_ = 0;
};

// Register bytes that a sound driver sends, with silence (attenuation 15)
// much more common than sound so that silent stretches are long.
uint8_t random_byte(std::mt19937& rng) {
  const int reg = int(rng() % 8);
  if (rng() % 5 == 0) return static_cast<uint8_t>(rng() % 64);  // data byte for the latched register
  if (reg & 1) {
    const int attenuation = rng() % 3 == 0 ? int(rng() % 16) : 15;
    return static_cast<uint8_t>(0x80 | reg << 4 | attenuation);
  }
  return static_cast<uint8_t>(0x80 | reg << 4 | (rng() % 16));
}

struct Rates {
  double clock, rate;
};
// The console's rates, an exact four ticks per sample, less than one tick
// per sample, and many ticks per sample.
constexpr Rates kRates[] = {
    {kMaster / 15.0, kMaster / 1008.0}, {64.0, 1.0}, {16.0, 3.0}, {kMaster / 15.0, 8000.0}, {1600.0, 1.0}};

TEST(PsgExactness, ShortcutsMatchThePlainWalkSampleForSample) {
  for (size_t r = 0; r < std::size(kRates); ++r) {
    std::mt19937 rng(4242u + unsigned(r));
    TwinPsgs psgs;
    for (int batch = 0; batch < 1500; ++batch) {
      for (int w = int(rng() % 4); w > 0; --w) psgs.write(random_byte(rng));
      const int n = rng() % 4 == 0 ? int(1 + rng() % 3) : int(1 + rng() % 900);
      ASSERT_TRUE(psgs.render(n, kRates[r].clock, kRates[r].rate)) << "rates " << r << ", batch " << batch;
    }
  }
}

TEST(PsgExactness, HeardChordsThroughLoadsResetsAndLevelMeters) {
  // Mostly heard channels, so that long stretches hold still between
  // reloads: tones from a single tick to the longest period, every noise
  // mode, states restored from earlier records or from any bytes, resets,
  // and peaks read at random moments.
  constexpr double kPal = 53203424.0;
  constexpr Rates kConsoleRates[] = {{kMaster / 15.0, kMaster / 1008.0}, {kPal / 15.0, kPal / 1008.0},
                                     {kMaster / 15.0, 48000.0}};
  for (size_t r = 0; r < std::size(kConsoleRates); ++r) {
    std::mt19937 rng(777u + unsigned(r));
    TwinPsgs psgs;
    std::vector<uint8_t> saved = psgs.record();
    for (int op = 0; op < 700; ++op) {
      const int kind = int(rng() % 20);
      if (kind < 8) {
        const int reg = int(rng() % 8);
        const int data = (reg & 1) ? (rng() % 6 == 0 ? 15 : int(rng() % 8)) : int(rng() % 16);
        psgs.write(static_cast<uint8_t>(0x80 | reg << 4 | data));
        if (!(reg & 1) && reg != 6 && rng() % 2) psgs.write(static_cast<uint8_t>(rng() % 64));
      } else if (kind < 17) {
        const int n = rng() % 5 == 0 ? int(rng() % 4) : int(1 + rng() % 1100);
        ASSERT_TRUE(psgs.render(n, kConsoleRates[r].clock, kConsoleRates[r].rate, rng() % 3 == 0))
            << "rates " << r << ", op " << op;
      } else if (kind == 17) {
        saved = psgs.record();
      } else if (kind == 18) {
        std::vector<uint8_t> record = saved;
        if (rng() % 2) {
          for (uint8_t& b : record) b = static_cast<uint8_t>(rng());
        }
        psgs.load(record);
      } else {
        psgs.reset();
      }
    }
  }
}

TEST(PsgExactness, NoiseModesInSilence) {
  // Tone 2 drives the noise at rate 3 even while both are silent; white and
  // periodic noise at every rate, with short and zero tone-2 periods.
  struct Case {
    uint8_t noise;
    uint8_t tone2_low, tone2_high;
  };
  constexpr Case kCases[] = {{0xE7, 0xC1, 0x00}, {0xE3, 0xC1, 0x00}, {0xE7, 0xC0, 0x00}, {0xE7, 0xC5, 0x3F},
                             {0xE4, 0xC1, 0x00}, {0xE5, 0xC1, 0x00}, {0xE6, 0xC1, 0x00}, {0xE0, 0xC2, 0x00}};
  for (const Case& c : kCases) {
    for (bool heard : {false, true}) {
      TwinPsgs psgs;
      for (uint8_t b : {uint8_t(0x9F), uint8_t(0xBF), uint8_t(0xDF), c.tone2_low, c.tone2_high, c.noise}) {
        psgs.write(b);
      }
      psgs.write(heard ? 0xF2 : 0xFF);
      for (int batch = 0; batch < 40; ++batch) {
        ASSERT_TRUE(psgs.render(1 + batch * 37, kMaster / 15.0, kMaster / 1008.0))
            << "noise " << int(c.noise) << (heard ? " heard" : " silent") << ", batch " << batch;
      }
    }
  }
}

TEST(PsgExactness, OddStatesSetFromOutside) {
  // The record loader tidies what it reads, but the state is also reachable
  // directly: outputs other than +1/-1 and counters outside their ranges.
  std::mt19937 rng(99);
  for (int round = 0; round < 200; ++round) {
    TwinPsgs psgs;
    for (PsgState* s : {&psgs.fast_state(), &psgs.plain_state()}) {
      std::mt19937 same(static_cast<unsigned>(round));
      for (uint16_t& p : s->periods) p = static_cast<uint16_t>(same());
      for (uint8_t& a : s->attenuations) a = static_cast<uint8_t>(same() % 3 == 0 ? same() : 15);
      s->noise_control = static_cast<uint8_t>(same());
      for (int32_t& c : s->counters) c = static_cast<int32_t>(same() % 3000) - 1000;
      for (int32_t& o : s->outputs) o = static_cast<int32_t>(same() % 7) - 3;
      s->lfsr = static_cast<uint16_t>(same());
      s->tick_phase = (same() % 10) / 9.0;
    }
    for (int batch = 0; batch < 3; ++batch) {
      ASSERT_TRUE(psgs.render(int(1 + rng() % 500), kMaster / 15.0, kMaster / 1008.0)) << "round " << round;
    }
  }
}

}  // namespace

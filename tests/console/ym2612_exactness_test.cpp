// The chip's renderer takes shortcuts (quiet channels, SSG-EG only where it
// is switched on); here a plain sample step, written out one operator at a
// time, runs beside it through long register scripts. Every sample, every
// level-meter peak and every byte of the saved record must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/sound/ym2612.h"
#include "console/sound/ym2612_envelope.h"
#include "console/sound/ym2612_phase.h"
#include "console/sound/ym2612_tables.h"

namespace {

// Index of the chip's third channel; CSM keying and the channel 3 frequency registers (0xA8-0xAE)
// act on it.
constexpr int kChannel3 = 2;

// ---- The plain sample step ----

int clamp_stored(int32_t v) { return std::clamp(v, -32768, 32767); }

// Envelope attenuation as the plain step hears it. The stored value is clamped to 0..1023 first,
// because a restored record can hold any int.
int envelope_level(const YmOperator& op) {
  int a = std::clamp(static_cast<int>(op.attenuation), 0, 1023);
  // Output is inverted when bit 2 of the inversion differs from bit 2 (attack) of the SSG mode.
  // With attenuation 64 and inversion on, (-64 - 512) & 0x3FF gives 448.
  bool inverted = (op.ssg_inversion & 4) != (op.ssg_mode & 4);
  if ((op.ssg_mode & 8) && op.env_state > kEnvRelease && inverted) a = (-a - 512) & 0x3FF;
  return a;
}

// Adds total level at 8 units per step (the 7-bit field reaches 127 * 8 = 1016) and any tremolo,
// scaled down by the channel's AM sensitivity shift. The sum is capped at 1023.
int operator_level(const YmOperator& op, const YmChannel& ch, const YmGlobals& g) {
  int a = envelope_level(op) + 8 * (op.total_level & 0x7F);
  if (op.am_enable) a += g.am_value >> ym_tables().am_shift[ch.am_sensitivity & 3];
  return std::min(a, 1023);
}

// One operator's output from its 20-bit phase, a modulation input and a level. The early return
// for level 832 or more matches the cut-off below, since 4 * 832 = 3328 already passes 3327.
int operator_sample(uint32_t phase, int modulation, int level) {
  if (level >= 832) return 0;
  const YmTables& t = ym_tables();
  // Index i is the top 10 phase bits plus modulation. Bits 0-7 select a point in a quarter wave,
  // bit 8 mirrors that quarter and bit 9 gives the sign; higher bits, and wrap from negative
  // modulation, are masked away.
  const int i = static_cast<int>((phase >> 10) & 0x3FF) + modulation;
  const int quarter = i & 0xFF;
  const int l = t.log_sine[(i & 0x100) ? 255 - quarter : quarter] + 4 * level;
  if (l > 3327) return 0;
  // Converts the log value l back to linear. The exponent entry for the low 8 bits is shifted
  // right by l >> 8, so l = 3327 shifts by 12.
  const int magnitude = ((t.exponent[255 - (l & 0xFF)] + 1024) * 4) >> (l >> 8);
  return (i & 0x200) ? -magnitude : magnitude;
}

// Connections as sets of sources: what feeds operators 3, 2 and 4, which
// operators are heard, and what is kept for the next sample.
enum Source { kFromOp1 = 1, kFromOp2 = 2, kFromOp3 = 4, kFromOp4 = 8, kFromDelayed = 16 };
// Each field except keeps_saved is a bit set of Source values. Rows with keeps_saved false leave
// the channel's delayed value untouched.
struct Connection {
  int op3_in, op2_in, op4_in, carriers, saved;
  bool keeps_saved;
};
// Indexed by the algorithm number (0-7). Op3 is computed before op2, so when an algorithm routes
// op2 onward, the previous sample's op2 arrives through delayed.
constexpr Connection kConnections[8] = {
    {kFromDelayed, kFromOp1, kFromOp3, kFromOp4, kFromOp2, true},
    {kFromDelayed, 0, kFromOp3, kFromOp4, kFromOp1 | kFromOp2, true},
    {kFromDelayed, 0, kFromOp1 | kFromOp3, kFromOp4, kFromOp2, true},
    {0, kFromOp1, kFromDelayed | kFromOp3, kFromOp4, kFromOp2, true},
    {0, kFromOp1, kFromOp3, kFromOp2 | kFromOp4, 0, false},
    {kFromDelayed, kFromOp1, kFromOp1, kFromOp2 | kFromOp3 | kFromOp4, kFromOp1, true},
    {0, kFromOp1, 0, kFromOp2 | kFromOp3 | kFromOp4, 0, false},
    {0, 0, 0, kFromOp1 | kFromOp2 | kFromOp3 | kFromOp4, 0, false},
};

// Computes one channel sample and then advances its four phases, so this sample uses the phases
// from before the advance. Values are indexed by Source bit (op1, op2, op3, op4, delayed), while
// ch.ops keeps record-slot order.
int channel_sample(YmChannel& ch, const YmGlobals& g) {
  // Record slots: 0 op1, 1 op3, 2 op2, 3 op4.
  const int level1 = operator_level(ch.ops[0], ch, g);
  const int level3 = operator_level(ch.ops[1], ch, g);
  const int level2 = operator_level(ch.ops[2], ch, g);
  const int level4 = operator_level(ch.ops[3], ch, g);
  const Connection& k = kConnections[ch.algorithm & 7];
  const int fb = ch.feedback & 7;
  // Feedback averages op1's last two outputs and shifts by 10 - fb; with fb = 7, outputs of 800
  // and 800 give 1600 >> 3 = 200. Feedback 0 gives no self-modulation.
  const int op1_mod = fb ? (clamp_stored(ch.op1_previous) + clamp_stored(ch.op1_current)) >> (10 - fb) : 0;
  const int delayed = clamp_stored(ch.delayed);
  int values[5] = {};  // op1, op2, op3, op4, delayed
  values[0] = operator_sample(ch.ops[0].phase, op1_mod, level1);
  values[4] = delayed;
  // Sums the chosen sources and halves the sum. No row of the table feeds op4 onward, so kFromOp4
  // is not read here.
  auto input = [&](int set) {
    int sum = 0;
    if (set & kFromOp1) sum += values[0];
    if (set & kFromOp2) sum += values[1];
    if (set & kFromOp3) sum += values[2];
    if (set & kFromDelayed) sum += values[4];
    return sum >> 1;
  };
  // Evaluated in this order (op3, op2, op4) so each input is ready when needed; for example,
  // algorithm 2 feeds op4 from op1 and op3.
  values[2] = operator_sample(ch.ops[1].phase, input(k.op3_in), level3);
  values[1] = operator_sample(ch.ops[2].phase, input(k.op2_in), level2);
  values[3] = operator_sample(ch.ops[3].phase, input(k.op4_in), level4);
  int sum = 0;
  // Carrier bit n selects values[n], because the Source bits follow the same op1, op2, op3, op4
  // order.
  for (int bit = 0; bit < 4; ++bit) {
    if (k.carriers & (1 << bit)) sum += values[bit];
  }
  // Shifts the feedback history after the output, so the next sample's feedback sees this sample's
  // op1.
  ch.op1_previous = ch.op1_current;
  ch.op1_current = values[0];
  if (k.keeps_saved) ch.delayed = (k.saved & kFromOp1 ? values[0] : 0) + (k.saved & kFromOp2 ? values[1] : 0);

  for (YmOperator& op : ch.ops) {
    uint32_t step = op.increment;
    const int depth = ch.pm_sensitivity & 7;
    // The vibrato offset depends on fnum bits 4-10, the PM depth and the 5-bit LFO step. The step
    // is recomputed only when the offset is nonzero, so channels without vibrato keep their cached
    // increment.
    const int vibrato = ym_tables().vibrato[(op.fnum >> 4) & 0x7F][depth][g.pm_step & 31];
    if (depth != 0 && vibrato != 0) step = ym_phase_step(op.fnum * 2 + vibrato, op);
    op.phase = (op.phase + step) & 0xFFFFF;
  }
  // Limits the channel output to the signed 14-bit range.
  return std::clamp(sum, -8192, 8191);
}

// Timer A advances every sample while bit 0 of register 0x27 is set. Timer B advances once every
// 16 samples through a prescaler that runs even while timer B is stopped.
void timers_sample(YmState& s) {
  YmGlobals& g = s.g;
  bool overflow = false;
  if (g.reg27 & 1) {
    int counter = g.timer_a_counter + 1;
    // On passing 1023 the counter reloads from the period, so a period of 1023 overflows on every
    // sample. The flag is raised only when bit 2 is set.
    if (counter > 1023) {
      counter = g.timer_a_period & 0x3FF;
      overflow = true;
      if (g.reg27 & 4) g.timer_flags |= 1;
    }
    g.timer_a_counter = static_cast<uint16_t>(counter);
  }
  // CSM mode (top bits 10 only, so 0x45 and 0xC5 do not qualify) keys on the channel 3 operators
  // not held by key_on. On the next sample without an overflow they are keyed off again.
  if (overflow && (g.reg27 & 0xC0) == 0x80) {
    for (YmOperator& op : s.channels[kChannel3].ops) {
      if (!op.key_on) ym_key_on(op);
    }
    g.csm_key_on = 1;
  } else if (g.csm_key_on) {
    for (YmOperator& op : s.channels[kChannel3].ops) {
      if (!op.key_on) ym_key_off(op);
    }
    g.csm_key_on = 0;
  }
  g.timer_b_prescaler = (g.timer_b_prescaler + 1) & 15;
  if (g.timer_b_prescaler == 0 && (g.reg27 & 2)) {
    int counter = g.timer_b_counter + 1;
    if (counter > 255) {
      counter = g.timer_b_period;
      if (g.reg27 & 8) g.timer_flags |= 2;
    }
    g.timer_b_counter = static_cast<uint16_t>(counter);
  }
}

// The order is fixed: refresh increments for channels flagged in the dirty mask, update SSG for
// all operators, mix, then step the LFO, envelopes and timers. All of these run after the output,
// so register effects show from the next sample onward.
void reference_sample(YmState& s, bool ladder, int32_t out[2], int32_t peaks[6]) {
  YmGlobals& g = s.g;
  for (int c = 0; c < 6; ++c) {
    if (g.dirty_channels & (1 << c)) ym_update_increments(s.channels[c], c, g);
  }
  g.dirty_channels = 0;
  for (YmChannel& ch : s.channels) {
    for (YmOperator& op : ch.ops) ym_ssg_update(op);
  }
  int32_t left = 0, right = 0;
  for (int c = 0; c < 6; ++c) {
    YmChannel& ch = s.channels[c];
    int v = channel_sample(ch, g);
    // With the DAC enabled, channel 6's computed sample is replaced, but channel_sample has
    // already advanced its phases and feedback history.
    if (c == 5 && g.dac_enable) v = std::clamp(static_cast<int>(g.dac_value), -8192, 8191);
    peaks[c] = std::max(peaks[c], std::abs(v));
    // Drops the low 5 bits before mixing: 100 becomes 96 and -1 becomes -32.
    const int c9 = v & ~0x1F;
    if (!ladder) {
      left += ch.left ? c9 : 0;
      right += ch.right ? c9 : 0;
    } else {
      // In ladder mode a channel switched on adds c9 + 128 (or c9 - 96 when negative); one
      // switched off adds +/-128 by sign. For v = -1, both give -128.
      const int on = v < 0 ? c9 - 96 : c9 + 128;
      const int off = v < 0 ? -128 : 128;
      left += ch.left ? on : off;
      right += ch.right ? on : off;
    }
  }
  out[0] = left;
  out[1] = right;

  // The LFO step runs 0..127. pm_step is step >> 2 (0..31). am_value falls from 126 at step 0 to 0
  // at step 63, then rises again from step 64.
  if (g.lfo_enable && ++g.lfo_counter >= ym_tables().lfo_period[g.lfo_rate & 7]) {
    g.lfo_counter = 0;
    g.lfo_step = (g.lfo_step + 1) & 0x7F;
    g.pm_step = g.lfo_step >> 2;
    g.am_value = static_cast<uint8_t>((g.lfo_step > 63 ? g.lfo_step & 0x3F : g.lfo_step ^ 0x3F) * 2);
  }
  // Envelopes clock on every third sample. The counter cycles 1..4095 and never holds 0; operators
  // that are off are skipped.
  if (++g.env_prescaler >= 3) {
    g.env_prescaler = 0;
    g.env_counter = g.env_counter >= 4095 ? 1 : g.env_counter + 1;
    for (YmChannel& ch : s.channels) {
      for (YmOperator& op : ch.ops) {
        if (op.env_state != kEnvOff) ym_envelope_step(op, g.env_counter);
      }
    }
  }
  timers_sample(s);
}

// ---- Running both side by side ----

class TwinChips {
 public:
  // Both chips share one ladder setting, since it changes every mixed sample.
  explicit TwinChips(uint8_t ladder) {
    fast_.ladder_effect = ladder;
    plain_.ladder_effect = ladder;
  }
  void write(int port, uint8_t value) {
    fast_.write_port(port, value);
    plain_.write_port(port, value);
  }
  // Registers 0x100 and above go through ports 2/3, the others through ports 0/1: address byte
  // first, then data.
  void reg(int r, uint8_t value) {
    write(r >> 8 ? 2 : 0, static_cast<uint8_t>(r));
    write(r >> 8 ? 3 : 1, value);
  }
  void load(const std::vector<uint8_t>& record) {
    fast_.load_record(record.data());
    plain_.load_record(record.data());
  }

  // Renders `n` samples through both and stops at the first difference.
  ::testing::AssertionResult render(int n) {
    // fast_ runs its own renderer. plain_ serves only as register decoder, state holder and record
    // format, and its state is stepped by reference_sample.
    std::vector<int32_t> fast_out(2 * size_t(n)), plain_out(2 * size_t(n));
    fast_.render(n, fast_out.data());
    YmState& s = plain_.state();
    for (int i = 0; i < n; ++i)
      reference_sample(s, plain_.ladder_effect != 0, &plain_out[2 * size_t(i)], peaks_);
    // reference_sample never counts busy down, so it is lowered here by 24 per rendered sample and
    // floored at 0. Without this the saved records would differ.
    s.g.busy = std::max(0, s.g.busy - 24 * n);
    // Outputs are interleaved left/right, so i / 2 is the sample and i % 2 the side.
    for (int i = 0; i < 2 * n; ++i) {
      if (fast_out[i] != plain_out[i]) {
        return ::testing::AssertionFailure() << "sample " << sample_ + i / 2 << (i % 2 ? " right " : " left ")
                                             << fast_out[i] << " instead of " << plain_out[i];
      }
    }
    // Advanced only after the samples match, so record errors report the sample count after this
    // batch.
    sample_ += n;
    std::vector<uint8_t> a(Ym2612::kRecordBytes), b(Ym2612::kRecordBytes);
    fast_.save_record(a.data());
    plain_.save_record(b.data());
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) {
        return ::testing::AssertionFailure() << "record byte " << i << " after sample " << sample_ << ": "
                                             << int(a[i]) << " instead of " << int(b[i]);
      }
    }
    // The peaks gathered by the plain step must equal what the fast chip hands over. peaks_ is
    // zeroed after each check, so every batch compares only its own maxima.
    int32_t fast_peaks[6];
    fast_.take_channel_peaks(fast_peaks);
    for (int c = 0; c < 6; ++c) {
      if (fast_peaks[c] != peaks_[c]) return ::testing::AssertionFailure() << "peak of channel " << c;
      peaks_[c] = 0;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  Ym2612 fast_;
  Ym2612 plain_;
  int32_t peaks_[6] = {};
  // Samples already checked, used only in failure messages.
  long sample_ = 0;
};

// A whole voice on channel `c` (0-5) with the given envelope byte pattern.
void voice(TwinChips& chips, std::mt19937& rng, int c, bool ssg) {
  // Channels 3-5 (indices) use the 0x100 register bank; low is the channel's offset inside the
  // bank, and each operator slot is 4 registers further on.
  const int part = c >= 3 ? 0x100 : 0;
  const int low = c % 3;
  for (int slot = 0; slot < 4; ++slot) {
    const int r = part + low + 4 * slot;
    chips.reg(r + 0x30, static_cast<uint8_t>(rng()));
    // One total level in four is 0x7F (silent); the rest are 0..47, so most operators are audible.
    chips.reg(r + 0x40, static_cast<uint8_t>(rng() % 4 == 0 ? 0x7F : rng() % 48));
    chips.reg(r + 0x50, static_cast<uint8_t>(rng()));
    chips.reg(r + 0x60, static_cast<uint8_t>(rng()));
    chips.reg(r + 0x70, static_cast<uint8_t>(rng() % 16));
    chips.reg(r + 0x80, static_cast<uint8_t>(rng()));
    // With ssg, bit 3 turns SSG-EG on and the low 3 bits pick a random mode; otherwise SSG-EG is
    // off.
    chips.reg(r + 0x90, static_cast<uint8_t>(ssg ? 8 | rng() % 8 : 0));
  }
  chips.reg(part + 0xB0 + low, static_cast<uint8_t>(rng() % 64));
  chips.reg(part + 0xB4 + low, static_cast<uint8_t>(rng()));
  chips.reg(part + 0xA4 + low, static_cast<uint8_t>(rng() % 64));
  chips.reg(part + 0xA0 + low, static_cast<uint8_t>(rng()));
}

// Key on/off byte for register 0x28: operator mask in bits 4-7, bit 2 for the upper bank, channel
// within the bank below. Channel 4 with mask 15 gives 0xF5.
uint8_t key_byte(int c, int operators) {
  return static_cast<uint8_t>(operators << 4 | (c >= 3 ? 4 : 0) | c % 3);
}

// Any register, any value, at random moments: mostly meaningful addresses.
void random_write(TwinChips& chips, std::mt19937& rng) {
  // 0x28 appears three times, so key writes are three times as likely as each other global
  // register.
  static constexpr int kGlobal[] = {0x22, 0x24, 0x25, 0x26, 0x27, 0x28, 0x28, 0x28, 0x2A, 0x2B};
  switch (rng() % 4) {
    case 0:
      chips.reg(kGlobal[rng() % std::size(kGlobal)], static_cast<uint8_t>(rng()));
      break;
    case 1:
      // Operator registers 0x30-0x9F in either bank.
      chips.reg(static_cast<int>(0x30 + rng() % 0x70 + (rng() % 2) * 0x100), static_cast<uint8_t>(rng()));
      break;
    case 2:
      // Channel registers 0xA0-0xB7 in either bank.
      chips.reg(static_cast<int>(0xA0 + rng() % 0x18 + (rng() % 2) * 0x100), static_cast<uint8_t>(rng()));
      break;
    default:
      // A raw byte to any port can leave an address without data, or data without a fresh address.
      chips.write(static_cast<int>(rng() % 4), static_cast<uint8_t>(rng()));
      break;
  }
}

struct Script {
  const char* name;
  void (*setup)(TwinChips&, std::mt19937&);
  // Called once before every rendered batch; setup runs once per chip pair.
  void (*between)(TwinChips&, std::mt19937&);  // before each batch
};

void all_voices(TwinChips& chips, std::mt19937& rng) {
  for (int c = 0; c < 6; ++c) voice(chips, rng, c, false);
}

const Script kScripts[] = {
    {"random writes", [](TwinChips&, std::mt19937&) {},
     [](TwinChips& chips, std::mt19937& rng) {
       for (int w = int(rng() % 8); w > 0; --w) random_write(chips, rng);
     }},
    {"notes keyed on and off",
     [](TwinChips& chips, std::mt19937& rng) {
       all_voices(chips, rng);
       // LFO off for this script.
       chips.reg(0x22, 0);
     },
     [](TwinChips& chips, std::mt19937& rng) {
       const int c = int(rng() % 6);
       if (rng() % 3 == 0) voice(chips, rng, c, false);
       chips.reg(0x28, key_byte(c, int(rng() % 16)));
     }},
    {"SSG-EG envelopes",
     [](TwinChips& chips, std::mt19937& rng) {
       for (int c = 0; c < 6; ++c) voice(chips, rng, c, true);
     },
     [](TwinChips& chips, std::mt19937& rng) {
       const int c = int(rng() % 6);
       // Voices may be rebuilt with SSG-EG on or off, so operators switch modes mid-note.
       if (rng() % 4 == 0) voice(chips, rng, c, rng() % 2 == 0);
       chips.reg(0x28, key_byte(c, int(rng() % 16)));
     }},
    {"LFO with tremolo and vibrato",
     [](TwinChips& chips, std::mt19937& rng) {
       all_voices(chips, rng);
       for (int c = 0; c < 6; ++c) {
         for (int slot = 0; slot < 4; ++slot) {
           // Bit 7 of register 0x60 enables AM on each operator.
           chips.reg((c >= 3 ? 0x100 : 0) + c % 3 + 4 * slot + 0x60, static_cast<uint8_t>(0x80 | rng() % 32));
         }
         // 0xC0 sends the channel to both sides; the low 6 bits give random AM and PM
         // sensitivities.
         chips.reg((c >= 3 ? 0x100 : 0) + 0xB4 + c % 3, static_cast<uint8_t>(0xC0 | rng() % 64));
         chips.reg(0x28, key_byte(c, 15));
       }
     },
     [](TwinChips& chips, std::mt19937& rng) {
       // One batch in five turns the LFO off; otherwise bit 3 enables it at a random rate 0-7.
       chips.reg(0x22, static_cast<uint8_t>(rng() % 5 == 0 ? 0 : 8 | rng() % 8));
       if (rng() % 3 == 0) chips.reg(0x28, key_byte(int(rng() % 6), int(rng() % 16)));
     }},
    {"CSM on timer A and channel 3 special mode",
     [](TwinChips& chips, std::mt19937& rng) {
       all_voices(chips, rng);
       chips.reg(0x24, 0xFF);
       chips.reg(0x25, 0x00);
       // 0x85: CSM mode, timer A running (bit 0) and its flag enabled (bit 2).
       chips.reg(0x27, 0x85);
     },
     [](TwinChips& chips, std::mt19937& rng) {
       // Mixes CSM modes (0x85 twice, 0x95, 0x8F) with values whose top bits are not 10, so CSM is
       // switched on and off.
       static constexpr uint8_t kModes[] = {0x85, 0x85, 0x95, 0x45, 0x05, 0x8F, 0xC5};
       chips.reg(0x27, kModes[rng() % std::size(kModes)]);
       chips.reg(0x24, static_cast<uint8_t>(0xF0 | rng() % 16));
       chips.reg(0xAC + int(rng() % 3), static_cast<uint8_t>(rng() % 64));
       chips.reg(0xA8 + int(rng() % 3), static_cast<uint8_t>(rng()));
       if (rng() % 2) chips.reg(0x28, key_byte(kChannel3, int(rng() % 16)));
       if (rng() % 4 == 0) voice(chips, rng, kChannel3, rng() % 2 == 0);
     }},
    {"DAC on channel 6",
     [](TwinChips& chips, std::mt19937& rng) {
       all_voices(chips, rng);
       chips.reg(0x28, key_byte(5, 15));
     },
     [](TwinChips& chips, std::mt19937& rng) {
       if (rng() % 8 == 0) chips.reg(0x2B, static_cast<uint8_t>(rng() % 2 ? 0x80 : 0));
       chips.reg(0x2A, static_cast<uint8_t>(rng()));
       if (rng() % 6 == 0) chips.reg(0x28, key_byte(int(rng() % 6), int(rng() % 16)));
     }},
    {"silence after release",
     [](TwinChips& chips, std::mt19937& rng) {
       all_voices(chips, rng);
       for (int c = 0; c < 6; ++c) {
         // Mostly without vibrato, which lets a silent channel skip ahead.
         if (rng() % 4) chips.reg((c >= 3 ? 0x100 : 0) + 0xB4 + c % 3, static_cast<uint8_t>(rng() & 0xF0));
         chips.reg(0x28, key_byte(c, 15));
       }
     },
     [](TwinChips& chips, std::mt19937& rng) {
       const int c = int(rng() % 6);
       const int base = (c >= 3 ? 0x100 : 0) + c % 3;
       // Four batches in five key off the whole channel; otherwise a random operator mask is used.
       chips.reg(0x28, key_byte(c, rng() % 5 == 0 ? int(rng() % 16) : 0));
       chips.reg(base + 4 * int(rng() % 4) + 0x80, static_cast<uint8_t>(rng()));
       // Turned all the way down in the middle of a release: silent at once,
       // while operator 1's last output is still in the feedback history.
       if (rng() % 3 == 0) {
         for (int slot = 0; slot < 4; ++slot) chips.reg(base + 4 * slot + 0x40, 0x7F);
       }
     }},
};

class Ym2612Exactness : public ::testing::TestWithParam<int> {};

TEST_P(Ym2612Exactness, ShortcutsMatchThePlainStepSampleForSample) {
  const Script& script = kScripts[GetParam()];
  // Each script runs with and without the ladder effect. The seed differs per script and ladder,
  // so every run is repeatable.
  for (uint8_t ladder : {0, 1}) {
    std::mt19937 rng(1000u * unsigned(GetParam()) + ladder);
    TwinChips chips(ladder);
    script.setup(chips, rng);
    for (int batch = 0; batch < 400; ++batch) {
      script.between(chips, rng);
      // Batches from a single sample (a busy-wait on the status port) to a
      // whole frame.
      const int n = rng() % 4 == 0 ? int(1 + rng() % 4) : int(1 + rng() % 900);
      // ASSERT stops at the first divergence, since every later sample would differ as well.
      ASSERT_TRUE(chips.render(n)) << script.name << ", ladder " << int(ladder) << ", batch " << batch;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Ym2612Exactness, ::testing::Range(0, int(std::size(kScripts))),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Turns any character that is not a letter or digit into '_', because
                           // gtest parameter names may hold only alphanumerics and underscores.
                           std::string name = kScripts[info.param].name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

TEST(Ym2612Exactness, RestoredRecordsOfAnyBytesMatchThePlainStep) {
  // Save files can carry anything; the shortcuts must read such a record
  // exactly as the plain step does.
  std::mt19937 rng(777);
  for (int round = 0; round < 60; ++round) {
    std::vector<uint8_t> record(Ym2612::kRecordBytes);
    for (uint8_t& b : record) b = static_cast<uint8_t>(rng());
    if (round % 3 != 2) {
      // Mostly quiet operators, as a game between notes leaves them, some
      // still keyed on.
      for (int op = 0; op < 24; ++op) {
        // Offsets treat the record as the in-memory YmState: channels start at offset 0, each
        // holding its four operators first.
        const size_t at = size_t(op / 4) * sizeof(YmChannel) + size_t(op % 4) * sizeof(YmOperator);
        record[at + offsetof(YmOperator, env_state)] = static_cast<uint8_t>(rng() % 3);
        // Bytes 96..255 are masked by & 0x7F when used, so 200 acts as 72.
        record[at + offsetof(YmOperator, total_level)] = static_cast<uint8_t>(96 + rng() % 160);
        record[at + offsetof(YmOperator, key_on)] = static_cast<uint8_t>(rng() % 2);
        if (rng() % 2) {
          // Attenuation 0x300..0x3FF is copied in host byte order, giving operators that are
          // either faint or past the silence cut-off.
          const int32_t loud_or_silent = int32_t(0x300 + rng() % 0x100);
          std::memcpy(&record[at + offsetof(YmOperator, attenuation)], &loud_or_silent, 4);
        }
      }
      for (int c = 0; c < 6; ++c) {
        if (rng() % 2) record[size_t(c) * sizeof(YmChannel) + offsetof(YmChannel, pm_sensitivity)] = 0;
      }
    }
    if (round % 3 == 1) {
      // CSM with timer A about to overflow: channel 3 is keyed on in the
      // middle of a batch while it is silent.
      const size_t globals = offsetof(YmState, g);
      record[globals + offsetof(YmGlobals, reg27)] = 0x85;
      // On a little-endian host these two bytes set the counter to 0x3F0..0x3FF, a few samples
      // below the 1023 overflow.
      record[globals + offsetof(YmGlobals, timer_a_counter)] = static_cast<uint8_t>(0xF0 + rng() % 16);
      record[globals + offsetof(YmGlobals, timer_a_counter) + 1] = 3;
      // DAC off, so channel 6 is computed normally while CSM keys channel 3.
      record[globals + offsetof(YmGlobals, dac_enable)] = 0;
    }
    TwinChips chips(static_cast<uint8_t>(round % 2));
    chips.load(record);
    for (int batch = 0; batch < 6; ++batch) {
      // The first batch is a single sample, so the record is checked right after loading.
      const int n = batch == 0 ? 1 : int(1 + rng() % 300);
      ASSERT_TRUE(chips.render(n)) << "round " << round << ", batch " << batch;
    }
  }
}

}  // namespace

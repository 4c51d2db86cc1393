#include "console/sound/ym2612_voice.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "console/sound/ym2612_channel.h"
#include "console/sound/ym2612_phase.h"
#include "console/sound/ym2612_tables.h"

namespace {

// Highest log value that still gives a non-zero output.
constexpr int kLogCutoff = 3327;
// The negative half of the level table starts here: past the largest index
// the positive half can see (log-sine 2137 plus kYmSilentOffset).
constexpr int kSignStride = 5472;

enum Slot { kOp1 = 0, kOp3 = 1, kOp2 = 2, kOp4 = 3 };

// ym_operator_output folded into two lookups in one table: its first 1024
// entries map the 10-bit phase index to its log-sine value, with the sign
// half chosen by bit 9; from kLevels on, that plus 4 * attenuation maps to
// the signed output.
constexpr int kLevels = 1024;

struct YmWave {
  int16_t table[kLevels + 2 * kSignStride];
};

YmWave build_wave() {
  const YmTables& t = ym_tables();
  YmWave w{};
  for (int i = 0; i < 1024; ++i) {
    int log = t.log_sine[((i & 0x100) ? ~i : i) & 0xFF];
    w.table[i] = static_cast<int16_t>(log + ((i & 0x200) ? kSignStride : 0));
  }
  for (int l = 0; l < kSignStride; ++l) {
    int magnitude = l > kLogCutoff ? 0 : ((t.exponent[~l & 0xFF] | 0x400) * 4) >> (l >> 8);
    w.table[kLevels + l] = static_cast<int16_t>(magnitude);
    w.table[kLevels + kSignStride + l] = static_cast<int16_t>(-magnitude);
  }
  return w;
}

// Built on first use, after the tables it reads.
const YmWave& wave() {
  static const YmWave w = build_wave();
  return w;
}

// The algorithms that write the carried modulation.
constexpr bool carries(int algorithm) { return algorithm <= 3 || algorithm == 5; }

// Phases run in the top 20 bits of a 32-bit word, so that they wrap by
// themselves and bits 31-22 are the wave index.
constexpr int kPhaseShift = 12;

template <int Alg, bool Feedback, bool Mix>
void run(YmChannel& channel, const YmVoice& voice, int samples, YmPackedPair* mix, int32_t& peak) {
  const YmWave& w = wave();
  YmOperator* ops = channel.ops;
  uint32_t p1 = ops[kOp1].phase << kPhaseShift, p3 = ops[kOp3].phase << kPhaseShift;
  uint32_t p2 = ops[kOp2].phase << kPhaseShift, p4 = ops[kOp4].phase << kPhaseShift;
  const uint32_t s1 = voice.ops[kOp1].step << kPhaseShift, s3 = voice.ops[kOp3].step << kPhaseShift;
  const uint32_t s2 = voice.ops[kOp2].step << kPhaseShift, s4 = voice.ops[kOp4].step << kPhaseShift;
  const auto a1 = static_cast<size_t>(voice.ops[kOp1].level_offset + kLevels);
  const auto a3 = static_cast<size_t>(voice.ops[kOp3].level_offset + kLevels);
  const auto a2 = static_cast<size_t>(voice.ops[kOp2].level_offset + kLevels);
  const auto a4 = static_cast<size_t>(voice.ops[kOp4].level_offset + kLevels);
  const int feedback_shift = voice.feedback_shift;
  int previous = channel.op1_previous;
  int current = channel.op1_current;
  int delayed = channel.delayed;
  int top = peak;
  const int16_t* table = w.table;
  // The first lookup's entries are never negative, so widening them and
  // adding the offset in 64 bits gives the same index.
  auto out = [table](uint32_t phase, int modulation, size_t offset) {
    uint32_t index = ((phase >> 22) + static_cast<uint32_t>(modulation)) & 0x3FF;
    return static_cast<int>(table[static_cast<ptrdiff_t>(table[index]) + offset]);
  };
  auto carrier = [table](uint32_t phase, size_t offset) {
    return static_cast<int>(table[static_cast<ptrdiff_t>(table[phase >> 22]) + offset]);
  };
  for (int i = 0; i < samples; ++i) {
    int op1;
    if constexpr (Feedback) {
      op1 = out(p1, (previous + current) >> feedback_shift, a1);
    } else {
      op1 = carrier(p1, a1);
    }
    previous = current;
    current = op1;
    int op2, op3, op4, sum;
    if constexpr (Alg == 0) {
      op3 = out(p3, delayed >> 1, a3);
      op2 = out(p2, op1 >> 1, a2);
      op4 = out(p4, op3 >> 1, a4);
      delayed = op2;
      sum = op4;
    } else if constexpr (Alg == 1) {
      op3 = out(p3, delayed >> 1, a3);
      op2 = carrier(p2, a2);
      op4 = out(p4, op3 >> 1, a4);
      delayed = op1 + op2;
      sum = op4;
    } else if constexpr (Alg == 2) {
      op3 = out(p3, delayed >> 1, a3);
      op2 = carrier(p2, a2);
      op4 = out(p4, (op1 + op3) >> 1, a4);
      delayed = op2;
      sum = op4;
    } else if constexpr (Alg == 3) {
      op3 = carrier(p3, a3);
      op2 = out(p2, op1 >> 1, a2);
      op4 = out(p4, (delayed + op3) >> 1, a4);
      delayed = op2;
      sum = op4;
    } else if constexpr (Alg == 4) {
      op3 = carrier(p3, a3);
      op2 = out(p2, op1 >> 1, a2);
      op4 = out(p4, op3 >> 1, a4);
      sum = op2 + op4;
    } else if constexpr (Alg == 5) {
      op3 = out(p3, delayed >> 1, a3);
      op2 = out(p2, op1 >> 1, a2);
      op4 = out(p4, op1 >> 1, a4);
      delayed = op1;
      sum = op2 + op3 + op4;
    } else if constexpr (Alg == 6) {
      op3 = carrier(p3, a3);
      op2 = out(p2, op1 >> 1, a2);
      op4 = carrier(p4, a4);
      sum = op2 + op3 + op4;
    } else {
      op3 = carrier(p3, a3);
      op2 = carrier(p2, a2);
      op4 = carrier(p4, a4);
      sum = op1 + op2 + op3 + op4;
    }
    p1 += s1;
    p3 += s3;
    p2 += s2;
    p4 += s4;
    if constexpr (Mix) {
      // One operator alone stays inside the range; only sums need the clamp.
      int c = Alg <= 3 ? sum : std::clamp(sum, -8192, 8191);
      top = std::max(top, std::abs(c));
      mix[i] += ym_voice_mix(voice, c);
    }
  }
  ops[kOp1].phase = p1 >> kPhaseShift;
  ops[kOp3].phase = p3 >> kPhaseShift;
  ops[kOp2].phase = p2 >> kPhaseShift;
  ops[kOp4].phase = p4 >> kPhaseShift;
  channel.op1_previous = previous;
  channel.op1_current = current;
  if constexpr (carries(Alg)) channel.delayed = delayed;
  peak = top;
}

template <int Alg>
void run_algorithm(YmChannel& channel, const YmVoice& voice, int samples, YmPackedPair* mix, int32_t& peak) {
  if (voice.feedback_shift != 0) {
    if (mix) {
      run<Alg, true, true>(channel, voice, samples, mix, peak);
    } else {
      run<Alg, true, false>(channel, voice, samples, mix, peak);
    }
  } else if (mix) {
    run<Alg, false, true>(channel, voice, samples, mix, peak);
  } else {
    run<Alg, false, false>(channel, voice, samples, mix, peak);
  }
}

// A silent channel outputs 0 on every sample: only the history, the carried
// modulation and the phases move, the phases by a constant step.
void run_silent(YmChannel& channel, const YmVoice& voice, int samples) {
  channel.op1_previous = samples >= 2 ? 0 : channel.op1_current;
  channel.op1_current = 0;
  if (carries(channel.algorithm & 7)) channel.delayed = 0;
  // Phases wrap at 20 bits, which divide the 32 of the product.
  auto count = static_cast<uint32_t>(samples);
  for (int slot = 0; slot < 4; ++slot) {
    YmOperator& op = channel.ops[slot];
    op.phase = (op.phase + count * voice.ops[slot].step) & 0xFFFFF;
  }
}

}  // namespace

void ym_build_voice(YmVoice& voice, const YmChannel& channel, const YmGlobals& g, bool ladder) {
  const YmTables& t = ym_tables();
  const int pms = channel.pm_sensitivity & 7;
  voice.silent = true;
  for (int slot = 0; slot < 4; ++slot) {
    const YmOperator& op = channel.ops[slot];
    int a = ym_total_attenuation(op, channel, g);
    voice.ops[slot].level_offset = a < 832 ? 4 * a : kYmSilentOffset;
    voice.silent &= a >= 832;
    uint32_t step = op.increment;
    if (pms != 0) {
      int vibrato = t.vibrato[(op.fnum >> 4) & 0x7F][pms][g.pm_step & 31];
      if (vibrato != 0) step = ym_phase_step(op.fnum * 2 + vibrato, op);
    }
    voice.ops[slot].step = step;
  }
  const int feedback = channel.feedback & 7;
  voice.feedback_shift = feedback ? 10 - feedback : 0;
  const bool left = channel.left != 0;
  const bool right = channel.right != 0;
  auto pair = [](int64_t l, int64_t r) { return l + r * (int64_t{1} << 32); };
  voice.sides = pair(left ? 1 : 0, right ? 1 : 0);
  voice.bias[0] = ladder ? pair(128, 128) : 0;
  voice.bias[1] = ladder ? pair(left ? -96 : -128, right ? -96 : -128) : 0;
}

void ym_run_voice(YmChannel& channel, const YmVoice& voice, int samples, YmPackedPair* mix, int32_t& peak) {
  if (samples <= 0) return;
  if (voice.silent) {
    run_silent(channel, voice, samples);
    return;
  }
  switch (channel.algorithm & 7) {
    case 0:
      run_algorithm<0>(channel, voice, samples, mix, peak);
      break;
    case 1:
      run_algorithm<1>(channel, voice, samples, mix, peak);
      break;
    case 2:
      run_algorithm<2>(channel, voice, samples, mix, peak);
      break;
    case 3:
      run_algorithm<3>(channel, voice, samples, mix, peak);
      break;
    case 4:
      run_algorithm<4>(channel, voice, samples, mix, peak);
      break;
    case 5:
      run_algorithm<5>(channel, voice, samples, mix, peak);
      break;
    case 6:
      run_algorithm<6>(channel, voice, samples, mix, peak);
      break;
    default:
      run_algorithm<7>(channel, voice, samples, mix, peak);
      break;
  }
}

// The PSG's render: stretches in which every channel holds still cost one
// phase step per sample, and only the samples in which a level changes are
// integrated piece by piece.
#include "console/sound/psg.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

void Psg::render(int samples, double clock, double output_rate, int32_t* out) {
  if (samples <= 0) return;
  double ticks_per_sample = clock / 16.0 / output_rate;
  if (!std::isfinite(ticks_per_sample) || ticks_per_sample <= 0.0) {
    std::memset(out, 0, sizeof(int32_t) * samples);
    return;
  }
  sanitize();
  const std::array<int32_t, 16>& volume = volume_table();
  // A channel at volume 0 adds lrint(0 * integral / t) = 0 whatever its wave
  // did, so only the heard channels are integrated; with none heard only
  // the clock runs.
  unsigned heard = 0;
  for (int c = 0; c < 4; ++c) {
    if (volume[state_.attenuations[c] & 15] != 0) heard |= 1u << c;
  }
  if (heard == 0) {
    std::memset(out, 0, sizeof(int32_t) * samples);
    advance_ticks(count_ticks(samples, ticks_per_sample));
    return;
  }
  if (!(ticks_per_sample >= 1.0 && ticks_per_sample < kMaxWalkTicks)) {
    render_by_ticks(samples, ticks_per_sample, heard, out);
    return;
  }
  int32_t steady[4];
  for (int c = 0; c < 4; ++c) steady[c] = volume[state_.attenuations[c] & 15];
  // Between reloads every channel holds still, and each sample is the sum
  // of the steady levels: such a stretch only walks the tick phase and
  // counts its ticks, and the counters and peaks catch up at its end. Only
  // the channels heard (and tone 2 while it clocks heard noise) end a
  // stretch; the silent ones are counted on in bulk.
  unsigned watched = heard & 7;
  if (heard & 8) watched |= (state_.noise_control & 3) == 3 ? 4 : 8;
  int i = 0;
  while (i < samples) {
    const int limit = ticks_before_change(watched);
    const int32_t held = held_sum(steady);
    const int stretch_start = i;
    int passed = 0;
    Walk walk;
    for (;;) {
      walk = walk_sample(state_.tick_phase, ticks_per_sample);
      if (passed + walk.ticks >= limit) break;
      passed += walk.ticks;
      out[i] = held;
      if (++i == samples) break;
    }
    end_stretch(passed, i > stretch_start, steady, watched);
    if (i == samples) break;
    out[i++] = render_sample(walk, ticks_per_sample, steady);
  }
}

// Ticks that may pass before a watched channel's level can change: a
// counter at v (0 counts as 1) reloads on tick v and flips its output then.
// The noise is heard through the LFSR, which shifts only when its flip-flop
// rises, so a falling flip may pass inside the stretch; at rate 3 it moves
// only when tone 2 rises, which needs tone 2 to reload first. Some channel
// is always watched while any is heard.
int Psg::ticks_before_change(unsigned watched) const {
  int limit = std::numeric_limits<int>::max();
  for (int c = 0; c < 3; ++c) {
    if (watched & (1u << c)) limit = std::min(limit, std::max(state_.counters[c], 1));
  }
  if (watched & 8) {
    const int rate = state_.noise_control & 3;
    const int falls_first = state_.outputs[3] > 0 ? 16 << rate : 0;
    limit = std::min(limit, std::max(state_.counters[3], 1) + falls_first);
  }
  return limit;
}

// Moves the noise counter (rate 0-2) on by `ticks`, no more than one of its
// periods past its next reload; returns whether its flip-flop flipped.
bool Psg::count_noise(int ticks) {
  int32_t& counter = state_.counters[3];
  const int first = std::max(counter, 1);
  if (ticks < first) {
    counter -= ticks;
    return false;
  }
  counter = (16 << (state_.noise_control & 3)) - (ticks - first);
  state_.outputs[3] = state_.outputs[3] > 0 ? -1 : 1;
  return true;
}

// The sample of channels holding still: each at its full level, signed by
// its output (the LFSR's bit 0 for the noise).
int32_t Psg::held_sum(const int32_t steady[4]) const {
  int32_t sum = 0;
  for (int c = 0; c < 3; ++c) sum += state_.outputs[c] > 0 ? steady[c] : -steady[c];
  return sum + ((state_.lfsr & 1) ? steady[3] : -steady[3]);
}

// Closes a stretch in which `passed` ticks went by without a watched
// channel changing its level: their counters move as render_sample's steady
// branches move them one sample at a time. The silent channels reload and
// flip as often as the ticks make them, in the closed form of the silent
// render (their level is 0 whatever their wave, and the noise's shifts
// depend only on how many there are). A channel's peak is its full level
// once it has held still for a sample.
void Psg::end_stretch(int passed, bool any_sample, const int32_t steady[4], unsigned watched) {
  int64_t tone2_rises = 0;
  for (int c = 0; c < 3; ++c) {
    if (watched & (1u << c)) {
      state_.counters[c] -= passed;
    } else {
      const int64_t rises = advance_counter(c, period_ticks(state_.periods[c]), passed);
      if (c == 2) tone2_rises = rises;
    }
  }
  const int rate = state_.noise_control & 3;
  if (watched & 8) {
    count_noise(passed);
  } else {
    // At rate 3 a watched tone 2 did not reload, so it did not rise either.
    shift_lfsr_times(rate == 3 ? tone2_rises : advance_counter(3, 16 << rate, passed));
  }
  if (!any_sample) return;
  for (int c = 0; c < 4; ++c) channel_peaks_[c] = std::max(channel_peaks_[c], steady[c]);
}

// One sample in which some channel may reload: a channel that holds still
// through it takes its full level, the others are integrated piece by piece.
int32_t Psg::render_sample(const Walk& walk, double ticks_per_sample, const int32_t steady[4]) {
  auto level_of = [&](int c, double integral) {
    return static_cast<int32_t>(std::lrint(steady[c] * integral / ticks_per_sample));
  };
  // A channel that holds still through the sample integrates to the sum
  // of the pieces, which is the sample's length within a few units in the
  // last place; lrint(volume * sum / length) is then the volume itself.
  unsigned tone2_rises = 0;  // bit j: tone 2 rose on tick j of the sample
  int32_t levels[4];
  for (int c = 0; c < 3; ++c) {
    int32_t& counter = state_.counters[c];
    if (std::max(counter, 1) > walk.ticks) {
      counter -= walk.ticks;
      levels[c] = state_.outputs[c] > 0 ? steady[c] : -steady[c];
    } else {
      levels[c] = level_of(c, run_tone(c, walk, c == 2 ? &tone2_rises : nullptr));
    }
  }
  // Noise periods are 16 ticks or more and a sample spans 16 ticks at most,
  // so the flip-flop flips at most once in it; a falling flip leaves the
  // LFSR, and so the noise, holding still.
  const int rate = state_.noise_control & 3;
  const bool noise_rises = rate == 3 ? tone2_rises != 0
                                     : std::max(state_.counters[3], 1) <= walk.ticks && state_.outputs[3] <= 0;
  if (!noise_rises) {
    if (rate != 3) count_noise(walk.ticks);
    levels[3] = (state_.lfsr & 1) ? steady[3] : -steady[3];
  } else {
    levels[3] = level_of(3, run_noise(walk, tone2_rises));
  }
  // A channel at volume 0 has level 0 and adds nothing.
  int32_t sum = 0;
  for (int c = 0; c < 4; ++c) {
    channel_peaks_[c] = std::max(channel_peaks_[c], std::abs(levels[c]));
    sum += levels[c];
  }
  return sum;
}

// The walk of render_by_ticks through one sample without the integration,
// in closed form: the rest of the current tick, then whole ticks of length
// 1, then what is left. Taking 1 off a value of at least 1 is exact, so the
// pieces and the new phase come out bit for bit as the walk's.
Psg::Walk Psg::walk_sample(double& phase, double ticks_per_sample) {
  Walk walk;
  walk.first = 1.0 - phase;
  if (ticks_per_sample < walk.first) {
    walk.ticks = 0;
    walk.last = ticks_per_sample;
    phase += ticks_per_sample;
    return walk;
  }
  double rest = ticks_per_sample - walk.first;
  auto whole_ticks = static_cast<int>(rest);
  walk.ticks = 1 + whole_ticks;
  walk.last = rest - whole_ticks;
  phase = walk.last;
  return walk;
}

// Tone `c` over one sample whose walk crosses its next flip: its integral
// over the pieces, with the counter and output moved as tick() moves them.
double Psg::run_tone(int c, const Walk& walk, unsigned* rises) {
  int32_t& counter = state_.counters[c];
  int32_t& output = state_.outputs[c];
  const int ticks = walk.ticks;
  const int period = period_ticks(state_.periods[c]);
  double integral = 0.0;
  for (int j = 0;; ++j) {
    double piece = walk.piece(j);
    integral += output > 0 ? piece : -piece;
    if (j == ticks) break;
    if (--counter <= 0) {
      counter = period;
      output = output > 0 ? -1 : 1;
      if (rises && output > 0) *rises |= 1u << j;
    }
  }
  return integral;
}

// The noise channel over one sample in which its LFSR may shift, after the
// tones (tone 2's rises clock it at rate 3).
double Psg::run_noise(const Walk& walk, unsigned tone2_rises) {
  const int rate = state_.noise_control & 3;
  int32_t& counter = state_.counters[3];
  const int ticks = walk.ticks;
  double integral = 0.0;
  for (int j = 0;; ++j) {
    double piece = walk.piece(j);
    integral += (state_.lfsr & 1) ? piece : -piece;
    if (j == ticks) break;
    if (rate == 3) {
      if ((tone2_rises >> j) & 1) shift_lfsr();
    } else if (--counter <= 0) {
      counter = 16 << rate;
      state_.outputs[3] = state_.outputs[3] > 0 ? -1 : 1;
      if (state_.outputs[3] > 0) shift_lfsr();
    }
  }
  return integral;
}

// The general walk, tick by tick, for clocks so far above the output rate
// that a sample spans many ticks.
void Psg::render_by_ticks(int samples, double ticks_per_sample, unsigned heard, int32_t* out) {
  const std::array<int32_t, 16>& volume = volume_table();
  for (int i = 0; i < samples; ++i) {
    double integral[4] = {};
    double remaining = ticks_per_sample;
    for (;;) {
      double piece = 1.0 - state_.tick_phase;
      bool crosses = remaining >= piece;
      if (!crosses) piece = remaining;
      for (int c = 0; c < 3; ++c) integral[c] += state_.outputs[c] > 0 ? piece : -piece;
      integral[3] += (state_.lfsr & 1) ? piece : -piece;
      if (!crosses) {
        state_.tick_phase += piece;
        break;
      }
      remaining -= piece;
      state_.tick_phase = 0.0;
      tick();
    }
    int32_t sum = 0;
    for (unsigned h = heard; h != 0; h &= h - 1) {
      int c = std::countr_zero(h);
      auto level = static_cast<int32_t>(
          std::lrint(volume[state_.attenuations[c] & 15] * integral[c] / ticks_per_sample));
      channel_peaks_[c] = std::max(channel_peaks_[c], std::abs(level));
      sum += level;
    }
    out[i] = sum;
  }
}

// The sample walk of render without the integration: the same floating-point
// steps, so the tick phase ends bit for bit where render leaves it.
int64_t Psg::count_ticks(int samples, double ticks_per_sample) {
  int64_t ticks = 0;
  double phase = state_.tick_phase;
  if (ticks_per_sample >= 1.0 && ticks_per_sample < kMaxWalkTicks) {
    for (int i = 0; i < samples; ++i) ticks += walk_sample(phase, ticks_per_sample).ticks;
    state_.tick_phase = phase;
    return ticks;
  }
  for (int i = 0; i < samples; ++i) {
    double remaining = ticks_per_sample;
    for (;;) {
      double piece = 1.0 - phase;
      if (remaining < piece) {
        phase += remaining;
        break;
      }
      remaining -= piece;
      phase = 0.0;
      ++ticks;
    }
  }
  state_.tick_phase = phase;
  return ticks;
}

// Sample loop and the output DAC.
#include "console/sound/ym2612.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "console/sound/ym2612_channel.h"
#include "console/sound/ym2612_envelope.h"
#include "console/sound/ym2612_phase.h"

namespace {

constexpr int kDacChannel = 5;
constexpr int kBusyPerSample = 24;
constexpr int kEnvelopeDivider = 3;

}  // namespace

void Ym2612::render(int samples, int32_t* out) {
  if (samples <= 0) return;
  YmGlobals& g = state_.g;
  // Registers only change between batches, so the increments of marked
  // channels are as due before the first sample as at it.
  if (g.dirty_channels) {
    for (int c = 0; c < 6; ++c) {
      if (g.dirty_channels & (1 << c)) ym_update_increments(state_.channels[c], c, g);
    }
    g.dirty_channels = 0;
    voices_valid_ = false;
  }
  if (!voices_valid_ || voices_ladder_ != ladder_effect) prepare_voices();
  if (by_voices_) {
    for (int pos = 0; pos < samples;) {
      int span = span_length(std::min(samples - pos, kSpanLimit));
      render_span(span, out + 2 * pos);
      unsigned changed = advance_span(span);
      for (int c = 0; changed != 0; ++c, changed >>= 1) {
        if (changed & 1) build_voice(c);
      }
      pos += span;
    }
  } else {
    render_per_sample(samples, out);
    voices_valid_ = false;
  }
  int64_t busy = int64_t{g.busy} - int64_t{kBusyPerSample} * samples;
  g.busy = static_cast<int32_t>(std::max<int64_t>(busy, 0));
}

void Ym2612::render_per_sample(int samples, int32_t* out) {
  find_shortcuts();
  for (int i = 0; i < samples; ++i) {
    position_ = i;
    render_sample(out + 2 * i);
  }
  for (int c = 0; c < 6; ++c) {
    if ((parked_channels_ >> c) & 1) unpark(c, samples);
  }
}

// Rendering by voices needs every change of the output stage to come from an
// envelope or LFO step. SSG-EG acts on every sample and CSM keys channel 3
// on from the timer, so those records go sample by sample, as do restored
// records whose feedback history or envelope prescaler is out of range.
void Ym2612::prepare_voices() {
  const YmGlobals& g = state_.g;
  voices_valid_ = true;
  voices_ladder_ = ladder_effect;
  by_voices_ = (g.reg27 & 0xC0) != 0x80 && !g.csm_key_on && g.env_prescaler <= 2;
  lfo_channels_ = 0;
  for (int c = 0; c < 6; ++c) {
    const YmChannel& channel = state_.channels[c];
    for (const YmOperator& op : channel.ops) {
      if (op.ssg_mode & 8) by_voices_ = false;
      if (op.am_enable && (channel.am_sensitivity & 3)) lfo_channels_ |= static_cast<uint8_t>(1 << c);
    }
    if (channel.pm_sensitivity & 7) lfo_channels_ |= static_cast<uint8_t>(1 << c);
    for (int32_t stored : {channel.op1_previous, channel.op1_current, channel.delayed}) {
      if (stored < -32768 || stored > 32767) by_voices_ = false;
    }
  }
  if (!by_voices_) return;
  for (int c = 0; c < 6; ++c) build_voice(c);
}

void Ym2612::build_voice(int c) {
  const YmChannel& channel = state_.channels[c];
  ym_build_voice(voices_[c], channel, state_.g, ladder_effect != 0);
  int shift = -1;
  for (const YmOperator& op : channel.ops) {
    int s = ym_envelope_shift(op);
    if (s >= 0 && (shift < 0 || s < shift)) shift = s;
  }
  env_shift_[c] = static_cast<int8_t>(shift);
  env_shift_min_ = -1;
  for (int8_t s : env_shift_) {
    if (s >= 0 && (env_shift_min_ < 0 || s < env_shift_min_)) env_shift_min_ = s;
  }
}

// Samples up to and including the first one after which an LFO step or an
// envelope step may change a voice.
int Ym2612::span_length(int limit) const {
  const YmGlobals& g = state_.g;
  int span = limit;
  if (g.lfo_enable) {
    uint32_t period = ym_tables().lfo_period[g.lfo_rate & 7];
    uint32_t until = g.lfo_counter + 1 >= period ? 1 : period - g.lfo_counter;
    if (until < static_cast<uint32_t>(span)) span = static_cast<int>(until);
  }
  if (env_shift_min_ >= 0) {
    const uint32_t mask = (1u << env_shift_min_) - 1;
    uint32_t counter = g.env_counter;
    for (int j = 2 - static_cast<int>(g.env_prescaler); j < span; j += kEnvelopeDivider) {
      counter = counter >= 4095 ? 1 : counter + 1;
      if ((counter & mask) == 0) {
        span = j + 1;
        break;
      }
    }
  }
  return span;
}

void Ym2612::render_span(int samples, int32_t* out) {
  const YmGlobals& g = state_.g;
  const bool dac = g.dac_enable != 0;
  // What silent channels and the DAC add is the same on every sample.
  YmPackedPair base = 0;
  for (int c = 0; c < 6; ++c) {
    const YmVoice& voice = voices_[c];
    if (c == kDacChannel && dac) {
      int value = std::clamp(static_cast<int>(g.dac_value), -8192, 8191);
      channel_peaks_[c] = std::max(channel_peaks_[c], static_cast<int32_t>(std::abs(value)));
      base += ym_voice_mix(voice, value);
    } else if (voice.silent) {
      base += voice.bias[0];
    }
  }
  for (int i = 0; i < samples; ++i) span_mix_[i] = base;
  for (int c = 0; c < 6; ++c) {
    bool heard = !(c == kDacChannel && dac);
    ym_run_voice(state_.channels[c], voices_[c], samples, heard ? span_mix_ : nullptr, channel_peaks_[c]);
  }
  for (int i = 0; i < samples; ++i) {
    out[2 * i] = ym_unpack_left(span_mix_[i]);
    out[2 * i + 1] = ym_unpack_right(span_mix_[i]);
  }
}

// The LFO, envelope and timer work of `samples` samples, of which only the
// last may step the LFO or an envelope; returns the channels whose voices
// that changed.
unsigned Ym2612::advance_span(int samples) {
  YmGlobals& g = state_.g;
  unsigned changed = 0;
  if (g.lfo_enable) {
    g.lfo_counter += static_cast<uint32_t>(samples - 1);
    ym_lfo_step(g);
    if (g.lfo_counter == 0) changed |= lfo_channels_;
  }
  uint32_t ticks_and_phase = g.env_prescaler + static_cast<uint32_t>(samples);
  uint32_t ticks = ticks_and_phase / kEnvelopeDivider;
  g.env_prescaler = ticks_and_phase % kEnvelopeDivider;
  for (uint32_t t = 0; t < ticks; ++t) g.env_counter = g.env_counter >= 4095 ? 1 : g.env_counter + 1;
  if (ticks != 0 && g.env_prescaler == 0 && env_shift_min_ >= 0 &&
      (g.env_counter & ((1u << env_shift_min_) - 1)) == 0) {
    for (int c = 0; c < 6; ++c) {
      if (env_shift_[c] < 0 || (g.env_counter & ((1u << env_shift_[c]) - 1)) != 0) continue;
      for (YmOperator& op : state_.channels[c].ops) {
        if (op.env_state != kEnvOff) ym_envelope_step(op, g.env_counter);
      }
      changed |= 1u << c;
    }
  }
  advance_timers(samples);
  return changed;
}

// Within one batch no register is written, so an operator's SSG-EG switch
// holds throughout, and a quiet channel stays quiet until something keys one
// of its operators on, which inside a batch only CSM does (see run_timers).
void Ym2612::find_shortcuts() {
  ssg_operators_ = 0;
  quiet_channels_ = 0;
  parked_channels_ = 0;
  for (int c = 0; c < 6; ++c) {
    const YmChannel& channel = state_.channels[c];
    for (int slot = 0; slot < 4; ++slot) {
      if (channel.ops[slot].ssg_mode & 8) ssg_operators_ |= 1u << (4 * c + slot);
    }
    if (ym_channel_is_quiet(channel)) become_quiet(c, 0);
  }
  update_parked_mix();
}

// A quiet channel without vibrato and not replaced by the DAC is parked: its
// per-sample work is skipped and caught up in one step when it leaves the
// park. Its phases move by the same increment every sample.
void Ym2612::become_quiet(int c, int from) {
  quiet_channels_ |= static_cast<uint8_t>(1 << c);
  bool dac = c == kDacChannel && state_.g.dac_enable;
  if ((state_.channels[c].pm_sensitivity & 7) != 0 || dac) return;
  parked_channels_ |= static_cast<uint8_t>(1 << c);
  parked_from_[c] = from;
}

// Catches a parked channel up to just before sample `until` of the batch.
void Ym2612::unpark(int c, int until) {
  ym_quiet_channel_skip(state_.channels[c], until - parked_from_[c]);
  parked_channels_ &= static_cast<uint8_t>(~(1 << c));
  update_parked_mix();
}

// A silent channel's output is 0, which the ladder turns into +128 on both
// sides whether or not the side is enabled.
void Ym2612::update_parked_mix() {
  parked_mix_ = ladder_effect ? 128 * std::popcount(static_cast<unsigned>(parked_channels_)) : 0;
}

void Ym2612::render_sample(int32_t* out) {
  YmGlobals& g = state_.g;
  if (g.dirty_channels) {
    for (int c = 0; c < 6; ++c) {
      if (g.dirty_channels & (1 << c)) ym_update_increments(state_.channels[c], c, g);
    }
    g.dirty_channels = 0;
  }
  for (uint32_t ssg = ssg_operators_; ssg != 0; ssg &= ssg - 1) {
    int index = std::countr_zero(ssg);
    ym_ssg_update(state_.channels[index >> 2].ops[index & 3]);
  }

  int32_t left = parked_mix_;
  int32_t right = parked_mix_;
  for (unsigned live = ~parked_channels_ & 0x3Fu; live != 0; live &= live - 1) {
    int c = std::countr_zero(live);
    YmChannel& channel = state_.channels[c];
    int output =
        (quiet_channels_ >> c) & 1 ? ym_quiet_channel_output(channel, g) : ym_channel_output(channel, g);
    if (c == kDacChannel && g.dac_enable) output = std::clamp(static_cast<int>(g.dac_value), -8192, 8191);
    channel_peaks_[c] = std::max(channel_peaks_[c], static_cast<int32_t>(std::abs(output)));
    // The output DAC only has 9 bits.
    int c9 = output & ~0x1F;
    if (!ladder_effect) {
      if (channel.left) left += c9;
      if (channel.right) right += c9;
    } else if (output < 0) {
      left += channel.left ? c9 - 96 : -128;
      right += channel.right ? c9 - 96 : -128;
    } else {
      left += channel.left ? c9 + 128 : 128;
      right += channel.right ? c9 + 128 : 128;
    }
  }
  out[0] = left;
  out[1] = right;

  ym_lfo_step(g);
  if (++g.env_prescaler >= kEnvelopeDivider) {
    g.env_prescaler = 0;
    run_envelopes();
  }
  run_timers();
}

void Ym2612::run_envelopes() {
  YmGlobals& g = state_.g;
  g.env_counter = g.env_counter >= 4095 ? 1 : g.env_counter + 1;
  bool parked_more = false;
  for (int c = 0; c < 6; ++c) {
    YmChannel& channel = state_.channels[c];
    bool fell_silent = false;
    for (YmOperator& op : channel.ops) {
      if (op.env_state == kEnvOff) continue;
      ym_envelope_step(op, g.env_counter);
      fell_silent |= op.env_state == kEnvOff;
    }
    // A release that ends may leave the whole channel silent for the rest of
    // the batch, from the next sample on.
    if (fell_silent && !((quiet_channels_ >> c) & 1) && ym_channel_is_quiet(channel)) {
      become_quiet(c, position_ + 1);
      parked_more = true;
    }
  }
  if (parked_more) update_parked_mix();
}

void Ym2612::save_record(uint8_t* out) const { std::memcpy(out, &state_, sizeof(state_)); }

// Restored bytes are taken as they are: every table lookup masks or clamps
// its index, so no value can reach outside a table.
void Ym2612::load_record(const uint8_t* in) {
  std::memcpy(&state_, in, sizeof(state_));
  voices_valid_ = false;
}

void Ym2612::take_channel_peaks(int32_t peaks[6]) {
  std::memcpy(peaks, channel_peaks_, sizeof(channel_peaks_));
  std::memset(channel_peaks_, 0, sizeof(channel_peaks_));
}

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
  find_shortcuts();
  for (int i = 0; i < samples; ++i) {
    position_ = i;
    render_sample(out + 2 * i);
  }
  for (int c = 0; c < 6; ++c) {
    if ((parked_channels_ >> c) & 1) unpark(c, samples);
  }
  YmGlobals& g = state_.g;
  int64_t busy = int64_t{g.busy} - int64_t{kBusyPerSample} * samples;
  g.busy = static_cast<int32_t>(std::max<int64_t>(busy, 0));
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
void Ym2612::load_record(const uint8_t* in) { std::memcpy(&state_, in, sizeof(state_)); }

void Ym2612::take_channel_peaks(int32_t peaks[6]) {
  std::memcpy(peaks, channel_peaks_, sizeof(channel_peaks_));
  std::memset(channel_peaks_, 0, sizeof(channel_peaks_));
}

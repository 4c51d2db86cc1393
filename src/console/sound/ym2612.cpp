// Sample loop and the output DAC.
#include "console/sound/ym2612.h"

#include <algorithm>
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
  for (int i = 0; i < samples; ++i) render_sample(out + 2 * i);
  YmGlobals& g = state_.g;
  int64_t busy = int64_t{g.busy} - int64_t{kBusyPerSample} * samples;
  g.busy = static_cast<int32_t>(std::max<int64_t>(busy, 0));
}

void Ym2612::render_sample(int32_t* out) {
  YmGlobals& g = state_.g;
  if (g.dirty_channels) {
    for (int c = 0; c < 6; ++c) {
      if (g.dirty_channels & (1 << c)) ym_update_increments(state_.channels[c], c, g);
    }
    g.dirty_channels = 0;
  }
  for (YmChannel& channel : state_.channels) {
    for (YmOperator& op : channel.ops) ym_ssg_update(op);
  }

  int32_t left = 0;
  int32_t right = 0;
  for (int c = 0; c < 6; ++c) {
    YmChannel& channel = state_.channels[c];
    int output = ym_channel_output(channel, g);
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
  for (YmChannel& channel : state_.channels) {
    for (YmOperator& op : channel.ops) {
      if (op.env_state != kEnvOff) ym_envelope_step(op, g.env_counter);
    }
  }
}

void Ym2612::save_record(uint8_t* out) const { std::memcpy(out, &state_, sizeof(state_)); }

// Restored bytes are taken as they are: every table lookup masks or clamps
// its index, so no value can reach outside a table.
void Ym2612::load_record(const uint8_t* in) { std::memcpy(&state_, in, sizeof(state_)); }

void Ym2612::take_channel_peaks(int32_t peaks[6]) {
  std::memcpy(peaks, channel_peaks_, sizeof(channel_peaks_));
  std::memset(channel_peaks_, 0, sizeof(channel_peaks_));
}

/*
 * Resamples interleaved 32-bit stereo into 16-bit stereo. Each input frame is optionally
 * low-passed, DC-blocked and scaled into a four-frame history. A fractional position then steps
 * through the middle interval, emitting one interpolated, soft-clipped frame per step. Filter
 * states, history and position persist across process calls, so consecutive blocks join without a
 * seam.
 */
#include "session/audio_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kDcPole = 0.9988f;
// Headroom so that loud passages reach the soft clip less often.
constexpr float kHeadroom = 0.9f;
constexpr float kClipKnee = 24000.0f;
constexpr float kClipRange = 8767.0f;  // knee + range = 32767

// No rate this program uses comes near it, but a step of zero (an infinite
// trim or output rate) would emit output frames without end.
constexpr double kMinStep = 1.0 / 64.0;

bool usable_rate(double rate) { return rate > 0 && std::isfinite(rate); }

double step_for(const AudioResampler& r, double trim) {
  if (!usable_rate(trim)) trim = 1.0;
  // Gives input frames per output frame, e.g. 53267 / 48000 ≈ 1.11; a trim of 1.01 lowers it to
  // about 1.099.
  return std::max(r.native_rate / r.output_rate / trim, kMinStep);
}

}  // namespace

int16_t soft_clip(float value) {
  float magnitude = std::fabs(value);
  if (magnitude > kClipKnee)
    magnitude = kClipKnee + kClipRange * std::tanh((magnitude - kClipKnee) / kClipRange);
  // Example: 30000 is above the knee, so it becomes 24000 + 8767·tanh(6000/8767) ≈ 29208; tanh
  // stays below 1, so no result passes 32767.
  return int16_t(value < 0 ? -magnitude : magnitude);
}

void AudioResampler::configure(double native, double output, int filter, float new_gain) {
  native_rate = usable_rate(native) ? native : 53267.0;
  output_rate = usable_rate(output) ? output : 48000.0;
  gain = new_gain;
  const double corner = filter >= 1 && filter <= 2 ? kAudioFilterCorners[filter] : 0.0;
  // One-pole coefficient 1 − e^(−2π·corner/rate): model 1 at 53267 Hz gives about 0.33.
  lowpass_alpha = corner > 0 ? float(1.0 - std::exp(-2.0 * std::numbers::pi * corner / native_rate)) : 0.0f;
  clear();
}

void AudioResampler::clear() {
  for (int ch = 0; ch < 2; ++ch) {
    lowpass[ch] = previous_input[ch] = dc_state[ch] = 0.0f;
    for (auto& frame : history) frame[ch] = 0.0f;
  }
  position = 0.0;
}

size_t AudioResampler::max_output_frames(int frames, double trim) const {
  if (frames <= 0) return 0;
  // Example: 100 frames at step 1.11 gives ceil(90.1) = 91, plus two, which is 93.
  return size_t(std::ceil(double(frames) / step_for(*this, trim))) + 2;
}

size_t AudioResampler::process(const int32_t* input, int frames, double trim, std::vector<int16_t>& out) {
  if (frames <= 0) return 0;
  const double step = step_for(*this, trim);
  const size_t start = out.size();
  // Sized once for the worst case and cut back, so the caller's reserve holds.
  out.resize(start + 2 * max_output_frames(frames, trim));
  int16_t* write = out.data() + start;
  const float scale = gain * kHeadroom;
  for (int i = 0; i < frames; ++i) {
    for (int ch = 0; ch < 2; ++ch) {
      float x = float(input[2 * i + ch]);
      if (lowpass_alpha != 0.0f) {
        lowpass[ch] += lowpass_alpha * (x - lowpass[ch]);
        x = lowpass[ch];
      }
      const float h = x - previous_input[ch] + kDcPole * dc_state[ch];
      previous_input[ch] = x;
      dc_state[ch] = h;
      history[0][ch] = history[1][ch];
      history[1][ch] = history[2][ch];
      history[2][ch] = history[3][ch];
      history[3][ch] = h * scale;
    }
    while (position < 1.0) {
      const float t = float(position);
      for (int ch = 0; ch < 2; ++ch) {
        const float v = history[0][ch], w = history[1][ch], a = history[2][ch], z = history[3][ch];
        // Catmull-Rom between w and a: t = 0 yields w and t = 1 yields a, with v and z shaping the
        // slope.
        const float y =
            w + t * 0.5f * ((a - v) + t * ((2 * v - 5 * w + 4 * a - z) + t * (3 * (w - a) + z - v)));
        *write++ = soft_clip(y);
      }
      position += step;
    }
    // What remains, in [0, step), carries into the next frame and the next call.
    position -= 1.0;
  }
  const size_t written = size_t(write - (out.data() + start)) / 2;
  out.resize(start + 2 * written);
  return written;
}

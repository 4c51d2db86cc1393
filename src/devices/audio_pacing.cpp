#include "devices/audio_pacing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "devices/audio.h"

namespace {

// How fast a remembered long pass is forgotten, in seconds per second: after
// a stall the extra latency melts away within seconds, while passes that
// keep being long (every present) keep it up.
constexpr double kOverrunRelax = 0.02;
// Passes this much late are scheduling noise, not waits to cover.
constexpr double kOverrunNoise = 0.004;
constexpr double kOverrunSpare = 1.25;

}  // namespace

double audio_rate_trim(int queued_frames, bool recording, int target) {
  if (recording) return 1.0;
  target = std::max(target, 1);
  const double error = double(target - queued_frames) / target;
  return 1.0 + kAudioMaxTrim * std::clamp(error, -1.0, 1.0);
}

void submit_tick_audio(Audio& audio, const std::vector<int16_t>& buffer, int refill) {
  const int frames = int(buffer.size() / 2);
  if (frames == 0) return;
  const int queued = audio.queued();
  if (queued < kAudioLowWater) {
    static const std::array<int16_t, kAudioMaxTarget* 2> silence = {};
    const int missing = std::min(refill, kAudioMaxTarget) - queued;
    if (missing > 0) audio.submit(silence.data(), missing);
  }
  audio.submit(buffer.data(), frames);
}

void AudioQueueDepth::observe_pass(double pass_seconds, double period) {
  if (!(pass_seconds >= 0.0)) return;
  const double late = pass_seconds - period;
  overrun_ = std::max(0.0, overrun_ - kOverrunRelax * std::max(pass_seconds, 0.0));
  if (late > kOverrunNoise) overrun_ = std::max(overrun_, late);
}

int AudioQueueDepth::target() const {
  const double extra = overrun_ * kOverrunSpare * kAudioSampleRate;
  return std::min(kAudioMaxTarget, kAudioTargetQueued + int(std::lround(extra)));
}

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

// The playback rate is averaged over about this many seconds: the device
// takes frames in pulls of hundreds, so a short measure is off by per cents;
// over seconds it is within a few tenths of one, which the queue trim
// covers, and it still follows a device whose pace changes with the
// machine's load.
constexpr double kRateWindow = 2.0;
// A stretch longer than this between two ticks was a pause or a stall.
constexpr double kRateLongestStretch = 0.3;

}  // namespace

double audio_rate_trim(int queued_frames, bool recording, int target, double playback_ratio) {
  if (recording) return 1.0;
  target = std::max(target, 1);
  const double error = double(target - queued_frames) / target;
  const double ratio =
      std::isfinite(playback_ratio) ? std::clamp(playback_ratio, 1.0, 1.0 + kAudioMaxDrift) : 1.0;
  double trim = kAudioMaxTrim * std::clamp(error, -1.0, 1.0);
  // Twice its target and more, the queue is being filled faster than the
  // device plays: a device slower than 48000 Hz (not followed above) or a
  // measured rate a little high, either of which the trim alone cannot
  // undo, and the queue would sit at the output's quarter-second limit,
  // a quarter second of lag. The excess itself then slows the resampling,
  // by up to kAudioMaxDrift at three times the target, so the queue settles
  // between two and three targets. It lets go as soon as the queue is back
  // under twice its target: a device that speeds up again still finds two
  // targets queued.
  if (error < -1.0) trim -= kAudioMaxDrift * std::min(1.0, -1.0 - error);
  return ratio * (1.0 + trim);
}

int submit_tick_audio(Audio& audio, const std::vector<int16_t>& buffer, int refill) {
  const int frames = int(buffer.size() / 2);
  if (frames == 0) return 0;
  int silent = 0;
  if (audio.queued() == 0) {
    static const std::array<int16_t, kAudioMaxTarget* 2> silence = {};
    // Silence never pushes the tick's own sound out of the quarter second
    // the output queues.
    silent = std::clamp(std::min(refill, kAudioSampleRate / 4 - frames), 0, kAudioMaxTarget);
    if (silent > 0) audio.submit(silence.data(), silent);
  }
  audio.submit(buffer.data(), frames);
  return silent;
}

void AudioPlaybackRate::observe(double now, int64_t played, int queued) {
  const double seconds = now - last_time_;
  const int64_t taken = played - last_played_;
  if (have_last_ && queued > 0 && taken >= 0 && seconds > 0.0 && seconds <= kRateLongestStretch) {
    const double keep = std::exp(-seconds / kRateWindow);
    frames_ = frames_ * keep + double(taken);
    seconds_ = seconds_ * keep + seconds;
  }
  // A dry queue ends a stretch: what the device took before it ran out is
  // not known, so the next stretch starts once it holds sound again.
  have_last_ = queued > 0 && std::isfinite(now);
  last_time_ = now;
  last_played_ = played;
}

double AudioPlaybackRate::ratio() const {
  const double measured = frames_ / (seconds_ * kAudioSampleRate);
  return std::clamp(measured, 1.0 - kAudioMaxDrift, 1.0 + kAudioMaxDrift);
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

#pragma once
// The tick's side of the sound path: how much faster or slower the sessions
// resample so that the queue holds its target, and the hand-over of the
// tick's buffer with silence in front when the queue has run dry, so an
// underrun becomes one short gap instead of a crackle every tick.
//
// The resampling rate follows the rate the device really plays at
// (`AudioPlaybackRate`), and the queue's distance from its target trims it
// by at most kAudioMaxTrim on top. Devices are not exact: outputs that pace
// themselves by sleeping (SDL's disk and dummy drivers) take their pulls a
// few per cent faster or slower than 48000 Hz, far more than the trim can
// make up, so without the measured rate their queue keeps running dry.
//
// The target is 50 ms while passes come at the console's rate. When a pass
// takes longer (a present on software OpenGL can take 100 ms), nothing is
// submitted during it, so the queue must hold that long a wait on top of
// the 50 ms; `AudioQueueDepth` follows the longest recent pass for that.

#include <cstdint>
#include <vector>

#include "devices/audio.h"

constexpr int kAudioTargetQueued = 2400;  // 50 ms at 48000 Hz
constexpr double kAudioMaxTrim = 0.006;
// The measured playback rate is believed this far from 48000 Hz at most: a
// 512-frame pull every whole 10 ms is 6.7 % fast.
constexpr double kAudioMaxDrift = 0.08;
// Never aim higher than this: a full tick's buffer must still fit under the
// quarter-second limit of the output queue.
constexpr int kAudioMaxTarget = 9600;

// Resampling factor for this tick given the frames queued now, the
// queue's target and the device's measured playback rate (over 48000 Hz);
// exactly 1 while video is being captured (the capture wants the true rate).
// Only a device faster than 48000 Hz is followed. A slower one lets the
// queue grow toward its quarter-second limit, where what does not fit is
// dropped without a gap; following it down would leave the queue short the
// moment it speeds up again, as a sleep-paced driver does when a busy
// machine quietens, and a short queue runs dry.
double audio_rate_trim(int queued_frames, bool recording, int target = kAudioTargetQueued,
                       double playback_ratio = 1.0);

// Submits the tick's interleaved stereo buffer, preceded by `refill` frames
// of silence (the queue's target) when nothing at all is queued, and returns
// the frames of silence. The queue goes back above its whole target at once
// so that the next long pass after an underrun, or the first one after
// start-up, finds it where it should be; the trim alone would take many
// seconds to build it up. While sound is still queued no silence goes in
// front: it would be a gap of its own. Nothing happens for an empty buffer.
int submit_tick_audio(Audio& audio, const std::vector<int16_t>& buffer, int refill = kAudioTargetQueued);

// How fast the device really takes frames, measured from the frames it has
// taken against the clock over the last several seconds.
class AudioPlaybackRate {
 public:
  // At `now` (seconds), the device has taken `played` frames since it was
  // opened and holds `queued`. Only stretches during which the device had
  // sound all along count: a dry queue, a re-opened device or a pause (a
  // long stretch) tell nothing about its rate.
  void observe(double now, int64_t played, int queued);
  // Playback rate over 48000 Hz, within kAudioMaxDrift of 1. Starts at 1
  // and moves to the measurement as seconds of it come in.
  double ratio() const;

 private:
  double last_time_ = 0.0;
  int64_t last_played_ = 0;
  bool have_last_ = false;
  // Exponentially weighted totals of frames taken and seconds measured.
  // They start as a quarter second at exactly 48000 Hz, which fades as real
  // measurements come in, so the first few pulls cannot throw the rate far.
  double frames_ = 0.25 * kAudioSampleRate;
  double seconds_ = 0.25;
};

class AudioQueueDepth {
 public:
  // One pass of the main loop took `pass_seconds` where `period` was due.
  void observe_pass(double pass_seconds, double period);
  // Frames to keep queued: 2400, plus the longest recent overlong pass with
  // a quarter to spare, at most kAudioMaxTarget.
  int target() const;
  // The longest recent pass beyond its period, in seconds.
  double overrun() const { return overrun_; }

 private:
  double overrun_ = 0.0;
};

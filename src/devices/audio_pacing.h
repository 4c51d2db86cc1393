#pragma once
// The tick's side of the sound path: how much faster or slower the sessions
// resample so that the queue holds its target, and the hand-over of the
// tick's buffer with a little silence in front when the queue has nearly run
// dry, so an underrun becomes one short gap instead of a crackle every tick.
//
// The target is 50 ms while passes come at the console's rate. When a pass
// takes longer (a present on software OpenGL can take 100 ms), nothing is
// submitted during it, so the queue must hold that long a wait on top of
// the 50 ms; `AudioQueueDepth` follows the longest recent pass for that.

#include <cstdint>
#include <vector>

class Audio;

constexpr int kAudioTargetQueued = 2400;  // 50 ms at 48000 Hz
constexpr double kAudioMaxTrim = 0.006;
constexpr int kAudioLowWater = 720;
constexpr int kAudioRefill = 1200;
// Never aim higher than this: a full tick's buffer must still fit under the
// quarter-second limit of the output queue.
constexpr int kAudioMaxTarget = 9600;

// Resampling factor for this tick given the frames queued now and the
// queue's target; exactly 1 while video is being captured (the capture wants
// the true rate).
double audio_rate_trim(int queued_frames, bool recording, int target = kAudioTargetQueued);

// Submits the tick's interleaved stereo buffer, preceded by silence up to
// `refill` frames when fewer than kAudioLowWater are queued. Nothing happens
// for an empty buffer.
void submit_tick_audio(Audio& audio, const std::vector<int16_t>& buffer, int refill = kAudioRefill);

class AudioQueueDepth {
 public:
  // One pass of the main loop took `pass_seconds` where `period` was due.
  void observe_pass(double pass_seconds, double period);
  // Frames to keep queued: 2400, plus the longest recent overlong pass with
  // a quarter to spare, at most kAudioMaxTarget.
  int target() const;
  // Silence that an underrun is filled up with: half the target, as 1200 is
  // half of 2400.
  int refill() const { return target() / 2; }
  // The longest recent pass beyond its period, in seconds.
  double overrun() const { return overrun_; }

 private:
  double overrun_ = 0.0;
};

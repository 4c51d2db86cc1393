#pragma once
// The tick's side of the sound path: how much faster or slower the sessions
// resample so that about 50 ms stay queued, and the hand-over of the tick's
// buffer with a little silence in front when the queue has nearly run dry,
// so an underrun becomes one short gap instead of a crackle every tick.

#include <cstdint>
#include <vector>

class Audio;

constexpr int kAudioTargetQueued = 2400;  // 50 ms at 48000 Hz
constexpr double kAudioMaxTrim = 0.006;
constexpr int kAudioLowWater = 720;
constexpr int kAudioRefill = 1200;

// Resampling factor for this tick given the frames queued now; exactly 1
// while video is being captured (the capture wants the true rate).
double audio_rate_trim(int queued_frames, bool recording);

// Submits the tick's interleaved stereo buffer, preceded by silence up to
// kAudioRefill frames when fewer than kAudioLowWater are queued. Nothing
// happens for an empty buffer.
void submit_tick_audio(Audio& audio, const std::vector<int16_t>& buffer);

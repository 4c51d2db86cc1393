#pragma once
// Sound output of the program: plays the interleaved stereo 16-bit frames
// that every tick produces, keeps at most a quarter of a second queued,
// reports the queue so the tick can trim its resampling rate, pauses while
// the window is minimised and re-opens itself, at most once a second, after
// the device fails. Without any device the program simply runs silent.

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class AudioDevice;
}

constexpr int kAudioSampleRate = 48000;
constexpr int kAudioBlocks = 32;
constexpr int kAudioBlockFrames = 2048;
constexpr int64_t kAudioRetryMs = 1000;

class Audio {
 public:
  using Clock = std::function<int64_t()>;  // milliseconds, monotonic

  // The system's sound device and the steady clock.
  Audio();
  // A given device and clock (tests).
  Audio(std::unique_ptr<platform::AudioDevice> device, Clock clock);
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;
  ~Audio();

  // Start-up: opens at 48000 Hz; when that fails audio stays off for good.
  void startup();
  bool open();
  void close();
  // Queues `frames` stereo frames (left, right); what does not fit is dropped.
  void submit(const int16_t* samples, int frames);
  // Frames waiting to be played.
  int queued() const;
  // Frames the device has taken from the queue since it was last opened.
  int64_t played() const;
  void pause();
  void resume();
  // close, audio off, and nothing left of the queue bookkeeping.
  void shutdown();

  bool enabled() const;
  bool paused() const;
  int sample_rate() const;
  // Blocks of the ring still queued (never more than kAudioBlocks).
  int queued_blocks() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/*
 * Implements Audio over a platform device, with the device, the clock and the queue bookkeeping
 * kept in Impl. submit re-opens a failed device at most once per kAudioRetryMs and keeps the queue
 * under a quarter second of the sample rate. It also splits frames into blocks of at most
 * kAudioBlockFrames and records each block's size in a ring of kAudioBlocks entries. queued,
 * played and queued_blocks are all derived from frames_submitted and the device's own count of
 * waiting frames.
 */
#include "devices/audio.h"

#include <algorithm>
#include <array>
#include "platform/audio_device.h"
#include "platform/clock.h"

struct Audio::Impl {
  std::unique_ptr<platform::AudioDevice> device;
  Clock clock;
  int sample_rate = kAudioSampleRate;
  // Starts true so that the first pass of the main loop starts playback.
  bool paused = true;
  bool enabled = false;
  int64_t retry_at = 0;
  std::array<int, kAudioBlocks> block_frames = {};
  int next_block = 0;
  int64_t frames_submitted = 0;

  bool usable() const { return device->is_open() && !device->failed(); }

  // The device counts frames, not buffers; the blocks still queued are the
  // newest ones whose frames together cover what it reports as waiting.
  int blocks_covering(int queued_frames) const {
    int blocks = 0;
    int covered = 0;
    int index = next_block;
    while (covered < queued_frames && blocks < kAudioBlocks) {
      index = (index + kAudioBlocks - 1) % kAudioBlocks;
      if (block_frames[index] == 0) break;
      covered += block_frames[index];
      ++blocks;
    }
    return blocks;
  }

  int queued_frames() const {
    if (!usable()) return 0;
    // The min keeps waiting no larger than what was submitted since open, so played() never goes
    // negative.
    const int64_t waiting = std::min<int64_t>(device->queued_frames(), frames_submitted);
    return int(std::max<int64_t>(waiting, 0));
  }
};

Audio::Audio() : Audio(platform::make_system_audio_device(), platform::monotonic_milliseconds) {}

Audio::Audio(std::unique_ptr<platform::AudioDevice> device, Clock clock) : impl_(std::make_unique<Impl>()) {
  impl_->device = std::move(device);
  impl_->clock = std::move(clock);
}

Audio::~Audio() { shutdown(); }

void Audio::startup() {
  shutdown();
  impl_->sample_rate = kAudioSampleRate;
  impl_->enabled = true;
  // When open fails, enabled stays false and submit returns at once, so audio stays off.
  if (!open()) {
    close();
    impl_->enabled = false;
  }
}

bool Audio::open() {
  Impl& s = *impl_;
  if (!s.device->open(s.sample_rate)) return false;
  // A re-opened device counts from zero, so the ring and the totals restart with it.
  s.frames_submitted = 0;
  s.next_block = 0;
  s.block_frames.fill(0);
  // Restores the paused state, which pause/resume only record while the device is closed.
  s.device->set_playing(!s.paused);
  return true;
}

void Audio::close() { impl_->device->close(); }

int Audio::queued() const { return impl_->queued_frames(); }

int64_t Audio::played() const { return impl_->frames_submitted - impl_->queued_frames(); }

int Audio::queued_blocks() const { return impl_->blocks_covering(impl_->queued_frames()); }

void Audio::submit(const int16_t* samples, int frames) {
  Impl& s = *impl_;
  if (samples == nullptr || frames <= 0 || !s.enabled) return;
  if (!s.usable()) {
    const int64_t now = s.clock();
    // After a failed re-open at now = 5000, retry_at is 6000, so frames submitted before then are
    // dropped.
    if (now < s.retry_at) return;
    close();
    if (!open()) {
      close();
      s.retry_at = now + kAudioRetryMs;
      return;
    }
  }
  const int waiting = s.queued_frames();
  int blocks = s.blocks_covering(waiting);
  // At 48000 Hz the cap is 12000 frames. With 10000 frames waiting, only 2000 of the new frames go
  // in and the rest are dropped.
  const int room = std::max(s.sample_rate / 4 - waiting, 0);
  int remaining = std::min(frames, room);
  while (remaining > 0 && blocks < kAudioBlocks) {
    const int count = std::min(remaining, kAudioBlockFrames);
    // When queue fails, this block is not recorded and the remaining frames are dropped.
    if (!s.device->queue(samples, count)) return;
    s.block_frames[s.next_block] = count;
    s.frames_submitted += count;
    s.next_block = (s.next_block + 1) % kAudioBlocks;
    // Samples are interleaved left and right, so each frame is two int16 values.
    samples += size_t(count) * 2;
    remaining -= count;
    ++blocks;
  }
}

void Audio::pause() {
  impl_->paused = true;
  if (impl_->device->is_open()) impl_->device->set_playing(false);
}

void Audio::resume() {
  impl_->paused = false;
  if (impl_->device->is_open()) impl_->device->set_playing(true);
}

void Audio::shutdown() {
  close();
  impl_->enabled = false;
  impl_->block_frames.fill(0);
  impl_->next_block = 0;
  impl_->frames_submitted = 0;
}

bool Audio::enabled() const { return impl_->enabled; }
bool Audio::paused() const { return impl_->paused; }
int Audio::sample_rate() const { return impl_->sample_rate; }

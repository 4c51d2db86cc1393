#include "devices/audio_pacing.h"

#include <algorithm>
#include <array>

#include "devices/audio.h"

double audio_rate_trim(int queued_frames, bool recording) {
  if (recording) return 1.0;
  const double error = double(kAudioTargetQueued - queued_frames) / kAudioTargetQueued;
  return 1.0 + kAudioMaxTrim * std::clamp(error, -1.0, 1.0);
}

void submit_tick_audio(Audio& audio, const std::vector<int16_t>& buffer) {
  const int frames = int(buffer.size() / 2);
  if (frames == 0) return;
  const int queued = audio.queued();
  if (queued < kAudioLowWater) {
    static const std::array<int16_t, kAudioRefill* 2> silence = {};
    audio.submit(silence.data(), kAudioRefill - queued);
  }
  audio.submit(buffer.data(), frames);
}

#pragma once
// 16-bit stereo PCM WAV files, written as the audio comes: a run of any
// length needs no more memory than one frame of sound.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class WavStream {
 public:
  // A WAV file's sizes are 32-bit: this many stereo frames fill it.
  static constexpr uint64_t kMaxFrames = (0xFFFFFFFFull - 36) / 4;

  WavStream() = default;
  ~WavStream();  // a stream never finished takes its partial file away
  WavStream(const WavStream&) = delete;
  WavStream& operator=(const WavStream&) = delete;

  // Creates the file with a header whose sizes finish() fills in.
  bool open(const std::string& path, uint32_t sample_rate);
  // Appends `frames` interleaved stereo frames, clamped to 16 bits; false on
  // a write error or when the file would pass kMaxFrames.
  bool append(const int16_t* stereo, size_t frames);
  bool append(const int32_t* stereo, size_t frames);
  bool finish();

 private:
  bool put(const std::vector<uint8_t>& bytes);

  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t frames_ = 0;
  uint32_t sample_rate_ = 0;
  bool failed_ = false;
};

// Video frames a WAV file can hold when each brings at most
// `audio_frames_per_frame` audio frames.
inline uint64_t max_wav_video_frames(uint64_t audio_frames_per_frame) {
  return WavStream::kMaxFrames / audio_frames_per_frame;
}

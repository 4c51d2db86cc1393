#pragma once
// Streams the sample frames of one pack track file in blocks, so that a tick
// of mixing normally touches no file data. The file is the user's and may be
// cut short or rewritten while it is open: nothing beyond the frames checked
// when it was opened is ever read, and a short read simply fails.

#include <array>
#include <cstdint>

#include "settings/file_io.h"
#include "settings/paths.h"

struct StereoFrame {
  float left = 0.0f;
  float right = 0.0f;
};

class TrackReader {
 public:
  static constexpr int kBlockFrames = 4096;

  // False when the file is missing or is no usable WAV (or raw CD audio) file.
  bool open(const fs::path& path, bool binary);
  bool is_open() const { return file_ != nullptr; }
  const fs::path& path() const { return path_; }
  int64_t frames() const { return frames_; }
  int channels() const { return channels_; }
  int rate() const { return rate_; }

  // Frame `index` as values in [-1, 1); false outside the file's audio data.
  bool read_frame(int64_t index, StereoFrame& frame);

 private:
  bool fill_block(int64_t first);

  FilePtr file_;
  fs::path path_;
  uint64_t data_offset_ = 0;
  int64_t frames_ = 0;
  int channels_ = 2;
  int rate_ = 44100;
  std::array<int16_t, kBlockFrames * 2> block_{};
  int64_t block_first_ = 0;
  int64_t block_frames_ = 0;
};

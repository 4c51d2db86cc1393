/*
 * Opens a pack track whose header has already been checked and serves single frames from a cached
 * block of up to 4096 frames, going back to the file only when a requested index falls outside
 * that block. open keeps the data offset, frame count, channel count and rate that
 * probe_track_audio reported. read_frame checks bounds against that frame count, turns
 * little-endian 16-bit samples into floats and copies mono into both channels.
 */
#include "soundtrack/player_reader.h"

#include <algorithm>
#include <cstdio>

#include "soundtrack/track_audio.h"

bool TrackReader::open(const fs::path& path, bool binary) {
  // Dropping the old file and emptying the block first means a failed open leaves is_open false,
  // and no stale block can answer read_frame.
  file_.reset();
  block_frames_ = 0;
  TrackAudioFormat format;
  if (!probe_track_audio(path, binary, format)) return false;
  FilePtr file = open_file(path, "rb");
  if (!file) return false;
  file_ = std::move(file);
  path_ = path;
  data_offset_ = format.data_offset;
  frames_ = format.frames;
  channels_ = format.channels;
  rate_ = format.rate;
  return true;
}

bool TrackReader::fill_block(int64_t first) {
  block_frames_ = 0;
  // Clips the block at the end of the audio: with 10000 frames and first 8192, only 1808 frames
  // are asked for.
  const int64_t wanted = std::min<int64_t>(kBlockFrames, frames_ - first);
  const uint64_t frame_bytes = uint64_t(channels_) * 2;
  const uint64_t offset = data_offset_ + uint64_t(first) * frame_bytes;
  if (std::fseek(file_.get(), long(offset), SEEK_SET) != 0) return false;
  uint8_t bytes[kBlockFrames * 4];
  // A file that shrank since it was opened yields fewer frames; only those count.
  const size_t got = std::fread(bytes, 1, size_t(uint64_t(wanted) * frame_bytes), file_.get());
  // Rounds down, so a partial frame at the end of a short read is dropped.
  const int64_t whole_frames = int64_t(got / frame_bytes);
  const int64_t samples = whole_frames * channels_;
  for (int64_t i = 0; i < samples; ++i) {
    block_[size_t(i)] = int16_t(uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
  }
  block_first_ = first;
  block_frames_ = whole_frames;
  // False when nothing was read, so read_frame fails instead of reading from an empty block.
  return whole_frames > 0;
}

bool TrackReader::read_frame(int64_t index, StereoFrame& frame) {
  if (!file_ || index < 0 || index >= frames_) return false;
  if (index < block_first_ || index >= block_first_ + block_frames_) {
    if (!fill_block(index)) return false;
  }
  const size_t at = size_t(index - block_first_) * size_t(channels_);
  // Dividing by 32768 maps -32768..32767 into [-1, 1).
  frame.left = float(block_[at]) / 32768.0f;
  frame.right = channels_ == 2 ? float(block_[at + 1]) / 32768.0f : frame.left;
  return true;
}

/*
 * Checks a track file without reading its samples. Raw CD audio has no header, so its frame count
 * is the file size divided by 4. A WAV file is walked chunk by chunk from offset 12 until it finds
 * a data chunk that comes after an accepted fmt chunk. The caller's format is written only when
 * the check succeeds.
 */
#include "soundtrack/track_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "settings/file_io.h"

namespace {

constexpr int kBytesPerSample = 2;
// Only this much of a fmt chunk is read; every field checked lies in its first 26 bytes.
constexpr uint32_t kMaxFmtBytes = 40;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Fails on a failed seek or a short read, so a cut-off header rejects the file.
bool read_at(std::FILE* file, uint64_t offset, uint8_t* bytes, size_t count) {
  return std::fseek(file, long(offset), SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
}

// Accepts plain PCM, or the extensible tag whose subformat starts with 1, which is PCM. The sample
// size must be 16 bits, with 1 or 2 channels and a rate from 8000 to 192000 Hz.
bool acceptable_fmt(const uint8_t* fmt, uint32_t chunk_size, size_t bytes_read, TrackAudioFormat& format) {
  if (bytes_read < 16) return false;
  const uint16_t tag = le16(fmt);
  const bool extensible_pcm =
      tag == kFormatExtensible && chunk_size > 25 && bytes_read >= 26 && le16(fmt + 24) == 1;
  if (tag != kFormatPcm && !extensible_pcm) return false;
  const uint16_t channels = le16(fmt + 2);
  const uint32_t rate = le32(fmt + 4);
  if (le16(fmt + 14) != 16 || (channels != 1 && channels != 2) || rate < 8000 || rate > 192000) return false;
  format.channels = channels;
  format.rate = int(rate);
  return true;
}

bool probe_wav(std::FILE* file, uint64_t size, TrackAudioFormat& format) {
  uint8_t riff[12];
  if (size < 12 || !read_at(file, 0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0) {
    return false;
  }
  bool have_fmt = false;
  uint64_t at = 12;
  while (size - at >= 8) {
    uint8_t header[8];
    if (!read_at(file, at, header, 8)) return false;
    const uint32_t chunk_size = le32(header + 4);
    const uint64_t data_at = at + 8;
    const uint64_t left = size - data_at;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      uint8_t fmt[kMaxFmtBytes] = {};
      // A 16-byte fmt chunk reads 16 bytes; a chunk cut short by the end of the file reads only
      // what is left.
      const size_t wanted = size_t(std::min<uint64_t>({chunk_size, kMaxFmtBytes, left}));
      if (!read_at(file, data_at, fmt, wanted) || !acceptable_fmt(fmt, chunk_size, wanted, format))
        return false;
      have_fmt = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      // A data chunk before fmt is refused, because the frame size depends on the channel count.
      if (!have_fmt) return false;
      format.data_offset = data_at;
      // Frames come from the chunk size, clipped to the bytes the file really holds. A stereo
      // chunk of 176400 bytes gives 44100 frames.
      format.frames =
          int64_t(std::min<uint64_t>(chunk_size, left) / uint64_t(format.channels * kBytesPerSample));
      return true;
    }
    // Chunks are padded to even sizes: a 13-byte chunk at 12 moves the walk to 12 + 8 + 13 + 1 =
    // 34.
    at = data_at + uint64_t(chunk_size) + (chunk_size & 1);
    if (at > size) return false;
  }
  return false;
}

}  // namespace

bool probe_track_audio(const fs::path& path, bool binary, TrackAudioFormat& format) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  const uint64_t size = fs::file_size(path, error);
  if (error) return false;
  FilePtr file = open_file(path, "rb");
  if (!file) return false;
  TrackAudioFormat found;
  if (binary) {
    // Keeps the defaults: stereo, 44100 Hz, data at offset 0. A trailing 1 to 3 bytes are ignored.
    found.frames = int64_t(size / 4);
  } else if (!probe_wav(file.get(), size, found)) {
    return false;
  }
  format = found;
  return true;
}

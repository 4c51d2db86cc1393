/*
 * Builds RIFF WAVE byte images for tests: fmt assembles a format chunk, chunk frames any payload
 * under any declared size, and wav lays out the fmt and data chunks in the order and with the
 * sizes a WavOptions asks for. wav_cases names a fixed set of these images, playable and not.
 */
#pragma once
// WAV files for the track reader's tests and its fuzz seeds: a format chunk
// of any shape, chunks in any order, sizes that lie.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wav_builders {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
inline void put32(Bytes& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// declared_size is written as given and no pad byte is added, so callers can make a header
// disagree with its payload.
inline void chunk(Bytes& b, const char* id, const Bytes& data, uint32_t declared_size) {
  b.insert(b.end(), id, id + 4);
  put32(b, declared_size);
  b.insert(b.end(), data.begin(), data.end());
}

inline Bytes fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16,
                 uint16_t sub = 1) {
  Bytes f;
  put16(f, tag);
  put16(f, channels);
  put32(f, rate);
  // Byte rate and block align assume two bytes per sample whatever bits says.
  put32(f, rate * channels * 2);
  put16(f, uint16_t(channels * 2));
  put16(f, bits);
  // For an extensible chunk the size field is size - 18, valid bits and channel mask stay zero,
  // and sub lands at byte 24 as the first word of the sub-format; size 40 gives a size field of
  // 22.
  if (size > 16) {
    put16(f, uint16_t(size - 18));
    f.resize(24, 0);
    put16(f, sub);
  }
  // With size 24 this cuts the sub-format word off again, which is how the too-small extensible
  // case is made.
  f.resize(size, 0);
  return f;
}

struct WavOptions {
  Bytes fmt_chunk;
  bool data_first = false;
  uint32_t data_declared = 400;
  // data_present bytes are written even when data_declared says otherwise.
  size_t data_present = 400;
  bool odd_chunk_before = false;
};

inline Bytes wav(const WavOptions& o) {
  Bytes body = {'W', 'A', 'V', 'E'};
  if (o.odd_chunk_before) {
    chunk(body, "LIST", {1, 2, 3}, 3);
    body.push_back(0);  // pad byte
  }
  const Bytes data(o.data_present, 0x11);
  if (o.data_first) chunk(body, "data", data, o.data_declared);
  chunk(body, "fmt ", o.fmt_chunk, uint32_t(o.fmt_chunk.size()));
  if (!o.data_first) chunk(body, "data", data, o.data_declared);
  Bytes file = {'R', 'I', 'F', 'F'};
  // The RIFF size is the body's true length, so only the inner chunks can lie.
  put32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

struct NamedWav {
  const char* name;
  Bytes bytes;
};

// Playable and unplayable files of every shape the tests check.
inline std::vector<NamedWav> wav_cases() {
  const Bytes pcm = fmt(1, 2, 44100, 16);
  return {
      {"stereo.wav", wav({fmt(1, 2, 44100, 16)})},
      {"mono_odd_chunk.wav", wav({fmt(1, 1, 22050, 16), false, 400, 400, true})},
      {"extensible.wav", wav({fmt(0xFFFE, 2, 48000, 16, 40)})},
      {"data_cut_short.wav", wav({fmt(1, 2, 44100, 16), false, 4000, 400})},
      {"extensible_float.wav", wav({fmt(0xFFFE, 2, 48000, 16, 40, 3)})},
      {"extensible_small.wav", wav({fmt(0xFFFE, 2, 48000, 16, 24)})},
      {"8_bit.wav", wav({fmt(1, 2, 44100, 8)})},
      {"six_channels.wav", wav({fmt(1, 6, 44100, 16)})},
      {"rate_low.wav", wav({fmt(1, 2, 7999, 16)})},
      {"fmt_short.wav", wav({Bytes(pcm.begin(), pcm.begin() + 14)})},
      {"data_first.wav", wav({fmt(1, 2, 44100, 16), true})},
      {"data_4gib.wav", wav({fmt(1, 2, 44100, 16), false, 0xFFFFFFFFu, 400})},
      {"riff_only.wav", Bytes{'R', 'I', 'F', 'F'}},
      {"junk_4gib.wav", Bytes{'R', 'I', 'F', 'F', 0,    0,    0,    0,    'W', 'A', 'V', 'E',
                              'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 0,   0,   0,   0}},
  };
}

}  // namespace wav_builders

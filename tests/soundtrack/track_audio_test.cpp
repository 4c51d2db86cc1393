// Track files: which WAV headers are playable and how much audio they hold.

#include <gtest/gtest.h>

#include "settings/file_io.h"
#include "soundtrack/patch_builders.h"
#include "soundtrack/track_audio.h"

namespace {

void put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(Bytes& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

void chunk(Bytes& b, const char* id, const Bytes& data, uint32_t declared_size) {
  b.insert(b.end(), id, id + 4);
  put32(b, declared_size);
  b.insert(b.end(), data.begin(), data.end());
}

Bytes fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, size_t size = 16, uint16_t sub = 1) {
  Bytes f;
  put16(f, tag);
  put16(f, channels);
  put32(f, rate);
  put32(f, rate * channels * 2);
  put16(f, uint16_t(channels * 2));
  put16(f, bits);
  if (size > 16) {
    put16(f, uint16_t(size - 18));
    f.resize(24, 0);
    put16(f, sub);
  }
  f.resize(size, 0);
  return f;
}

struct WavOptions {
  Bytes fmt_chunk;
  bool data_first = false;
  uint32_t data_declared = 400;
  size_t data_present = 400;
  bool odd_chunk_before = false;
};

Bytes wav(const WavOptions& o) {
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
  put32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

struct WavCase {
  const char* what;
  WavOptions options;
  bool ok;
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;
};

TEST(TrackAudio, AcceptsOnlyPlayableWavFiles) {
  const Bytes pcm = fmt(1, 2, 44100, 16);
  const WavCase cases[] = {
      {"stereo 44100", {fmt(1, 2, 44100, 16)}, true, 2, 44100, 100},
      {"mono 22050 after an odd chunk", {fmt(1, 1, 22050, 16), false, 400, 400, true}, true, 1, 22050, 200},
      {"extensible PCM", {fmt(0xFFFE, 2, 48000, 16, 40)}, true, 2, 48000, 100},
      {"data cut short counts what is there", {fmt(1, 2, 44100, 16), false, 4000, 400}, true, 2, 44100, 100},
      {"extensible float", {fmt(0xFFFE, 2, 48000, 16, 40, 3)}, false},
      {"extensible chunk too small", {fmt(0xFFFE, 2, 48000, 16, 24)}, false},
      {"8-bit", {fmt(1, 2, 44100, 8)}, false},
      {"six channels", {fmt(1, 6, 44100, 16)}, false},
      {"rate too low", {fmt(1, 2, 7999, 16)}, false},
      {"rate too high", {fmt(1, 2, 192001, 16)}, false},
      {"fmt chunk too short", {Bytes(pcm.begin(), pcm.begin() + 14)}, false},
      {"data before fmt", {fmt(1, 2, 44100, 16), true}, false},
  };
  PackFolder temp;
  for (const WavCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = temp.path() / "t.wav";
    ASSERT_TRUE(write_file(path, wav(c.options)));
    TrackAudioFormat format;
    ASSERT_EQ(probe_track_audio(path, false, format), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(format.channels, c.channels);
    EXPECT_EQ(format.rate, c.rate);
    EXPECT_EQ(format.frames, c.frames);
  }
}

TEST(TrackAudio, RawCdAudioAndBrokenFiles) {
  PackFolder temp;
  const fs::path raw = temp.path() / "t.bin";
  ASSERT_TRUE(write_file(raw, Bytes(4 * 1000 + 3, 0)));
  TrackAudioFormat format;
  ASSERT_TRUE(probe_track_audio(raw, true, format));
  EXPECT_EQ(format.frames, 1000);
  EXPECT_EQ(format.channels, 2);
  EXPECT_EQ(format.rate, 44100);
  EXPECT_EQ(format.data_offset, 0u);

  const Bytes broken[] = {
      Bytes{'R', 'I', 'F', 'F'},
      Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'X'},
      // A chunk claiming 4 GiB ends the walk past the file.
      Bytes{'R', 'I', 'F', 'F', 0,    0,    0,    0,    'W', 'A', 'V', 'E',
            'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF, 0,   0,   0,   0},
  };
  for (const Bytes& bytes : broken) {
    ASSERT_TRUE(write_file(raw, bytes));
    EXPECT_FALSE(probe_track_audio(raw, false, format));
  }
  EXPECT_FALSE(probe_track_audio(temp.path() / "missing.wav", false, format));
  EXPECT_FALSE(probe_track_audio(temp.path(), true, format));
}

}  // namespace

// Track files: which WAV headers are playable and how much audio they hold.

#include <gtest/gtest.h>

#include "settings/file_io.h"
#include "soundtrack/patch_builders.h"
#include "soundtrack/track_audio.h"
#include "soundtrack/wav_builders.h"

namespace {

using namespace wav_builders;

// One probe case; channels, rate and frames are checked only when ok is true.
struct WavCase {
  const char* what;
  WavOptions options;
  bool ok;
  int channels = 0;
  int rate = 0;
  int64_t frames = 0;
};

TEST(TrackAudio, AcceptsOnlyPlayableWavFiles) {
  // The plain PCM format chunk, cut to 14 bytes below for the too-short case.
  const Bytes pcm = fmt(1, 2, 44100, 16);
  // Frames are data bytes over channels times two: 400 bytes give 100 stereo or 200 mono frames,
  // and a data chunk declaring 4000 bytes but holding 400 still counts 100.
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
    // The second argument is false, so the file is read as a WAV rather than raw CD audio.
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
  // 4003 bytes of raw CD audio give 1000 four-byte stereo frames at 44100 Hz from offset 0; the 3
  // leftover bytes are dropped.
  ASSERT_TRUE(write_file(raw, Bytes(4 * 1000 + 3, 0)));
  TrackAudioFormat format;
  ASSERT_TRUE(probe_track_audio(raw, true, format));
  EXPECT_EQ(format.frames, 1000);
  EXPECT_EQ(format.channels, 2);
  EXPECT_EQ(format.rate, 44100);
  EXPECT_EQ(format.data_offset, 0u);

  // A bare RIFF tag, a form type other than WAVE, and a chunk whose size runs past the end are all
  // refused.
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
  // A folder given as a raw track is refused as well.
  EXPECT_FALSE(probe_track_audio(temp.path(), true, format));
}

}  // namespace

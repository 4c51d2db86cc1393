// The whole path as a person hears it: twenty seconds of our pack-commands
// game with a generated pack attached, written to a WAV file by the headless
// runner, then measured for the tone's pitch and level.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "soundtrack/tone_pack.h"

namespace {

using namespace tone_pack;

TEST(SoundtrackWav, TwentySecondsOfTheGameCarryThePacksToneAtItsPitchAndLevel) {
  PackFolder folder;
  const SoundtrackPack pack = write_tone_pack(folder.path());
  const std::filesystem::path wav = folder.path() / "heard.wav";
  const std::filesystem::path log = folder.path() / "runner.txt";
  // 1199 frames at 59.92 Hz are 20 s; the game plays track 1 looped from frame 3
  // (counted with the original timing; the hardware timing's power-on frame is
  // shorter and would move the request into the first two frames).
  const std::string command = std::string("\"") + QC_HEADLESS_RUNNER + "\" \"" + QC_FIXTURE_DIR +
                              "/pack_commands.bin\" --timing original --frames 1199 --wav \"" + wav.string() +
                              "\" --soundtrack \"" + pack.cue.string() + "\" > \"" + log.string() + "\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const std::vector<uint8_t> bytes = read_bytes(wav.string());
  ASSERT_GT(bytes.size(), 44u);
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  const uint32_t rate = uint32_t(bytes[24] | bytes[25] << 8 | bytes[26] << 16 | bytes[27] << 24);
  ASSERT_EQ(rate, 48000u);
  std::vector<int16_t> stereo((bytes.size() - 44) / 2);
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = int16_t(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
  const size_t frames = stereo.size() / 2;
  ASSERT_NEAR(double(frames) / rate, 20.0, 0.05);

  // Default settings: volume 80 %, soundtrack volume 70 %, and the track is
  // a half-scale sine.
  const double expected_peak = 0.5 * (70.0 * 0.8 / 100.0) * 32767.0;
  for (int second = 1; second < 20; second += 3) {
    SCOPED_TRACE(second);
    const size_t start = size_t(second) * rate;
    EXPECT_NEAR(crossing_hz(stereo, start, rate / 2, rate), kTrack1Hz, 6.0);
    EXPECT_NEAR(peak(stereo, start, rate / 2), expected_peak, expected_peak * 0.03);
  }
  // Before the game asks for the track only the console's start-up click is heard.
  EXPECT_LT(peak(stereo, 0, 1600), 1000);
}

}  // namespace

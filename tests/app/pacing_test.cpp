// Without V-Sync the main loop paces itself: ten seconds of real time run
// about 599 emulated frames in as many passes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "machine_load.h"
#include "program_runner.h"

namespace {

constexpr double kFrameRate = 59.92274340431231;

TEST(ProgramPacing, TenSecondsOfRealTimeRunAbout599Frames) {
  if (const double load = excess_machine_load(); load > 0) {
    GTEST_SKIP() << "load average " << load << ": too busy to measure real time";
  }
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string script = "0 realtime 1\n10 mark from\n609 mark to\n610 quit\n";
  const fs::path script_path = folder.path() / "pacing.txt";
  ASSERT_TRUE(write_bytes(script_path, std::vector<uint8_t>(script.begin(), script.end())));
  const fs::path out = folder.path() / "out";
  const std::string rom = (fs::path(QC_TESTDATA_DIR) / "roms" / "sgdk-hello-world.bin").string();
  // A modest window keeps the software GL of test machines well inside a frame.
  ASSERT_EQ(run_program(folder, {"--autotest", out.string(), script_path.string(), "--capture-size",
                                 "640x448", "--rom", rom}),
            0);

  const std::vector<MarkLine> marks = read_marks(out / "marks.txt");
  ASSERT_EQ(marks.size(), 2u);
  const double seconds = marks[1].clock - marks[0].clock;
  const double frames = double(marks[1].runs - marks[0].runs);
  std::printf("599 passes took %.3f s and ran %.0f frames (%.2f frames per second)\n", seconds, frames,
              frames / seconds);
  // Ten seconds of real time run 599 frames whatever the passes cost...
  EXPECT_NEAR(frames / seconds * 10.0, 10.0 * kFrameRate, 3.0);
  // ...and each pass lasts one console frame, so 599 passes take 10 s (a
  // busy machine stretches some passes; the frame count above does not care).
  EXPECT_NEAR(seconds, 599 / kFrameRate, 0.5);
}

// Frames of silence in the longest run of zero samples between `from` and
// `to` (stereo s16 frames) of a raw recording, and how many runs reach `limit`.
struct Silences {
  int longest = 0;
  int long_runs = 0;
};
Silences silences(const std::vector<uint8_t>& raw, size_t from, size_t to, int limit) {
  Silences found;
  int run = 0;
  const size_t frames = raw.size() / 4;
  for (size_t i = from; i < std::min(to, frames); ++i) {
    const uint8_t* frame = raw.data() + i * 4;
    if ((frame[0] | frame[1] | frame[2] | frame[3]) == 0) {
      run += 1;
      continue;
    }
    found.longest = std::max(found.longest, run);
    if (run >= limit) found.long_runs += 1;
    run = 0;
  }
  return found;
}

// A graphics driver that needs 80 ms for every present (software OpenGL in
// a large fullscreen window): the game skips pictures, runs the frames the
// presents took on the next pass, and keeps enough sound queued to bridge
// them, so a steady tone plays without a gap of 10 ms and the game keeps
// the console's rate.
TEST(ProgramPacing, SlowPresentsKeepTheGameRateAndTheSoundUnbroken) {
  if (const double load = excess_machine_load(); load > 0) {
    GTEST_SKIP() << "load average " << load << ": too busy to measure real time";
  }
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // Six seconds at 80 ms a present; the first two settle the queue's depth.
  const std::string script = "0 realtime 1\n0 set present_delay=80\n120 mark from\n360 mark to\n370 quit\n";
  const fs::path script_path = folder.path() / "slow.txt";
  ASSERT_TRUE(write_bytes(script_path, std::vector<uint8_t>(script.begin(), script.end())));
  const fs::path out = folder.path() / "out";
  const fs::path raw = folder.path() / "sound.raw";
  const std::string rom = std::string(QC_FIXTURE_DIR) + "/sound_z80_tone.bin";
  ASSERT_EQ(run_program(
                folder,
                {"--autotest", out.string(), script_path.string(), "--capture-size", "640x448", "--rom", rom},
                120, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string()}),
            0);

  const std::vector<MarkLine> marks = read_marks(out / "marks.txt");
  ASSERT_EQ(marks.size(), 2u);
  const double seconds = marks[1].clock - marks[0].clock;
  const double rate = double(marks[1].runs - marks[0].runs) / seconds;
  const std::vector<uint8_t> sound = file_bytes(raw);
  // The disk driver writes in real time from the program's start: the last
  // four seconds of the file are the measured stretch, less the last tenth.
  const size_t frames = sound.size() / 4;
  ASSERT_GT(frames, size_t(48000 * 5));
  const Silences gaps = silences(sound, frames - 48000 * 4, frames - 4800, 480);
  std::printf("80 ms presents: game %.2f fps over %.2f s, longest silence %.1f ms, %d of 10 ms or more\n",
              rate, seconds, gaps.longest / 48.0, gaps.long_runs);
  EXPECT_NEAR(rate, kFrameRate, 0.6);
  EXPECT_EQ(gaps.long_runs, 0);
}

}  // namespace

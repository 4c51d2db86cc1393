// Without V-Sync the main loop paces itself: ten seconds of real time run
// about 599 emulated frames in as many passes.

#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace

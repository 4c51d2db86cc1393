// The whole sound path of the program in real time: a game's audio goes
// through the session's resampler with the queue's trim, the silence
// pre-fill and the submit into SDL's dummy driver, which plays without a
// sound card. The App runs in this process so that its queue figures can be
// read afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "machine_load.h"

namespace fs = std::filesystem;

namespace {

fs::path temporary_folder() {
  std::string pattern = (fs::temp_directory_path() / "qc-audio-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

TEST(ProgramAudio, TenSecondsOnTheDummyDriverStayWithinAQuarterSecond) {
  if (const double load = excess_machine_load(); load > 0) {
    GTEST_SKIP() << "load average " << load << ": too busy to measure real time";
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path folder = temporary_folder();
  ASSERT_FALSE(folder.empty());
  const fs::path script = folder / "script.txt";
  {
    // 600 passes paced by the program itself: ten seconds.
    FILE* file = std::fopen(script.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("0 realtime 1\n600 quit\n", file);
    std::fclose(file);
  }
  const std::string rom = (fs::path(QC_TESTDATA_DIR) / "roms" / "sgdk-hello-world.bin").string();

  auto app = std::make_unique<App>();
  ASSERT_EQ(app->run({"--autotest", (folder / "out").string(), script.string(), "--capture-size", "640x448",
                      "--rom", rom}),
            0);
  const App::AudioQueueStats& stats = app->audio_queue_stats();
  std::printf("dummy driver, %d ticks: queued min %d mean %.0f max %d frames, %d right after a submit\n",
              stats.ticks, stats.min, stats.mean(), stats.max, stats.max_after_submit);
  RecordProperty("queued_min", stats.min);
  RecordProperty("queued_mean", int(stats.mean()));
  RecordProperty("queued_max", stats.max);
  RecordProperty("queued_max_after_submit", stats.max_after_submit);
  // Output starts paused and the first pass of the main loop starts it.
  EXPECT_FALSE(app->audio().paused());
  EXPECT_GT(stats.ticks, 550) << "ticks are counted only while sound output is open";
  EXPECT_LE(stats.max_after_submit, 12000);
  EXPECT_LE(stats.max, 12000);
#ifdef NDEBUG
  // The dummy driver paces itself by sleeping. On an idle machine it plays
  // a few per cent fast, on a busy one its sleeps run late and it plays
  // slow; the resampling follows its measured rate, but that takes a second
  // or two of the ten. Only an optimised build leaves the processor idle
  // enough for the mean to say anything, and even then other work on the
  // machine moves it by thousands of frames: the bounds catch a queue that
  // never plays or never fills.
  EXPECT_GT(stats.mean(), 300);
  EXPECT_LT(stats.mean(), 6000);
#endif
  app.reset();

  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace

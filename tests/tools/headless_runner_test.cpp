// The headless runner as a program: its WAV output is streamed to the file
// (sizes filled in at the end), and a frame count whose sound no WAV file can
// hold is refused with one line before anything runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/file_io.h"

namespace {

namespace fs = std::filesystem;

struct RunnerRun {
  int exit_code = -1;
  std::string output;  // stdout and stderr together
};

RunnerRun run_runner(const std::string& args) {
  RunnerRun run;
  const std::string command = std::string(QC_HEADLESS_RUNNER) + " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

const std::string kRom = std::string(QC_TESTDATA_DIR) + "/roms/sgdk-hello-world.bin";

TEST(HeadlessRunner, WavIsStreamedWithItsSizesFilledIn) {
  const fs::path wav = fs::temp_directory_path() / ("qc_runner_" + std::to_string(::getpid()) + ".wav");
  for (const char* mode : {"", "--session"}) {
    SCOPED_TRACE(mode);
    const RunnerRun run = run_runner(kRom + " --frames 30 " + mode + " --wav " + wav.string());
    ASSERT_EQ(run.exit_code, 0) << run.output;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(read_file(wav, bytes));
    ASSERT_GT(bytes.size(), 44u + 30u * 700u * 4u);
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(le32(bytes, 40), bytes.size() - 44);
    EXPECT_EQ((bytes.size() - 44) % 4, 0u);
  }
  fs::remove(wav);
}

TEST(HeadlessRunner, RefusesFrameCountsNoWavFileCanHold) {
  const fs::path wav = fs::temp_directory_path() / ("qc_runner_big_" + std::to_string(::getpid()) + ".wav");
  for (const char* mode : {"", "--session"}) {
    SCOPED_TRACE(mode);
    const RunnerRun run = run_runner(kRom + " --frames 100000000 " + mode + " --wav " + wav.string());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output,
              "headless_runner: --frames 100000000 is more than a WAV file can hold: at most 976128 frames "
              "with --wav\n");
    EXPECT_FALSE(fs::exists(wav));
  }
}

}  // namespace

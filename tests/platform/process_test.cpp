/*
 * Exercises child processes fed through a stdin pipe, and the desktop opener. Writes are driven
 * past the pipe's capacity so that they must block. Children that exit early or stop reading must
 * make writes fail rather than hang the test. Exit codes are reported with signals as 128 plus the
 * signal number. TempFolder gives each test a scratch directory that is removed on destruction,
 * and a recorder script passed as the opener captures the exact arguments it received.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern needs the writable buffer that
    // data() on a std::string gives.
    std::string pattern = (fs::temp_directory_path() / "qc_process_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  // remove_all deletes the folder together with everything the test wrote into it.
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SpawnWithStdinPipeTest, EverythingWrittenArrivesAndTheExitCodeIsReported) {
  TempFolder folder;
  fs::path copy = folder.path() / "copy.bin";
  std::string error;
  auto child = platform::spawn_with_stdin_pipe({"cp", "/dev/stdin", copy.string()}, &error);
  ASSERT_TRUE(child) << error;
  EXPECT_GE(child->pipe_capacity(), 65536);
  EXPECT_LE(child->pipe_capacity(), 4 << 20);

  // More than any pipe holds, in uneven pieces, so the writes must block and
  // resume.
  std::vector<char> data(9 * 1024 * 1024 + 123);
  // The pattern depends on position, so dropped, reordered or duplicated bytes change the copy and
  // fail the final comparison.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) ^ (i >> 9));
  size_t offset = 0;
  // Piece sizes grow as 1, 10, 37, 118, 361 and so on, each three times the last plus seven; the
  // final piece is cut to whatever remains.
  for (size_t piece = 1; offset < data.size(); piece = piece * 3 + 7) {
    size_t size = std::min(piece, data.size() - offset);
    ASSERT_TRUE(child->write(data.data() + offset, size));
    offset += size;
  }
  // A second wait must repeat the exit code rather than fail, and once the child has been waited
  // for, writes are refused.
  EXPECT_EQ(child->wait(), 0);
  EXPECT_EQ(child->wait(), 0);
  EXPECT_FALSE(child->write("x", 1));
  EXPECT_EQ(read_file(copy), std::string(data.begin(), data.end()));
}

TEST(SpawnWithStdinPipeTest, ExitCodesAndSignals) {
  struct Case {
    std::vector<std::string> argv;
    int expect;
  };
  // The shell killing itself with signal 15 must come back as 128 + 15, above any code a normal
  // exit can give here.
  const Case cases[] = {
      {{"true"}, 0},
      {{"sh", "-c", "exit 3"}, 3},
      {{"sh", "-c", "kill -TERM $$"}, 128 + 15},
  };
  for (const Case& c : cases) {
    auto child = platform::spawn_with_stdin_pipe(c.argv);
    ASSERT_TRUE(child) << c.argv.back();
    EXPECT_EQ(child->wait(), c.expect) << c.argv.back();
  }
}

TEST(SpawnWithStdinPipeTest, AChildThatStopsReadingFailsWritesButNotTheProgram) {
  auto child = platform::spawn_with_stdin_pipe({"true"});
  ASSERT_TRUE(child);
  std::vector<char> block(1 << 20, 'v');
  bool failed = false;
  // The first writes may fit into the pipe before the child has gone.
  for (int i = 0; i < 64 && !failed; ++i) failed = !child->write(block.data(), block.size());
  // After one failed write the child counts as broken and later writes fail at once, yet its own
  // exit code still comes back.
  EXPECT_TRUE(failed);
  EXPECT_TRUE(child->broken());
  EXPECT_FALSE(child->write(block.data(), 1));
  EXPECT_EQ(child->wait(), 0);
}

// A child that is alive but reads nothing: with a stall limit the writes
// give up instead of blocking for good, and the bounded wait ends it.
TEST(SpawnWithStdinPipeTest, AStuckChildNeitherHoldsWritesNorTheWait) {
  auto child = platform::spawn_with_stdin_pipe({"sleep", "60"});
  ASSERT_TRUE(child);
  // With a stall limit set, a write that cannot make progress gives up. Sixteen 1 MiB blocks
  // exceed the 4 MiB pipe ceiling checked earlier, so one of them must stall.
  child->set_stall_limit(200);
  std::vector<char> block(1 << 20, 's');
  bool failed = false;
  for (int i = 0; i < 16 && !failed; ++i) failed = !child->write(block.data(), block.size());
  EXPECT_TRUE(failed);
  EXPECT_TRUE(child->broken());
  // When the bounded wait runs out, the child is ended by signal 9, giving 128 + 9, and a later
  // plain wait returns the same code.
  EXPECT_EQ(child->wait_at_most(0.2), 128 + 9);
  EXPECT_EQ(child->wait(), 128 + 9);

  // A reading child under the same limit gets everything, and its own exit
  // code comes back from the bounded wait.
  TempFolder folder;
  const fs::path copy = folder.path() / "copy.bin";
  child = platform::spawn_with_stdin_pipe({"cp", "/dev/stdin", copy.string()});
  ASSERT_TRUE(child);
  child->set_stall_limit(10000);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(child->write(block.data(), block.size()));
  EXPECT_EQ(child->wait_at_most(60), 0);
  // 8u << 20 is eight 1 MiB blocks, so the file size shows that no write was dropped under the
  // limit.
  EXPECT_EQ(fs::file_size(copy), 8u << 20);
}

TEST(SpawnWithStdinPipeTest, MissingProgramIsReported) {
  std::string error;
  EXPECT_FALSE(platform::spawn_with_stdin_pipe({"qc-no-such-encoder"}, &error));
  EXPECT_NE(error.find("qc-no-such-encoder"), std::string::npos);
  // An empty argv and an empty program name are reported as failures too.
  EXPECT_FALSE(platform::spawn_with_stdin_pipe({}, &error));
  EXPECT_FALSE(platform::spawn_with_stdin_pipe({""}, &error));
}

// A stand-in opener that writes each argument it got on its own line.
fs::path write_recorder(const fs::path& folder) {
  // The script writes to a .part file and then renames it, so the .args file appears only when
  // complete and is never read half-written.
  fs::path script = folder / "recorder";
  std::ofstream(script) << "#!/bin/sh\n"
                           "for arg in \"$@\"; do printf '%s\\n' \"$arg\"; done > \"$0.part\"\n"
                           "mv \"$0.part\" \"$0.args\"\n";
  chmod(script.c_str(), 0755);
  return script;
}

std::string wait_for_file(const fs::path& path) {
  // Polls up to 500 times at 10 ms, about five seconds, then reads whatever is there.
  for (int i = 0; i < 500 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return read_file(path);
}

TEST(OpenInDesktopTest, TheTargetReachesTheOpenerVerbatim) {
  TempFolder folder;
  fs::path recorder = write_recorder(folder.path());
  fs::path witness = folder.path() / "pwned";
  // Targets cover spaces and URL punctuation, then shell metacharacters that would create the
  // witness file if a shell interpreted them, then a leading dash.
  const std::string targets[] = {
      "https://example.invalid/a b?x=1&y=2#frag",
      "/home/player/Quillmoor Collection/achievements export",
      "a; touch " + witness.string() + " | cat & $(touch " + witness.string() + ") `touch " +
          witness.string() + "` 'q' \"d\" * ~ > <",
      "-n",
  };
  for (const std::string& target : targets) {
    // The previous record is removed first, so each target is checked against its own output only.
    fs::remove(recorder.string() + ".args");
    ASSERT_TRUE(platform::open_in_desktop(target, recorder.string())) << target;
    EXPECT_EQ(wait_for_file(recorder.string() + ".args"), target + "\n");
  }
  // The witness file must not exist, which shows that none of the embedded commands ran.
  EXPECT_FALSE(fs::exists(witness));
}

TEST(OpenInDesktopTest, FailureToStartIsReported) {
  EXPECT_FALSE(platform::open_in_desktop("https://example.invalid/", "qc-no-such-opener"));
  TempFolder folder;
  // An empty target fails even though the opener exists.
  EXPECT_FALSE(platform::open_in_desktop("", write_recorder(folder.path()).string()));
  EXPECT_FALSE(platform::open_in_desktop("https://example.invalid/", ""));
}

}  // namespace

// Video capture in the real program: a scripted recording read back with
// ffmpeg's own tools and compared with the program's screenshots of the same
// ticks; the raw fallback without ffmpeg; an encoder that quits early.

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "program_runner.h"
#include "video/pictures.h"

extern char** environ;

namespace {

// Its picture changes on every frame from about tick 35 on, so a frame
// off by one would show.
const std::string kRom = (fs::path(QC_TESTDATA_DIR) / "roms" / "sgdk-hint-scaling.bin").string();
// The smallest window the program makes.
constexpr int kWidth = 480;
constexpr int kHeight = 300;
constexpr int kFrames = 60;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;
// Ticks 5..64 are recorded; the shots fall on recorded frames 35 and 55.
const char* const kScript =
    "5 record clip\n"
    "40 shot early\n"
    "60 shot late\n"
    "65 stoprec\n"
    "70 quit\n";
const std::vector<std::string> kArgs = {"--capture-size", "480x300", "--rom", kRom};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a tool from PATH with its standard output going into `out`; its exit code.
int run_tool(const std::vector<std::string>& argv, const fs::path& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  pid_t pid = -1;
  const int started = posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every frame of a video decoded by ffmpeg into R, G, B bytes.
std::string decoded_frames(const fs::path& video, const fs::path& scratch) {
  const fs::path out = scratch / "frames.rgb";
  const int code = run_tool(
      {"ffmpeg", "-loglevel", "error", "-i", video.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
      out);
  return code == 0 ? read_text(out) : std::string();
}

std::string rgb_frame(const std::string& frames, int index) {
  const size_t size = kFrameBytes / 4 * 3;
  if (frames.size() < (size_t(index) + 1) * size) return {};
  return frames.substr(size_t(index) * size, size);
}

// A screenshot as R, G, B bytes.
std::string shot_rgb(const fs::path& png) {
  DecodedPicture picture;
  if (!load_picture_file(png, &picture)) return {};
  std::string bytes;
  for (uint32_t pixel : picture.argb) {
    bytes.push_back(char(pixel >> 16));
    bytes.push_back(char(pixel >> 8));
    bytes.push_back(char(pixel));
  }
  return bytes;
}

// Raw B, G, R, A frame `index` of a ".vid" file as R, G, B bytes.
std::string raw_frame(const std::string& vid, int index) {
  std::string bytes;
  const size_t start = size_t(index) * kFrameBytes;
  if (vid.size() < start + kFrameBytes) return bytes;
  for (size_t i = start; i < start + kFrameBytes; i += 4) {
    bytes.push_back(vid[i + 2]);
    bytes.push_back(vid[i + 1]);
    bytes.push_back(vid[i]);
  }
  return bytes;
}

uint64_t min_pcm_bytes(int frames) {
  return (uint64_t(std::floor(frames * 48000.0 / 59.92274340431231)) - 801) * 4;
}

TEST(CaptureProgram, RecordingIsLosslessAndKeepsItsSound) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const ScriptRun run = run_script(folder, kScript, kArgs);
  ASSERT_EQ(run.exit_code, 0);
  const fs::path mkv = run.out / "clip.mkv";
  ASSERT_TRUE(fs::exists(mkv));
  EXPECT_FALSE(fs::exists(run.out / "clip.vid"));

  const fs::path probe = folder.path() / "probe.txt";
  ASSERT_EQ(
      run_tool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                "stream=width,height,nb_read_frames", "-of", "default=noprint_wrappers=1", mkv.string()},
               probe),
      0);
  EXPECT_EQ(read_text(probe), "width=480\nheight=300\nnb_read_frames=60\n");

  // Exactly the pixels of the program's own pictures of those ticks, which
  // differ from each other.
  const std::string early = shot_rgb(run.out / "early.png");
  const std::string late = shot_rgb(run.out / "late.png");
  ASSERT_EQ(early.size(), kFrameBytes / 4 * 3);
  EXPECT_NE(early, late);
  const std::string frames = decoded_frames(mkv, folder.path());
  ASSERT_EQ(frames.size(), kFrames * kFrameBytes / 4 * 3);
  EXPECT_TRUE(rgb_frame(frames, 35) == early);
  EXPECT_TRUE(rgb_frame(frames, 55) == late);
  EXPECT_FALSE(rgb_frame(frames, 34) == early);

  const uint64_t pcm = fs::file_size(run.out / "clip.pcm");
  EXPECT_GE(pcm, min_pcm_bytes(kFrames));
  EXPECT_EQ(pcm % 4, 0u);
  EXPECT_EQ(read_text(run.out / "clip.txt"), "480 300 60 59.9227\n");
}

TEST(CaptureProgram, WithoutFfmpegTheFramesAreWrittenRaw) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const fs::path empty = folder.path() / "empty-bin";
  fs::create_directory(empty);
  const ScriptRun run = run_script(folder, kScript, kArgs, "out", {"PATH=" + empty.string()});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_FALSE(fs::exists(run.out / "clip.mkv"));
  const std::string vid = read_text(run.out / "clip.vid");
  ASSERT_EQ(vid.size(), kFrames * kFrameBytes);
  EXPECT_TRUE(raw_frame(vid, 35) == shot_rgb(run.out / "early.png"));
  EXPECT_TRUE(raw_frame(vid, 55) == shot_rgb(run.out / "late.png"));
  bool opaque = true;
  for (size_t i = 3; i < vid.size() && opaque; i += 4) opaque = uint8_t(vid[i]) == 0xFF;
  EXPECT_TRUE(opaque);
  EXPECT_GE(fs::file_size(run.out / "clip.pcm"), min_pcm_bytes(kFrames));
  EXPECT_EQ(read_text(run.out / "clip.txt"), "480 300 60 59.9227\n");
}

TEST(CaptureProgram, AnEncoderThatQuitsEarlyOnlyCostsFrames) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // Takes about three frames, then goes away; the program must neither die
  // of the broken pipe nor stop running its script, and still close the files.
  const fs::path bin = folder.path() / "fake-bin";
  fs::create_directory(bin);
  std::ofstream(bin / "ffmpeg") << "#!/bin/sh\nexec head -c 1800000 > /dev/null\n";
  chmod((bin / "ffmpeg").c_str(), 0755);
  const char* path = std::getenv("PATH");
  // No "stoprec": leaving the program finishes the recording.
  const std::string script = "5 record clip\n69 mark alive\n70 quit\n";
  const ScriptRun run = run_script(folder, script, kArgs, "out",
                                   {"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin")});
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.marks.size(), 1u);
  EXPECT_EQ(run.marks[0].loop, 69);
  const std::string info = read_text(run.out / "clip.txt");
  int width = 0, height = 0;
  unsigned frames = 0;
  ASSERT_EQ(std::sscanf(info.c_str(), "%d %d %u", &width, &height, &frames), 3) << info;
  EXPECT_EQ(width, kWidth);
  EXPECT_EQ(height, kHeight);
  EXPECT_GE(frames, 3u);
  EXPECT_LT(frames, unsigned(kFrames));
  EXPECT_EQ(fs::file_size(run.out / "clip.pcm") % 4, 0u);
  EXPECT_FALSE(fs::exists(run.out / "clip.vid"));
}

// On a 120 Hz display: in-between pictures stop while recording, and with
// black frame insertion only the bright refreshes become video frames.
TEST(CaptureProgram, RecordingStopsInBetweenPicturesAndSkipsBlackRefreshes) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  const fs::path empty = folder.path() / "empty-bin";
  fs::create_directory(empty);
  // Marks report the picks of the tick before them. The picture is black
  // until about tick 35.
  const std::string script =
      "0 set refresh=120\n"
      "0 set high_frame_rate=1\n"
      "70 mark free\n"
      "72 record smooth\n"
      "80 mark held\n"
      "90 stoprec\n"
      "91 set high_frame_rate=0\n"
      "91 set black_frames=1\n"
      "92 record flicker\n"
      "112 stoprec\n"
      "113 quit\n";
  const ScriptRun run = run_script(folder, script, kArgs, "out", {"PATH=" + empty.string()});
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.marks.size(), 2u);
  EXPECT_EQ(run.marks[0].pick.substr(1), "/2");
  EXPECT_EQ(run.marks[1].pick, "0/1");
  EXPECT_EQ(read_text(run.out / "smooth.txt"), "480 300 18 59.9227\n");

  // Twenty refreshes, every second one black.
  EXPECT_EQ(read_text(run.out / "flicker.txt"), "480 300 10 59.9227\n");
  const std::string vid = read_text(run.out / "flicker.vid");
  ASSERT_EQ(vid.size(), 10 * kFrameBytes);
  for (int frame = 0; frame < 10; ++frame) {
    bool lit = false;
    for (size_t i = frame * kFrameBytes; i < (frame + 1) * kFrameBytes && !lit; i += 4) {
      lit = vid[i] != 0 || vid[i + 1] != 0 || vid[i + 2] != 0;
    }
    EXPECT_TRUE(lit) << "frame " << frame;
  }
  EXPECT_GE(fs::file_size(run.out / "flicker.pcm"), min_pcm_bytes(10));
}

}  // namespace

// Video capture against stand-in encoders (shell scripts) and pictures made
// up by the test: what reaches the pipe or the ".vid" file, the ".pcm" with
// its silence padding, the ".txt" line, and encoders that die or hang.
#include "tools/video_capture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "qc_capture_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path with(const fs::path& base, const char* extension) {
  fs::path path = base;
  path += extension;
  return path;
}

fs::path write_script(const fs::path& folder, const std::string& name, const std::string& body) {
  const fs::path path = folder / name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path.c_str(), 0755);
  return path;
}

// A picture whose every pixel tells its frame, row and column apart; alpha
// is left at 0 as a frame buffer may leave it.
std::vector<uint32_t> picture(int frame, int width, int height) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[size_t(y) * width + x] = uint32_t(frame * 40 + 1) << 16 | uint32_t(y * 7 + 3) << 8 | uint32_t(x);
    }
  }
  return pixels;
}

// What the capture should have written for a picture: B, G, R, A bytes with
// A opaque, top row first.
std::string frame_bytes(int frame, int width, int height) {
  std::string bytes;
  for (uint32_t pixel : picture(frame, width, height)) {
    pixel |= 0xFF000000u;
    for (int b = 0; b < 4; ++b) bytes.push_back(char(pixel >> (8 * b)));
  }
  return bytes;
}

struct Tick {
  int frame;          // picture number; -1 when the read-back fails
  int width, height;  // its size
  int audio_frames;   // stereo frames the tick produced
};

std::vector<int16_t> tick_audio(int frame, int count) {
  std::vector<int16_t> samples;
  for (int i = 0; i < count; ++i) {
    samples.push_back(int16_t(frame * 1000 + i));
    samples.push_back(int16_t(-frame * 1000 - i));
  }
  return samples;
}

std::string audio_bytes(const std::vector<int16_t>& samples) {
  std::string bytes;
  for (int16_t sample : samples) {
    bytes.push_back(char(uint16_t(sample) & 0xFF));
    bytes.push_back(char(uint16_t(sample) >> 8));
  }
  return bytes;
}

void run_ticks(VideoCapture& capture, const std::vector<Tick>& ticks) {
  for (const Tick& tick : ticks) {
    const std::vector<int16_t> samples = tick_audio(tick.frame, tick.audio_frames);
    capture.capture_frame(
        [&](std::vector<uint32_t>& pixels, int& width, int& height) {
          if (tick.frame < 0) return false;
          pixels = picture(tick.frame, tick.width, tick.height);
          width = tick.width;
          height = tick.height;
          return true;
        },
        samples.data(), samples.size());
  }
}

TEST(VideoCaptureTest, InfoLineSilenceRuleAndEncoderArguments) {
  EXPECT_EQ(capture_info_line(640, 448, 600), "640 448 600 59.9227\n");
  EXPECT_EQ(capture_info_line(0, 0, 0), "0 0 0 59.9227\n");

  struct Case {
    uint32_t frames;
    uint64_t written;
    uint64_t silence;
  };
  // floor(n × 48000 / 59.92274340431231): 801 for one frame, 1602 for two,
  // 480618 for 600.
  const Case cases[] = {
      {0, 0, 0},        {1, 0, 0},          {2, 801, 0},      {2, 800, 802},    {2, 0, 1602},
      {600, 479817, 0}, {600, 479816, 802}, {600, 0, 480618}, {600, 500000, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capture_silence_needed(c.frames, c.written), c.silence) << c.frames << " " << c.written;
  }

  const std::vector<std::string> expected = {
      "ffmpeg", "-loglevel",          "error",   "-y",         "-f",        "rawvideo", "-pix_fmt",
      "bgra",   "-video_size",        "640x448", "-framerate", "59.922743", "-i",       "-",
      "-c:v",   "libx264rgb",         "-preset", "ultrafast",  "-qp",       "0",        "-pix_fmt",
      "bgr0",   "file:-out/a:b c.mkv"};
  EXPECT_EQ(encoder_arguments("ffmpeg", 640, 448, fs::path("-out") / "a:b c.mkv"), expected);
}

TEST(VideoCaptureTest, WithoutAnEncoderRawFramesPcmAndInfoAreWritten) {
  TempFolder folder;
  VideoCapture capture;
  capture.encoder_program = "qc-no-such-encoder";
  const fs::path base = folder.path() / "clip";
  capture.start_recording(base);
  ASSERT_TRUE(capture.recording());

  // Two silent ticks push the audio 1602 frames behind, beyond the slack of
  // 801: silence fills the gap. Pictures of another size and failed reads
  // are dropped together with their audio.
  const std::vector<Tick> ticks = {
      {0, 8, 4, 0},    {1, 8, 4, 0},   {2, 8, 4, 801}, {3, 6, 4, 500},
      {-1, 8, 4, 300}, {4, 8, 4, 790}, {5, 8, 5, 100}, {6, 8, 4, 805},
  };
  run_ticks(capture, ticks);
  EXPECT_FALSE(capture.encoding());
  EXPECT_EQ(capture.frames_recorded(), 5u);
  capture.stop_recording();
  EXPECT_FALSE(capture.recording());

  std::string video;
  for (int frame : {0, 1, 2, 4, 6}) video += frame_bytes(frame, 8, 4);
  EXPECT_EQ(read_text(with(base, ".vid")), video);

  std::string audio(1602 * 4, '\0');
  for (int frame : {2, 4, 6})
    audio += audio_bytes(tick_audio(frame, frame == 2 ? 801 : frame == 4 ? 790 : 805));
  EXPECT_EQ(read_text(with(base, ".pcm")), audio);
  EXPECT_EQ(capture.audio_frames_written(), 1602u + 801 + 790 + 805);
  EXPECT_EQ(read_text(with(base, ".txt")), "8 4 5 59.9227\n");
  EXPECT_FALSE(fs::exists(with(base, ".mkv")));
}

TEST(VideoCaptureTest, FramesGoToTheEncoderThroughItsPipe) {
  TempFolder folder;
  // Keeps its arguments and everything it is fed.
  const fs::path encoder = write_script(folder.path(), "encoder",
                                        "printf '%s\\n' \"$@\" > \"$0.args\"\n"
                                        "exec cat > \"$0.frames\"");
  VideoCapture capture;
  capture.encoder_program = encoder.string();
  const fs::path base = folder.path() / "run";
  capture.start_recording(base);
  run_ticks(capture, {{0, 16, 9, 801}, {1, 16, 9, 801}, {2, 12, 9, 801}, {3, 16, 9, 802}});
  EXPECT_TRUE(capture.encoding());
  capture.stop_recording();

  EXPECT_EQ(read_text(folder.path() / "encoder.frames"),
            frame_bytes(0, 16, 9) + frame_bytes(1, 16, 9) + frame_bytes(3, 16, 9));
  std::string arguments;
  const std::vector<std::string> argv = encoder_arguments(encoder.string(), 16, 9, with(base, ".mkv"));
  for (size_t i = 1; i < argv.size(); ++i) arguments += argv[i] + "\n";
  EXPECT_EQ(read_text(folder.path() / "encoder.args"), arguments);
  EXPECT_EQ(read_text(with(base, ".txt")), "16 9 3 59.9227\n");
  EXPECT_EQ(fs::file_size(with(base, ".pcm")), (801u + 801 + 802) * 4);
  EXPECT_FALSE(fs::exists(with(base, ".vid")));
}

// Frames of 1 MiB against a pipe of at most 4 MiB: an encoder that takes
// three and exits, or one that takes none, must leave most of them undelivered.
TEST(VideoCaptureTest, AnEncoderThatDiesOrHangsOnlyCostsFrames) {
  struct Case {
    const char* name;
    const char* body;
  };
  const Case cases[] = {
      {"exits", "exec head -c 3145728 > /dev/null"},
      {"hangs", "exec sleep 60"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    VideoCapture capture;
    capture.encoder_program = write_script(folder.path(), c.name, c.body).string();
    capture.stall_limit_ms = 300;
    capture.exit_wait_seconds = 0.5;
    const fs::path base = folder.path() / "run";
    capture.start_recording(base);
    std::vector<Tick> ticks;
    for (int i = 0; i < 16; ++i) ticks.push_back({i, 512, 512, 801});
    run_ticks(capture, ticks);
    const uint32_t delivered = capture.frames_recorded();
    EXPECT_LT(delivered, 10u) << c.name;
    capture.stop_recording();
    EXPECT_FALSE(capture.recording());
    EXPECT_EQ(read_text(with(base, ".txt")), capture_info_line(512, 512, delivered)) << c.name;
    EXPECT_EQ(fs::file_size(with(base, ".pcm")), uint64_t(delivered) * 801 * 4) << c.name;
    EXPECT_FALSE(fs::exists(with(base, ".vid"))) << c.name;

    // A later recording starts afresh.
    capture.encoder_program = "qc-no-such-encoder";
    capture.start_recording(folder.path() / "next");
    run_ticks(capture, {{0, 4, 4, 801}});
    capture.stop_recording();
    EXPECT_EQ(read_text(folder.path() / "next.txt"), "4 4 1 59.9227\n") << c.name;
  }
}

TEST(VideoCaptureTest, ANewRecordingEndsTheOldOneAndNoPcmMeansNoRecording) {
  TempFolder folder;
  VideoCapture capture;
  capture.encoder_program = "qc-no-such-encoder";
  capture.start_recording(folder.path() / "first");
  run_ticks(capture, {{0, 4, 2, 801}, {1, 4, 2, 801}});
  capture.start_recording(folder.path() / "second");
  EXPECT_EQ(read_text(folder.path() / "first.txt"), "4 2 2 59.9227\n");
  EXPECT_TRUE(capture.recording());
  run_ticks(capture, {{2, 2, 2, 801}});
  capture.stop_recording();
  EXPECT_EQ(read_text(folder.path() / "second.txt"), "2 2 1 59.9227\n");
  EXPECT_EQ(read_text(folder.path() / "second.vid"), frame_bytes(2, 2, 2));

  // Stopping twice, or without a recording, writes nothing more.
  fs::remove(folder.path() / "second.txt");
  capture.stop_recording();
  EXPECT_FALSE(fs::exists(folder.path() / "second.txt"));

  const fs::path nowhere = folder.path() / "missing" / "clip";
  capture.start_recording(nowhere);
  EXPECT_FALSE(capture.recording());
  run_ticks(capture, {{0, 4, 2, 801}});
  capture.stop_recording();
  EXPECT_FALSE(fs::exists(folder.path() / "missing"));
}

}  // namespace

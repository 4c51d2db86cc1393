#pragma once
// Video capture of scripted runs: every captured picture goes to an ffmpeg
// process through a pipe and becomes a lossless ".mkv" (raw ".vid" frames
// when no encoder can be started), the audio of the same ticks goes to a
// ".pcm" file, and a ".txt" line keeps the geometry and frame count.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/process.h"
#include "settings/file_io.h"
#include "settings/paths.h"

// The console's frame rate, which is also the video's.
constexpr double kCaptureFrameRate = 59.92274340431231;
constexpr int kCaptureAudioRate = 48000;
// Audio may lag the video by up to a tick's worth before silence fills the gap.
constexpr uint64_t kCaptureAudioSlack = 801;

// Fills `pixels` with `width` × `height` ARGB values of the finished picture,
// top row first; false when no picture can be read.
using CaptureReader = std::function<bool(std::vector<uint32_t>& pixels, int& width, int& height)>;

// The encoder's argument vector for W × H frames of bytes B, G, R, A going
// to `mkv`. The RGB form of the H.264 encoder at quantiser 0 keeps every
// pixel exactly (the YUV form would round colours).
std::vector<std::string> encoder_arguments(const std::string& program, int width, int height,
                                           const fs::path& mkv);
// The ".txt" line: "W H frames 59.9227\n".
std::string capture_info_line(int width, int height, uint32_t frames);
// Stereo frames of silence to add so that audio keeps up with `frames`
// video frames; 0 while the shortfall is within the slack.
uint64_t capture_silence_needed(uint32_t frames, uint64_t audio_frames_written);

class VideoCapture {
 public:
  VideoCapture() = default;
  VideoCapture(const VideoCapture&) = delete;
  VideoCapture& operator=(const VideoCapture&) = delete;
  ~VideoCapture() { stop_recording(); }

  // Stops any recording, then records under `base` (the extensions are
  // added). Nothing is recorded when the ".pcm" file cannot be created.
  void start_recording(const fs::path& base);
  // One tick: the picture `read` gives and the tick's interleaved stereo
  // samples (`sample_count` values). A picture that cannot be read or whose
  // size differs from the first one is dropped with its audio, and so is one
  // the encoder did not take.
  void capture_frame(const CaptureReader& read, const int16_t* samples, size_t sample_count);
  // Ends the encoder's input, waits for it (never longer than
  // `exit_wait_seconds`), closes the files and writes the ".txt" line.
  void stop_recording();

  bool recording() const { return recording_; }
  uint32_t frames_recorded() const { return frames_recorded_; }
  uint64_t audio_frames_written() const { return audio_frames_written_; }
  // Whether frames go to an encoder (false before the first frame and with
  // the ".vid" fallback).
  bool encoding() const { return encoder_ != nullptr; }

  // Looked up on PATH; tests name a stand-in.
  std::string encoder_program = "ffmpeg";
  // How long stop_recording waits for the encoder to finish the file.
  double exit_wait_seconds = 120.0;
  // An encoder that takes nothing for this long is given up as stuck; a
  // working one takes a frame in milliseconds even on a loaded machine.
  int stall_limit_ms = 60000;

 private:
  void open_output(int width, int height);
  bool write_frame();
  void write_audio(const int16_t* samples, size_t sample_count);
  void write_silence(uint64_t frames);

  bool recording_ = false;
  fs::path base_;
  std::unique_ptr<platform::PipedChild> encoder_;
  FilePtr raw_video_;
  FilePtr pcm_;
  bool output_chosen_ = false;  // the first picture decided between encoder and ".vid"
  int width_ = 0;
  int height_ = 0;
  uint32_t frames_recorded_ = 0;
  uint64_t audio_frames_written_ = 0;
  std::vector<uint32_t> pixels_;
};

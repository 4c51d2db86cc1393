/*
 * Records a scripted run to files named from one base path. start_recording opens the audio file
 * and resets the counters. The first readable picture given to capture_frame fixes the video size
 * and picks either an encoder child process fed through a pipe or a raw ".vid" file. Each later
 * picture of that size is written, then its audio and any silence needed to keep sound in step
 * with frames. stop_recording waits for the encoder, closes the files and writes the ".txt"
 * summary; the destructor calls it too.
 */
#include "tools/video_capture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace {

fs::path with_extension(const fs::path& base, const char* extension) {
  fs::path path = base;
  path += extension;
  return path;
}

}  // namespace

std::vector<std::string> encoder_arguments(const std::string& program, int width, int height,
                                           const fs::path& mkv) {
  char size[32];
  // For example "320x224".
  std::snprintf(size, sizeof size, "%dx%d", width, height);
  char rate[32];
  // Six decimals: "59.922743".
  std::snprintf(rate, sizeof rate, "%.6f", kCaptureFrameRate);
  // "file:" keeps a folder name with a colon (or a leading dash) from being
  // read as a protocol or an option.
  return {program,
          "-loglevel",
          "error",
          "-y",
          "-f",
          "rawvideo",
          "-pix_fmt",
          "bgra",
          "-video_size",
          size,
          "-framerate",
          rate,
          "-i",
          "-",
          "-c:v",
          "libx264rgb",
          "-preset",
          "ultrafast",
          "-qp",
          "0",
          "-pix_fmt",
          "bgr0",
          "file:" + path_to_utf8(mkv)};
}

std::string capture_info_line(int width, int height, uint32_t frames) {
  char line[96];
  // %g keeps six significant digits, for example "320 224 600 59.9227\n".
  std::snprintf(line, sizeof line, "%d %d %u %g\n", width, height, frames, kCaptureFrameRate);
  return line;
}

uint64_t capture_silence_needed(uint32_t frames, uint64_t audio_frames_written) {
  // Ideal audio frame count after `frames` pictures: one picture is 48000 / 59.92274 ≈ 801.03
  // audio frames, so 60 pictures give 48061.
  const uint64_t target = uint64_t(std::floor(double(frames) * kCaptureAudioRate / kCaptureFrameRate));
  // Silence fills up to the full target, not just to within the slack: 60 pictures with 47000
  // written return 1061, while 1 picture with 0 written returns 0 (0 + 801 ≥ 801).
  if (audio_frames_written + kCaptureAudioSlack >= target) return 0;
  return target - audio_frames_written;
}

void VideoCapture::start_recording(const fs::path& base) {
  // Finishes any running recording and writes its ".txt" before `base_` is replaced.
  stop_recording();
  base_ = base;
  pcm_ = open_file(with_extension(base_, ".pcm"), "wb");
  // Without a ".pcm" file recording_ stays false, and capture_frame returns at once.
  recording_ = pcm_ != nullptr;
  if (!recording_) {
    std::fprintf(stderr, "capture: cannot create %s.pcm; nothing is recorded\n", path_to_utf8(base_).c_str());
  }
  output_chosen_ = false;
  width_ = height_ = 0;
  frames_recorded_ = 0;
  audio_frames_written_ = 0;
}

void VideoCapture::open_output(int width, int height) {
  // Marked as chosen first, so a failed encoder and a failed file are not retried on every frame.
  output_chosen_ = true;
  width_ = width;
  height_ = height;
  std::string error;
  encoder_ = platform::spawn_with_stdin_pipe(
      encoder_arguments(encoder_program, width, height, with_extension(base_, ".mkv")), &error);
  if (encoder_) {
    // The child gets stall_limit_ms before any frame is written to it.
    encoder_->set_stall_limit(stall_limit_ms);
    return;
  }
  std::fprintf(stderr, "capture: no encoder (%s); writing raw frames to %s.vid\n", error.c_str(),
               path_to_utf8(base_).c_str());
  raw_video_ = open_file(with_extension(base_, ".vid"), "wb");
  if (!raw_video_) std::fprintf(stderr, "capture: cannot create the .vid file either\n");
}

void VideoCapture::capture_frame(const CaptureReader& read, const int16_t* samples, size_t sample_count) {
  if (!recording_) return;
  // Once the output is chosen and gone (no file, or an encoder that stopped
  // taking frames), reading pictures back would only cost time.
  if (output_chosen_ && !raw_video_ && (!encoder_ || encoder_->broken())) return;
  int width = 0, height = 0;
  // The size check protects write_frame, which reads width × height values from pixels_.
  if (!read(pixels_, width, height) || width <= 0 || height <= 0 ||
      pixels_.size() < size_t(width) * size_t(height)) {
    return;
  }
  if (!output_chosen_) open_output(width, height);
  if (!encoder_ && !raw_video_) return;
  // One video has one size: pictures of another are left out.
  if (width != width_ || height != height_) return;
  // A picture the output refused is dropped together with its audio, so audio is kept only for
  // counted frames.
  if (!write_frame()) return;
  write_audio(samples, sample_count);
  frames_recorded_ += 1;
  // frames_recorded_ already includes this picture when the gap is measured.
  const uint64_t gap = capture_silence_needed(frames_recorded_, audio_frames_written_);
  if (gap > 0) write_silence(gap);
}

bool VideoCapture::write_frame() {
  const size_t count = size_t(width_) * size_t(height_);
  // The window is opaque whatever the frame buffer's alpha says.
  for (size_t i = 0; i < count; ++i) pixels_[i] |= 0xFF000000u;
  const void* bytes = pixels_.data();
  std::vector<uint8_t> ordered;
  // An ARGB uint32 in little-endian memory is the byte run B, G, R, A that the encoder is told to
  // expect; otherwise the bytes are laid out low byte first by hand.
  if constexpr (std::endian::native != std::endian::little) {
    ordered.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
      for (int b = 0; b < 4; ++b) ordered[i * 4 + b] = uint8_t(pixels_[i] >> (8 * b));
    }
    bytes = ordered.data();
  }
  if (encoder_) {
    const bool was_broken = encoder_->broken();
    const bool written = encoder_->write(bytes, count * 4);
    // Reports only the change into the broken state, not every later refused frame.
    if (!written && !was_broken) {
      std::fprintf(stderr, "capture: the encoder stopped taking frames after %u; later frames are dropped\n",
                   frames_recorded_);
    }
    return written;
  }
  return std::fwrite(bytes, 4, count, raw_video_.get()) == count;
}

void VideoCapture::write_audio(const int16_t* samples, size_t sample_count) {
  // Samples are interleaved stereo, two per frame, so an odd trailing sample is not written; a
  // null pointer writes nothing.
  const size_t frames = samples ? sample_count / 2 : 0;
  if (frames == 0) return;
  if constexpr (std::endian::native == std::endian::little) {
    std::fwrite(samples, 4, frames, pcm_.get());
  } else {
    std::vector<uint8_t> bytes(frames * 4);
    // Each 16-bit sample is stored low byte first, matching the little-endian branch.
    for (size_t i = 0; i < frames * 2; ++i) {
      bytes[i * 2] = uint8_t(uint16_t(samples[i]));
      bytes[i * 2 + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    std::fwrite(bytes.data(), 1, bytes.size(), pcm_.get());
  }
  audio_frames_written_ += frames;
}

void VideoCapture::write_silence(uint64_t frames) {
  static const uint8_t kZeros[4096] = {};
  // Writes frames × 4 zero bytes in pieces of at most 4096.
  for (uint64_t left = frames * 4; left > 0;) {
    const size_t piece = size_t(std::min<uint64_t>(left, sizeof kZeros));
    std::fwrite(kZeros, 1, piece, pcm_.get());
    left -= piece;
  }
  audio_frames_written_ += frames;
}

void VideoCapture::stop_recording() {
  // Returning here skips the ".txt" write; start_recording resets the remaining state itself.
  if (!recording_) return;
  if (encoder_) {
    const int code = encoder_->wait_at_most(exit_wait_seconds);
    if (code != 0) std::fprintf(stderr, "capture: the encoder ended with code %d\n", code);
    encoder_.reset();
  }
  raw_video_.reset();
  pcm_.reset();
  // Written even when no frame was taken; the line then reads "0 0 0 59.9227".
  if (!write_file(with_extension(base_, ".txt"), capture_info_line(width_, height_, frames_recorded_))) {
    std::fprintf(stderr, "capture: cannot write %s.txt\n", path_to_utf8(base_).c_str());
  }
  recording_ = false;
  output_chosen_ = false;
  base_.clear();
  pixels_.clear();
  // Releases the pixel buffer's memory between recordings.
  pixels_.shrink_to_fit();
}

/*
 * Writes a stereo 16-bit WAV in one pass. open() writes a header with zero sizes, append()
 * converts each block of samples and writes it at once, and finish() seeks back to rewrite the
 * header with the real sizes. A failed or unfinished stream has its file deleted.
 */
#include "wav_writer.h"

#include <algorithm>

namespace {

void put_le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> header(uint32_t sample_rate, uint64_t frames) {
  // Four bytes per frame, two channels of two bytes each; for example 48000 frames give data
  // 192000 and RIFF size 192036.
  const uint32_t data_bytes = uint32_t(frames * 4);
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put_le(out, 36 + data_bytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_le(out, 16, 4);
  put_le(out, 1, 2);  // PCM
  put_le(out, 2, 2);  // stereo
  put_le(out, sample_rate, 4);
  put_le(out, sample_rate * 4, 4);
  put_le(out, 4, 2);
  put_le(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put_le(out, data_bytes, 4);
  return out;
}

template <typename Sample>
std::vector<uint8_t> samples_le(const Sample* stereo, size_t frames) {
  std::vector<uint8_t> out;
  out.reserve(frames * 4);
  for (size_t i = 0; i < frames * 2; ++i) {
    // Clamping matters for int32 input, e.g. 40000 becomes 32767; the uint16 cast keeps the two's
    // complement bits, so -1 is written as FF FF.
    put_le(out, uint32_t(uint16_t(int16_t(std::clamp<int32_t>(stereo[i], -32768, 32767)))), 2);
  }
  return out;
}

}  // namespace

WavStream::~WavStream() {
  if (!file_) return;
  std::fclose(file_);
  std::remove(path_.c_str());
}

bool WavStream::open(const std::string& path, uint32_t sample_rate) {
  if (file_) return false;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  path_ = path;
  frames_ = 0;
  failed_ = false;
  sample_rate_ = sample_rate;
  return put(header(sample_rate, 0));
}

bool WavStream::put(const std::vector<uint8_t>& bytes) {
  if (!file_ || failed_) return false;
  // failed_ is sticky, so after one short write every later put() and finish() fail.
  failed_ = std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
  return !failed_;
}

bool WavStream::append(const int16_t* stereo, size_t frames) {
  // Written as a subtraction so frames_ + frames cannot overflow; failed_ then makes finish()
  // delete the file.
  if (frames > kMaxFrames - frames_) return failed_ = true, false;
  frames_ += frames;
  return put(samples_le(stereo, frames));
}

bool WavStream::append(const int32_t* stereo, size_t frames) {
  if (frames > kMaxFrames - frames_) return failed_ = true, false;
  frames_ += frames;
  return put(samples_le(stereo, frames));
}

bool WavStream::finish() {
  if (!file_) return false;
  bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0;
  if (ok) ok = put(header(sample_rate_, frames_));
  // fclose comes first, so the file is closed even after a failure, and a failing flush also
  // fails.
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (!ok) std::remove(path_.c_str());
  return ok;
}

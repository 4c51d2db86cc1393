// Soundtrack track files: the header probe and the streaming reader, on a
// file that holds the input (raw CD audio when the first byte is odd). Every
// frame the reader admits to must be readable; none beyond it may be.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "soundtrack/player_reader.h"
#include "soundtrack/track_audio.h"

namespace {

// One in-memory file for the whole run, rewritten for every input.
int track_file() {
  static const int fd = memfd_create("track", 0);
  return fd;
}

bool valid(const StereoFrame& frame) {
  return frame.left >= -1.0f && frame.left < 1.0f && frame.right >= -1.0f && frame.right < 1.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool binary = (data[0] & 1) != 0;
  const int fd = track_file();
  if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
  if (size > 1 && pwrite(fd, data + 1, size - 1, 0) != ssize_t(size - 1)) std::abort();
  const fs::path path = "/proc/self/fd/" + std::to_string(fd);

  TrackAudioFormat format;
  const bool probed = probe_track_audio(path, binary, format);
  TrackReader reader;
  const bool opened = reader.open(path, binary);
  if (probed != opened) std::abort();
  if (!opened) return 0;
  if (reader.frames() != format.frames || reader.channels() != format.channels ||
      reader.rate() != format.rate) {
    std::abort();
  }
  if (reader.frames() < 0 || reader.channels() < 1 || reader.channels() > 2) std::abort();
  StereoFrame frame;
  const int64_t frames = reader.frames();
  for (const int64_t index : {int64_t{0}, frames / 2, frames - 1, frames - 1 - TrackReader::kBlockFrames}) {
    if (index < 0 || index >= frames) continue;
    if (!reader.read_frame(index, frame) || !valid(frame)) std::abort();
  }
  for (const int64_t index :
       {int64_t{-1}, frames, frames + TrackReader::kBlockFrames, INT64_MAX, INT64_MIN}) {
    if (reader.read_frame(index, frame)) std::abort();
  }
  return 0;
}

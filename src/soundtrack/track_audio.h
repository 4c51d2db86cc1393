#pragma once
// Checking a pack track's audio file before it is streamed: a 16-bit PCM
// WAV file or raw CD audio (44100 Hz stereo, no header). Only the header is
// read; the sample data stays on disk.

#include <cstdint>

#include "settings/paths.h"

struct TrackAudioFormat {
  int channels = 2;
  int rate = 44100;
  uint64_t data_offset = 0;  // where the samples start in the file
  int64_t frames = 0;        // sample frames of audio data
};

// False when the file cannot be read or is no usable WAV file.
bool probe_track_audio(const fs::path& path, bool binary, TrackAudioFormat& format);

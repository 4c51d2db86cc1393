#pragma once
// Writes interleaved stereo samples as a 16-bit PCM WAV file.

#include <cstdint>
#include <string>
#include <vector>

// Samples are clamped to 16 bits.
bool write_wav(const std::string& path, const std::vector<int32_t>& stereo, uint32_t sample_rate);

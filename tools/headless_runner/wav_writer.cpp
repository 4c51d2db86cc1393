#include "wav_writer.h"

#include <algorithm>
#include <cstdio>

namespace {

void put_le(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

bool write_wav(const std::string& path, const std::vector<int32_t>& stereo, uint32_t sample_rate) {
  const uint32_t data_bytes = uint32_t(stereo.size() * 2);
  std::vector<uint8_t> file;
  file.reserve(44 + data_bytes);
  file.insert(file.end(), {'R', 'I', 'F', 'F'});
  put_le(file, 36 + data_bytes, 4);
  file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put_le(file, 16, 4);
  put_le(file, 1, 2);  // PCM
  put_le(file, 2, 2);  // stereo
  put_le(file, sample_rate, 4);
  put_le(file, sample_rate * 4, 4);
  put_le(file, 4, 2);
  put_le(file, 16, 2);
  file.insert(file.end(), {'d', 'a', 't', 'a'});
  put_le(file, data_bytes, 4);
  for (int32_t sample : stereo) put_le(file, uint32_t(int16_t(std::clamp(sample, -32768, 32767))), 2);

  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && ok;
}

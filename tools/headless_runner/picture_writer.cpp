/*
 * Encodes a picture of 16-bit colour codes as an RGB PNG. Each code is split into three 3-bit
 * channels and a 2-bit intensity, then expanded into 8-bit RGB rows that each start with filter
 * byte 0. The rows are compressed with zlib at level 6 and wrapped in IHDR, IDAT and IEND chunks,
 * each closed by a CRC. The whole file is built in memory and written in one call.
 */
#include "picture_writer.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace {

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// The CRC covers the 4-byte type and the data but not the length, as PNG requires; type_at marks
// where the type begins.
void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put_be32(out, uint32_t(data.size()));
  const size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + type_at, uInt(out.size() - type_at));
  put_be32(out, uint32_t(crc));
}

// 3-bit channel to 8 bits, then the shadow/highlight intensity.
uint8_t channel(unsigned value3, unsigned intensity) {
  // For example, a value of 4 gives 4 * 255 / 7 = 145 at normal intensity, 72 with intensity 1 and
  // 128 + 72 = 200 with intensity 2; intensity 3 is treated as normal.
  const unsigned normal = value3 * 255 / 7;
  if (intensity == 1) return uint8_t(normal / 2);
  if (intensity == 2) return uint8_t(128 + normal / 2);
  return uint8_t(normal);
}

}  // namespace

bool write_picture_png(const std::string& path, const uint16_t* codes, int width, int height, int stride) {
  if (width <= 0 || height <= 0) return false;
  std::vector<uint8_t> raw;
  raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      // Rows are stride codes apart, so the source may be wider than width. Bits 0-2, 3-5 and 6-8
      // become the R, G and B bytes, and bits 9-10 are the intensity.
      const unsigned code = codes[size_t(y) * size_t(stride) + size_t(x)];
      const unsigned intensity = (code >> 9) & 3;
      raw.push_back(channel(code & 7, intensity));
      raw.push_back(channel((code >> 3) & 7, intensity));
      raw.push_back(channel((code >> 6) & 7, intensity));
    }
  }
  uLongf packed_size = compressBound(uLong(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
  packed.resize(packed_size);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put_be32(header, uint32_t(width));
  put_be32(header, uint32_t(height));
  // The bytes are bit depth 8, colour type 2 (RGB), then compression, filter and interlace all 0.
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  put_chunk(file, "IHDR", header);
  put_chunk(file, "IDAT", packed);
  put_chunk(file, "IEND", {});

  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // The file is closed even when the write fails, and the result is false if either the write or
  // the close fails.
  return std::fclose(f) == 0 && ok;
}

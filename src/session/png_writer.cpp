#include "session/png_writer.h"

#include <algorithm>
#include <cstdio>

#include "console/crc32.h"
#include "settings/file_io.h"
#include "settings/paths.h"

namespace {

constexpr size_t kStoredBlockMax = 65535;
constexpr uint32_t kAdlerModulus = 65521;
// PNG limits each side to 2^31 - 1; our pictures are far smaller, so a bound
// that keeps every size computation well inside 32 bits is enough.
constexpr int kMaxSide = 1 << 14;

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

// Length, type, data and the CRC over type and data.
void put_chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  put_be32(out, uint32_t(size));
  const size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  put_be32(out, crc32(out.data() + type_at, out.size() - type_at));
}

// A zlib stream (no compression) around the filtered rows.
std::vector<uint8_t> zlib_stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out;
  const size_t blocks = raw.empty() ? 1 : (raw.size() + kStoredBlockMax - 1) / kStoredBlockMax;
  out.reserve(raw.size() + blocks * 5 + 6);
  out.push_back(0x78);  // deflate, 32 KiB window
  out.push_back(0x01);  // no preset dictionary; 0x7801 is a multiple of 31
  size_t at = 0;
  for (size_t block = 0; block < blocks; ++block) {
    const size_t length = std::min(kStoredBlockMax, raw.size() - at);
    out.push_back(block + 1 == blocks ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    out.push_back(uint8_t(length));
    out.push_back(uint8_t(length >> 8));
    out.push_back(uint8_t(~length));
    out.push_back(uint8_t(~length >> 8));
    out.insert(out.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + length));
    at += length;
  }
  put_be32(out, adler32(raw.data(), raw.size()));
  return out;
}

}  // namespace

uint32_t adler32(const uint8_t* data, size_t size) {
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % kAdlerModulus;
    b = (b + a) % kAdlerModulus;
  }
  return b << 16 | a;
}

std::vector<uint8_t> encode_png(const uint32_t* pixels, int width, int height, int stride) {
  if (!pixels || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
  if (stride == 0) stride = width;
  if (stride < width) return {};

  const size_t row_bytes = size_t(width) * 3 + 1;
  std::vector<uint8_t> raw(row_bytes * size_t(height));
  uint8_t* out = raw.data();
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = pixels + size_t(y) * size_t(stride);
    *out++ = 0;  // filter type: none
    for (int x = 0; x < width; ++x) {
      *out++ = uint8_t(row[x] >> 16);
      *out++ = uint8_t(row[x] >> 8);
      *out++ = uint8_t(row[x]);
    }
  }

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put_be32(header, uint32_t(width));
  put_be32(header, uint32_t(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter set 0, no interlace
  put_chunk(file, "IHDR", header.data(), header.size());
  const std::vector<uint8_t> stream = zlib_stored(raw);
  put_chunk(file, "IDAT", stream.data(), stream.size());
  put_chunk(file, "IEND", nullptr, 0);
  return file;
}

bool write_png(const std::string& path, const uint32_t* pixels, int width, int height, int stride) {
  const std::vector<uint8_t> file = encode_png(pixels, width, height, stride);
  // Through a temporary file: an interrupted write never leaves half a picture.
  return !file.empty() && write_file_atomic(utf8_to_path(path), file);
}

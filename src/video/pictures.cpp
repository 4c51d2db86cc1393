#include "video/pictures.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <fstream>

namespace {

uint32_t channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

uint32_t average_of_four(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = channel(a, shift) + channel(b, shift) + channel(c, shift) + channel(d, shift);
    out |= ((sum + 2) / 4) << shift;
  }
  return out;
}

PictureLevel half_level(const PictureLevel& source) {
  PictureLevel level;
  level.width = std::max(1, source.width / 2);
  level.height = std::max(1, source.height / 2);
  level.pixels.resize(size_t(level.width) * size_t(level.height));
  auto at = [&](int x, int y) {
    x = std::min(x, source.width - 1);
    y = std::min(y, source.height - 1);
    return source.pixels[size_t(y) * size_t(source.width) + size_t(x)];
  };
  for (int y = 0; y < level.height; ++y) {
    for (int x = 0; x < level.width; ++x) {
      level.pixels[size_t(y) * size_t(level.width) + size_t(x)] = average_of_four(
          at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1), at(2 * x + 1, 2 * y + 1));
    }
  }
  return level;
}

// Covers and backgrounds are PNG or JPEG; the decoder's other formats stay unused.
bool is_png_or_jpeg(const uint8_t* bytes, size_t size) {
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::equal(kPng, kPng + 8, bytes)) return true;
  return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

uint32_t premultiply_argb(uint32_t argb) {
  const uint32_t a = argb >> 24;
  uint32_t out = a << 24;
  for (int shift = 0; shift < 24; shift += 8) out |= ((channel(argb, shift) * a + 127) / 255) << shift;
  return out;
}

std::vector<PictureLevel> build_picture_levels(const uint32_t* argb, int width, int height) {
  std::vector<PictureLevel> levels;
  if (argb == nullptr || width < 1 || height < 1 || width > kMaxOverlayPictureSide ||
      height > kMaxOverlayPictureSide) {
    return levels;
  }
  PictureLevel base;
  base.width = width;
  base.height = height;
  base.pixels.resize(size_t(width) * size_t(height));
  std::transform(argb, argb + base.pixels.size(), base.pixels.begin(), premultiply_argb);
  levels.push_back(std::move(base));
  while (levels.back().width > 1 || levels.back().height > 1) levels.push_back(half_level(levels.back()));
  return levels;
}

bool decode_picture(const uint8_t* bytes, size_t size, DecodedPicture* out) {
  if (bytes == nullptr || out == nullptr || size > size_t(INT_MAX) || !is_png_or_jpeg(bytes, size))
    return false;
  int width = 0;
  int height = 0;
  int components = 0;
  // Only the header first: a huge picture is refused before its pixels are allocated.
  if (stbi_info_from_memory(bytes, int(size), &width, &height, &components) == 0) return false;
  if (width < 1 || height < 1 || width > kMaxOverlayPictureSide || height > kMaxOverlayPictureSide)
    return false;
  stbi_uc* rgba = stbi_load_from_memory(bytes, int(size), &width, &height, &components, 4);
  if (rgba == nullptr) return false;
  out->width = width;
  out->height = height;
  out->argb.resize(size_t(width) * size_t(height));
  for (size_t i = 0; i < out->argb.size(); ++i) {
    const stbi_uc* p = rgba + i * 4;
    out->argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
  }
  stbi_image_free(rgba);
  return true;
}

bool load_picture_file(const std::filesystem::path& path, DecodedPicture* out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return decode_picture(bytes.data(), bytes.size(), out);
}

/*
 * Turns PNG or JPEG bytes into straight ARGB, choosing the decoder by the file's leading bytes,
 * and builds premultiplied mip chains from it. load_picture_file reads a size-limited file and
 * passes it to decode_picture. build_picture_levels premultiplies level 0, then halves it
 * repeatedly with a 2 x 2 box average down to 1 x 1.
 */
#include "video/pictures.h"

#include <algorithm>

#include "settings/file_io.h"
#include "video/pictures_decoders.h"

namespace {

uint32_t channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// All four bytes are averaged, alpha included, and (sum + 2) / 4 rounds to the nearest value. For
// example, 1, 1, 2, 2 gives 8 / 4 = 2.
uint32_t average_of_four(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = channel(a, shift) + channel(b, shift) + channel(c, shift) + channel(d, shift);
    out |= ((sum + 2) / 4) << shift;
  }
  return out;
}

// Coordinates past the edge are clamped to it. A source 1 pixel wide therefore averages each pixel
// with itself, and a width of 5 gives 2 columns made from columns 0..3.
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

bool is_png(const uint8_t* bytes, size_t size) {
  static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return size >= 8 && std::equal(kPng, kPng + 8, bytes);
}

bool is_jpeg(const uint8_t* bytes, size_t size) {
  return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

uint32_t premultiply_argb(uint32_t argb) {
  const uint32_t a = argb >> 24;
  uint32_t out = a << 24;
  // For example, channel 200 with alpha 128 gives (25600 + 127) / 255 = 100.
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
  if (bytes == nullptr || out == nullptr) return false;
  DecodedPicture decoded;
  bool ok = false;
  // The format comes from the signature bytes, not the file name. Anything else leaves ok false.
  if (is_png(bytes, size)) {
    ok = decode_png_picture(bytes, size, kMaxOverlayPictureSide, &decoded);
  } else if (is_jpeg(bytes, size)) {
    ok = decode_jpeg_picture(bytes, size, kMaxOverlayPictureSide, &decoded);
  }
  if (!ok) return false;
  *out = std::move(decoded);
  return true;
}

bool load_picture_file(const std::filesystem::path& path, DecodedPicture* out) {
  std::vector<uint8_t> bytes;
  // Files over the limit fail here, before decoding starts.
  if (!read_file_limited(path, bytes, kLargestPictureFileBytes)) return false;
  return decode_picture(bytes.data(), bytes.size(), out);
}

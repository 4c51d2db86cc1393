#pragma once
// Pictures for the overlay (covers, backgrounds, badges): decoding PNG and
// JPEG files, premultiplying and the mip chain kept as CPU copies so that the
// textures can be made again at any time. No GL here.

#include <cstdint>
#include <filesystem>
#include <vector>

constexpr int kMaxOverlayPictureSide = 4096;
// Picture files above this size are refused unread.
constexpr uint64_t kLargestPictureFileBytes = 0x4000000;  // 64 MiB

struct PictureLevel {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // premultiplied ARGB, top row first
};

// (c * a + 127) / 255 for each colour channel; alpha stays.
uint32_t premultiply_argb(uint32_t argb);

// Level 0 is the premultiplied picture; each further level halves both sides
// (at least 1) with a 2 x 2 box, repeating edge pixels, down to 1 x 1. Empty
// for null pixels or a side outside 1..4096.
std::vector<PictureLevel> build_picture_levels(const uint32_t* argb, int width, int height);

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;  // straight (not premultiplied) alpha
};

// Decodes PNG or JPEG bytes into ARGB; false for anything else, broken data
// or a side above 4096 (found in the header, before any pixel is decoded).
// `out` changes only on success.
bool decode_picture(const uint8_t* bytes, size_t size, DecodedPicture* out);
// Reads and decodes a whole file; false when it cannot be read or decoded
// or is larger than 64 MiB.
bool load_picture_file(const std::filesystem::path& path, DecodedPicture* out);

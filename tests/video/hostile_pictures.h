#pragma once
// Cover pictures an attacker could drop into the "covers" folder, next to
// honest ones: made here so that the picture tests and the picture fuzz
// target's seeds are the same files. Every hostile file is a well-formed
// picture in all but the one field it attacks, so a decoder has to get past
// the usual checks before it meets the attack.

#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/crc32.h"

namespace hostile_pictures {

enum class Outcome {
  kDecodes,  // an honest picture that must come out whole
  kRefused,
  kEither,  // a decoder may stand in for what is missing, or refuse
};

struct PictureCase {
  std::string name;  // a file name, with the format's extension
  std::vector<uint8_t> bytes;
  Outcome outcome;
};

inline void put_be32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

inline void write_to_vector(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// A w x h picture with `channels` (1 grey, 2 grey + alpha, 3 RGB, 4 RGBA) of a
// simple gradient, as PNG or baseline JPEG.
inline std::vector<uint8_t> gradient_pixels(int w, int h, int channels) {
  std::vector<uint8_t> pixels(size_t(w) * size_t(h) * size_t(channels));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + i / size_t(w * channels) * 13);
  return pixels;
}

inline std::vector<uint8_t> honest_png(int w, int h, int channels) {
  std::vector<uint8_t> out;
  const std::vector<uint8_t> pixels = gradient_pixels(w, h, channels);
  stbi_write_png_to_func(write_to_vector, &out, w, h, channels, pixels.data(), w * channels);
  return out;
}

inline std::vector<uint8_t> honest_jpeg(int w, int h, int channels) {
  std::vector<uint8_t> out;
  const std::vector<uint8_t> pixels = gradient_pixels(w, h, channels);
  stbi_write_jpg_to_func(write_to_vector, &out, w, h, channels, pixels.data(), 90);
  return out;
}

// Offset of the first chunk of `type` in a PNG (its length field), or 0.
inline size_t png_chunk(const std::vector<uint8_t>& png, const char* type) {
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 |
                            uint32_t(png[at + 2]) << 8 | uint32_t(png[at + 3]);
    if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
    if (length > png.size() - at - 12) return 0;
    at += 12 + length;
  }
  return 0;
}

// Rewrites the CRC of the chunk at `at` after its data was changed.
inline void fix_png_crc(std::vector<uint8_t>& png, size_t at) {
  const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
                          uint32_t(png[at + 3]);
  const uint32_t crc = crc32(&png[at + 4], 4 + length);
  for (int i = 0; i < 4; ++i) png[at + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
}

// An honest PNG whose header claims w x h, with a correct CRC.
inline std::vector<uint8_t> png_claiming_size(uint32_t w, uint32_t h) {
  std::vector<uint8_t> png = honest_png(8, 8, 4);
  const size_t ihdr = png_chunk(png, "IHDR");
  std::vector<uint8_t> size;
  put_be32(size, w);
  put_be32(size, h);
  std::memcpy(&png[ihdr + 8], size.data(), 8);
  fix_png_crc(png, ihdr);
  return png;
}

// An honest PNG whose image data chunk claims `length` bytes (the file then
// ends long before that).
inline std::vector<uint8_t> png_idat_claiming(uint32_t length) {
  std::vector<uint8_t> png = honest_png(8, 8, 4);
  const size_t idat = png_chunk(png, "IDAT");
  png[idat] = uint8_t(length >> 24);
  png[idat + 1] = uint8_t(length >> 16);
  png[idat + 2] = uint8_t(length >> 8);
  png[idat + 3] = uint8_t(length);
  return png;
}

// Offset of the first marker 0xFF `code` in a JPEG, or 0.
inline size_t jpeg_marker(const std::vector<uint8_t>& jpeg, uint8_t code) {
  for (size_t at = 2; at + 4 <= jpeg.size();) {
    if (jpeg[at] != 0xFF) return 0;
    if (jpeg[at + 1] == code) return at;
    if (jpeg[at + 1] == 0xDA) return 0;  // entropy-coded data follows; no more plain segments
    at += 2 + (size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
  }
  return 0;
}

// An honest baseline JPEG with one more Huffman table segment in front of its
// own: table 0 of class 0 whose 16 code counts add up to `total`, followed by
// that many symbol bytes, and a segment length that covers them all. A
// decoder that trusts the counts writes past its 256-entry symbol table.
inline std::vector<uint8_t> jpeg_with_huffman_counts(int total) {
  std::vector<uint8_t> jpeg = honest_jpeg(16, 16, 3);
  std::vector<uint8_t> segment = {0xFF, 0xC4, 0, 0, 0x00};
  int left = total;
  for (int i = 0; i < 16; ++i) {
    const int count = i < 15 ? std::min(left, total / 16 + 1) : left;
    segment.push_back(uint8_t(std::min(count, 255)));
    left -= std::min(count, 255);
  }
  for (int i = 0; i < total; ++i) segment.push_back(uint8_t(i));
  const size_t length = segment.size() - 2;
  segment[2] = uint8_t(length >> 8);
  segment[3] = uint8_t(length);
  const size_t dht = jpeg_marker(jpeg, 0xC4);
  jpeg.insert(jpeg.begin() + long(dht), segment.begin(), segment.end());
  return jpeg;
}

// An honest baseline JPEG whose scan asks for Huffman tables 3 that the file
// never defines.
inline std::vector<uint8_t> jpeg_with_undefined_tables() {
  std::vector<uint8_t> jpeg = honest_jpeg(16, 16, 3);
  const size_t sos = jpeg_marker(jpeg, 0xDA);
  const int components = jpeg[sos + 4];
  for (int c = 0; c < components; ++c) jpeg[sos + 6 + size_t(c) * 2] = 0x33;
  return jpeg;
}

// An honest baseline JPEG whose frame header claims w x h.
inline std::vector<uint8_t> jpeg_claiming_size(uint16_t w, uint16_t h) {
  std::vector<uint8_t> jpeg = honest_jpeg(16, 16, 3);
  const size_t sof = jpeg_marker(jpeg, 0xC0);
  jpeg[sof + 5] = uint8_t(h >> 8), jpeg[sof + 6] = uint8_t(h);
  jpeg[sof + 7] = uint8_t(w >> 8), jpeg[sof + 8] = uint8_t(w);
  return jpeg;
}

inline std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t keep) {
  bytes.resize(std::min(bytes.size(), keep));
  return bytes;
}

inline std::vector<PictureCase> picture_cases() {
  std::vector<PictureCase> cases = {
      {"grey.png", honest_png(5, 3, 1), Outcome::kDecodes},
      {"grey_alpha.png", honest_png(4, 4, 2), Outcome::kDecodes},
      {"rgb.png", honest_png(7, 2, 3), Outcome::kDecodes},
      {"rgba.png", honest_png(33, 9, 4), Outcome::kDecodes},
      {"grey.jpg", honest_jpeg(9, 17, 1), Outcome::kDecodes},
      {"rgb.jpg", honest_jpeg(40, 24, 3), Outcome::kDecodes},
      {"huffman_257.jpg", jpeg_with_huffman_counts(257), Outcome::kRefused},
      {"huffman_4080.jpg", jpeg_with_huffman_counts(4080), Outcome::kRefused},
      {"jpeg_65535_square.jpg", jpeg_claiming_size(65535, 65535), Outcome::kRefused},
      {"jpeg_zero_width.jpg", jpeg_claiming_size(0, 16), Outcome::kRefused},
      // A few hundred bytes that claim 16 million pixels: the data runs out
      // long before, and the picture is not padded out.
      {"jpeg_data_for_a_corner.jpg", jpeg_claiming_size(4000, 4000), Outcome::kRefused},
      {"png_2gib_idat.png", png_idat_claiming(0x80000000u), Outcome::kRefused},
      {"png_2gib_pixels.png", png_claiming_size(32768, 16384), Outcome::kRefused},  // 2^31 bytes of RGBA
      {"png_100000_square.png", png_claiming_size(100000, 100000), Outcome::kRefused},
      {"png_4097_wide.png", png_claiming_size(4097, 8), Outcome::kRefused},
      {"png_cut.png", cut(honest_png(33, 9, 4), 60), Outcome::kRefused},
      {"jpeg_cut_header.jpg", cut(honest_jpeg(40, 24, 3), 100), Outcome::kRefused},
  };
  // Never read beyond what the file defines, whether refused or not.
  const std::vector<uint8_t> jpeg = honest_jpeg(40, 24, 3);
  cases.push_back({"undefined_tables.jpg", jpeg_with_undefined_tables(), Outcome::kEither});
  cases.push_back({"jpeg_cut_scan.jpg", cut(jpeg, jpeg.size() - 40), Outcome::kEither});
  return cases;
}

}  // namespace hostile_pictures

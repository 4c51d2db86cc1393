#pragma once
// Synthetic cartridge images with a console header: deterministic filler,
// "SEGA" at 0x100, the same name in both header name fields, a chosen
// region field and serial tail.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct HeaderFields {
  std::string name;
  std::string regions = "U  ";      // bytes 0x1F0..0x1F2
  std::string serial_tail = "-00";  // bytes 0x18B..0x18D
};

inline std::vector<uint8_t> make_header_image(size_t size, const HeaderFields& fields, uint32_t seed = 1) {
  std::vector<uint8_t> image(size);
  uint32_t x = seed;
  for (auto& b : image) b = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
  auto put = [&](size_t at, const std::string& text, size_t field) {
    std::fill_n(image.begin() + at, field, uint8_t(' '));
    std::copy_n(text.begin(), std::min(text.size(), field), image.begin() + at);
  };
  put(0x100, "SEGA MEGA DRIVE", 16);
  put(0x110, "(C)T-00 1993.MAR", 16);
  put(0x120, fields.name, 48);
  put(0x150, fields.name, 48);
  put(0x180, "GM 00004711", 11);
  put(0x18B, fields.serial_tail, 3);
  put(0x1F0, fields.regions, 3);
  return image;
}

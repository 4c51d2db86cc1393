#pragma once
// PNG files from 32-bit ARGB pictures: 8-bit RGB, no interlace, every row
// with filter 0, and the image data in stored (uncompressed) deflate blocks.
// Leaving the data uncompressed keeps the writer small and its output size
// fixed; the files are still ordinary PNGs that every reader opens.

#include <cstdint>
#include <string>
#include <vector>

// The whole file; empty when a side is not positive or `pixels` is null.
// `stride` is the distance between rows in pixels (0 = `width`).
std::vector<uint8_t> encode_png(const uint32_t* pixels, int width, int height, int stride = 0);

// Writes the file through a temporary file (write_file_atomic); false when
// nothing could be encoded or the file could not be written completely.
bool write_png(const std::string& path, const uint32_t* pixels, int width, int height, int stride = 0);

uint32_t adler32(const uint8_t* data, size_t size);

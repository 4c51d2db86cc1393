/*
 * Checks the PNG encoder by reading its output back. A chunk reader checks the signature and each
 * chunk's CRC, zlib's uncompress unpacks the single IDAT, and each row is rebuilt as opaque ARGB
 * to compare with the pixels that went in. Other tests pin the output size, alpha and stride
 * handling, which inputs are refused, adler32 against zlib's own, and that write_png puts
 * encode_png's exact bytes on disk.
 */
#include "session/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/crc32.h"

namespace {

// PNG stores chunk lengths, CRCs and header sizes big-endian, most significant byte first.
uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct Chunk {
  std::string type;
  std::vector<uint8_t> data;
};

// Splits a PNG file into chunks, checking the signature and every CRC.
std::vector<Chunk> read_chunks(const std::vector<uint8_t>& file) {
  static const uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<Chunk> chunks;
  EXPECT_GE(file.size(), 8u);
  if (file.size() < 8 || !std::equal(kSignature, kSignature + 8, file.begin())) return chunks;
  size_t at = 8;
  // Each chunk costs 12 bytes besides its data (4 length, 4 type, 4 CRC), so a chunk whose data
  // would run past the end stops the walk instead of reading out of range.
  while (at + 12 <= file.size()) {
    const uint32_t length = be32(&file[at]);
    if (at + 12 + length > file.size()) break;
    Chunk chunk{std::string(file.begin() + std::ptrdiff_t(at + 4), file.begin() + std::ptrdiff_t(at + 8)),
                std::vector<uint8_t>(file.begin() + std::ptrdiff_t(at + 8),
                                     file.begin() + std::ptrdiff_t(at + 8 + length))};
    // The CRC covers the type and the data, so it starts at the type field and spans length + 4
    // bytes.
    EXPECT_EQ(be32(&file[at + 8 + length]), crc32(&file[at + 4], length + 4)) << chunk.type;
    chunks.push_back(std::move(chunk));
    at += 12 + length;
  }
  // The walk must end exactly at the end of the file; stray trailing bytes or a truncated chunk
  // fail here.
  EXPECT_EQ(at, file.size());
  return chunks;
}

// Decodes our own kind of PNG (8-bit RGB, filter 0 rows) back into ARGB.
std::vector<uint32_t> decode(const std::vector<uint8_t>& file, int& width, int& height) {
  const auto chunks = read_chunks(file);
  if (chunks.size() != 3 || chunks[0].type != "IHDR" || chunks[1].type != "IDAT" ||
      chunks[2].type != "IEND") {
    ADD_FAILURE() << "unexpected chunk layout";
    return {};
  }
  const auto& header = chunks[0].data;
  width = int(be32(&header[0]));
  height = int(be32(&header[4]));
  // After width and height come bit depth 8, colour type 2 (RGB), then compression, filter method
  // and interlace, all 0.
  EXPECT_EQ(std::vector<uint8_t>(header.begin() + 8, header.end()), (std::vector<uint8_t>{8, 2, 0, 0, 0}));
  // Each row is one filter byte plus 3 bytes per pixel; at width 320 that is 961 bytes.
  std::vector<uint8_t> raw(size_t(height) * (size_t(width) * 3 + 1));
  uLongf raw_size = uLongf(raw.size());
  EXPECT_EQ(uncompress(raw.data(), &raw_size, chunks[1].data.data(), uLong(chunks[1].data.size())), Z_OK);
  // The unpacked data must fill the buffer exactly, neither shorter nor cut off.
  EXPECT_EQ(raw_size, raw.size());
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &raw[size_t(y) * (size_t(width) * 3 + 1)];
    EXPECT_EQ(row[0], 0) << "filter byte of row " << y;
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + 1 + 3 * x;
      pixels.push_back(0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  }
  return pixels;
}

// The pixels are always opaque, so they compare equal to decode's output, which always sets alpha
// to 0xFF.
std::vector<uint32_t> test_picture(int width, int height) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      pixels.push_back(0xFF000000u | uint32_t(x * 7) << 16 | uint32_t(y) << 8 | uint32_t(x ^ y));
  }
  return pixels;
}

TEST(PngWriter, RoundTripsPicturesOfEveryWidescreenWidth) {
  for (int width : {1, 256, 320, 360, 400, 448, 536}) {
    // A 1×1 picture covers the smallest case; the other widths use 224 rows.
    const int height = width == 1 ? 1 : 224;
    const auto pixels = test_picture(width, height);
    int w = 0, h = 0;
    EXPECT_EQ(decode(encode_png(pixels.data(), width, height), w, h), pixels) << width;
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
  }
}

TEST(PngWriter, StoredBlocksGiveAFixedSize) {
  // 224 rows of 961 bytes in four stored blocks, plus 83 bytes of framing.
  const auto pixels = test_picture(320, 224);
  // 224 rows × 961 bytes = 215264, and 215264 + 83 = 215347.
  EXPECT_EQ(encode_png(pixels.data(), 320, 224).size(), 215347u);
}

// With a stride of 3, each row starts three pixels after the last, so the third pixel of each row
// is skipped. Alpha values of 0x00, 0x7F and 0x80 all come out as opaque.
TEST(PngWriter, AlphaIsDroppedAndStrideIsHonoured) {
  const std::vector<uint32_t> wide_rows = {0x00112233, 0x7F445566, 0xDEADBEEF,  // third pixel lies outside
                                           0x80778899, 0xFFAABBCC, 0xDEADBEEF};
  int w = 0, h = 0;
  EXPECT_EQ(decode(encode_png(wide_rows.data(), 2, 2, 3), w, h),
            (std::vector<uint32_t>{0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC}));
}

// Null pixels, zero width, negative height and a stride below the width each give an empty result.
TEST(PngWriter, RefusesPicturesItCannotDescribe) {
  const uint32_t pixel = 0;
  EXPECT_TRUE(encode_png(nullptr, 1, 1).empty());
  EXPECT_TRUE(encode_png(&pixel, 0, 1).empty());
  EXPECT_TRUE(encode_png(&pixel, 1, -1).empty());
  EXPECT_TRUE(encode_png(&pixel, 2, 1, 1).empty());  // rows overlap
}

TEST(PngWriter, AdlerMatchesKnownValues) {
  // Adler-32 starts from 1, so empty input gives 1.
  EXPECT_EQ(adler32(nullptr, 0), 1u);
  const std::string text = "Wikipedia";
  EXPECT_EQ(adler32(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0x11E60398u);
  // Long runs of 0xFF wrap both sums many times.
  const std::vector<uint8_t> ones(100000, 0xFF);
  // zlib's adler32_z started from the same initial value 1 is the reference for the long run.
  EXPECT_EQ(adler32(ones.data(), ones.size()), uint32_t(adler32_z(1, ones.data(), ones.size())));
}

TEST(PngWriter, WritesTheEncodedBytesAndReportsFailure) {
  // The process id in the folder name keeps simultaneous test runs from sharing files.
  const auto folder =
      std::filesystem::temp_directory_path() / ("png_writer_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto pixels = test_picture(40, 30);
  const std::string path = (folder / "shot.png").string();
  ASSERT_TRUE(write_png(path, pixels.data(), 40, 30));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(file, encode_png(pixels.data(), 40, 30));
  // A folder that does not exist cannot be written into, and zero width fails before any file is
  // created.
  EXPECT_FALSE(write_png((folder / "missing" / "shot.png").string(), pixels.data(), 40, 30));
  EXPECT_FALSE(write_png((folder / "empty.png").string(), pixels.data(), 0, 30));
  EXPECT_FALSE(std::filesystem::exists(folder / "empty.png"));
  std::filesystem::remove_all(folder);
}

}  // namespace

// PNG covers and backgrounds through libpng.
//
// libpng reports errors with longjmp. Every call into it happens inside the
// small functions below that set the jump point themselves and hold no C++
// object with a destructor, so a jump never skips one; the vectors that
// receive the pixels belong to the caller.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "video/pictures_decoders.h"

namespace {

// Ancillary chunks (text, colour profiles) can ask for large allocations
// that a picture on a menu never needs.
constexpr png_alloc_size_t kMaxChunkBytes = 1u << 20;

struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void read_from_memory(png_structp png, png_bytep out, size_t length) {
  auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
  if (length > source->size - source->offset) png_error(png, "file ends early");
  std::memcpy(out, source->data + source->offset, length);
  source->offset += length;
}

[[noreturn]] void refuse(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignore_warning(png_structp, png_const_charp) {}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  MemorySource source{};
};

// Reads the chunks up to the image data and sets the output to 8-bit RGBA.
bool read_header(PngReader* reader, int max_side, png_uint_32* width, png_uint_32* height) {
  png_structp png = reader->png;
  png_infop info = reader->info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &reader->source, read_from_memory);
  // libpng checks these while it reads IHDR, before anything is allocated for rows.
  png_set_user_limits(png, png_uint_32(max_side), png_uint_32(max_side));
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_read_info(png, info);

  int bit_depth = 0;
  int colour_type = 0;
  png_get_IHDR(png, info, width, height, &bit_depth, &colour_type, nullptr, nullptr, nullptr);
  if (*width < 1 || *height < 1 || *width > png_uint_32(max_side) || *height > png_uint_32(max_side))
    return false;
  const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (has_trns) png_set_tRNS_to_alpha(png);
  if (bit_depth == 16) png_set_strip_16(png);
  if ((colour_type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if ((colour_type & PNG_COLOR_MASK_ALPHA) == 0 && !has_trns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == size_t(*width) * 4;
}

bool read_rows(PngReader* reader, png_bytepp rows) {
  if (setjmp(png_jmpbuf(reader->png))) return false;
  // The chunks after the image data (text, time) are not needed, and a file
  // cut short after its last row still gives a whole picture.
  png_read_image(reader->png, rows);
  return true;
}

}  // namespace

bool decode_png_picture(const uint8_t* bytes, size_t size, int max_side, DecodedPicture* out) {
  PngReader reader;
  reader.source = {bytes, size, 0};
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, refuse, ignore_warning);
  if (reader.png == nullptr) return false;
  reader.info = png_create_info_struct(reader.png);
  bool ok = reader.info != nullptr;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  ok = ok && read_header(&reader, max_side, &width, &height);
  std::vector<uint8_t> rgba;
  std::vector<png_bytep> rows;
  if (ok) {
    rgba.resize(size_t(width) * size_t(height) * 4);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgba.data() + size_t(y) * size_t(width) * 4;
    ok = read_rows(&reader, rows.data());
  }
  png_destroy_read_struct(&reader.png, reader.info ? &reader.info : nullptr, nullptr);
  if (!ok) return false;
  out->width = int(width);
  out->height = int(height);
  out->argb.resize(size_t(width) * size_t(height));
  for (size_t i = 0; i < out->argb.size(); ++i) {
    const uint8_t* p = &rgba[i * 4];
    out->argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
  }
  return true;
}

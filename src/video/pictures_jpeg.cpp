// JPEG covers and backgrounds through libjpeg-turbo.
//
// libjpeg reports errors through its error manager, which here jumps back
// with longjmp. Every call into the library happens inside the small
// functions below that set the jump point themselves and hold no C++ object
// with a destructor; the vectors that receive the pixels belong to the caller.

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>
// (after jpeglib.h, which it needs)
#include <jerror.h>

#include <csetjmp>
#include <vector>

#include "video/pictures_decoders.h"

namespace {

// A progressive file can hold any number of scans, each a full pass over the
// coefficients: a small file could keep the decoder busy for minutes. Real
// encoders write about ten.
constexpr int kMaxScans = 500;
// Coefficient buffers of a 4096 x 4096 progressive picture need about
// 100 MiB; nothing legitimate needs more.
constexpr long kMaxDecoderMemory = 256l << 20;

struct ErrorJump {
  jpeg_error_mgr manager;  // first, so that cinfo->err points at the whole struct
  std::jmp_buf jump;
};

[[noreturn]] void refuse(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}
void stay_quiet(j_common_ptr) {}

// A file that ends before its last row is refused rather than padded out
// with grey: otherwise a few hundred bytes could claim a picture of 4096 x
// 4096 and keep the decoder busy filling it. Other warnings (stray bytes
// between segments, common in camera files) are let through.
void refuse_cut_files(j_common_ptr cinfo, int level) {
  const int code = cinfo->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) refuse(cinfo);
}

struct ScanLimit {
  jpeg_progress_mgr manager;  // first, for the same reason
};

void limit_scans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxScans) refuse(cinfo);
}

struct JpegReader {
  jpeg_decompress_struct cinfo{};
  ErrorJump errors{};
  ScanLimit progress{};
  bool created = false;
};

bool read_header(JpegReader* reader, const uint8_t* bytes, size_t size, int max_side) {
  jpeg_decompress_struct* cinfo = &reader->cinfo;
  cinfo->err = jpeg_std_error(&reader->errors.manager);
  reader->errors.manager.error_exit = refuse;
  reader->errors.manager.output_message = stay_quiet;
  reader->errors.manager.emit_message = refuse_cut_files;
  if (setjmp(reader->errors.jump)) return false;
  jpeg_create_decompress(cinfo);
  reader->created = true;
  cinfo->mem->max_memory_to_use = kMaxDecoderMemory;
  reader->progress.manager.progress_monitor = limit_scans;
  cinfo->progress = &reader->progress.manager;
  jpeg_mem_src(cinfo, bytes, static_cast<unsigned long>(size));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (cinfo->image_width < 1 || cinfo->image_height < 1 || cinfo->image_width > JDIMENSION(max_side) ||
      cinfo->image_height > JDIMENSION(max_side)) {
    return false;
  }
  cinfo->out_color_space = JCS_RGB;
  jpeg_calc_output_dimensions(cinfo);
  return cinfo->output_components == 3 && cinfo->output_width == cinfo->image_width &&
         cinfo->output_height == cinfo->image_height;
}

bool read_rows(JpegReader* reader, uint8_t* rgb) {
  jpeg_decompress_struct* cinfo = &reader->cinfo;
  if (setjmp(reader->errors.jump)) return false;
  if (!jpeg_start_decompress(cinfo)) return false;
  const size_t stride = size_t(cinfo->output_width) * 3;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = rgb + size_t(cinfo->output_scanline) * stride;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
  }
  // Whatever follows the last row (a damaged end marker) no longer matters.
  jpeg_abort_decompress(cinfo);
  return true;
}

}  // namespace

bool decode_jpeg_picture(const uint8_t* bytes, size_t size, int max_side, DecodedPicture* out) {
  JpegReader reader;
  bool ok = read_header(&reader, bytes, size, max_side);
  std::vector<uint8_t> rgb;
  int width = 0;
  int height = 0;
  if (ok) {
    width = int(reader.cinfo.output_width);
    height = int(reader.cinfo.output_height);
    rgb.resize(size_t(width) * size_t(height) * 3);
    ok = read_rows(&reader, rgb.data());
  }
  if (reader.created) jpeg_destroy_decompress(&reader.cinfo);
  if (!ok) return false;
  out->width = width;
  out->height = height;
  out->argb.resize(size_t(width) * size_t(height));
  for (size_t i = 0; i < out->argb.size(); ++i) {
    const uint8_t* p = &rgb[i * 3];
    out->argb[i] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
  }
  return true;
}

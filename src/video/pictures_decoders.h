#pragma once
// The two picture decoders behind decode_picture: libpng and libjpeg-turbo,
// the system's own, widely fuzzed readers. Both read the header first and
// refuse a side above `max_side` before any pixel memory exists; every error
// inside the libraries becomes a plain false.

#include <cstddef>
#include <cstdint>

#include "video/pictures.h"

bool decode_png_picture(const uint8_t* bytes, size_t size, int max_side, DecodedPicture* out);
bool decode_jpeg_picture(const uint8_t* bytes, size_t size, int max_side, DecodedPicture* out);

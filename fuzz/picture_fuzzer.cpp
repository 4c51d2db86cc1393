// Cover and background pictures from the "covers" folder, through the PNG
// and JPEG decoders. Every input is refused or gives a picture whose size
// matches its pixels and stays within the overlay's largest side.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "video/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodedPicture picture;
  if (!decode_picture(data, size, &picture)) {
    if (!picture.argb.empty() || picture.width != 0) std::abort();
    return 0;
  }
  if (picture.width < 1 || picture.height < 1 || picture.width > kMaxOverlayPictureSide ||
      picture.height > kMaxOverlayPictureSide ||
      picture.argb.size() != size_t(picture.width) * size_t(picture.height)) {
    std::abort();
  }
  return 0;
}

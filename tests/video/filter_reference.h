#pragma once
// The game-picture filters worked out on the CPU, one output pixel at a time,
// in single precision like the shaders. The GL read-back is compared with
// these pictures.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "video/picture_layout.h"

struct ReferencePicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // ARGB
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Draws `source` (ARGB, `src_w` x `src_h`) into `rect` of an output cleared to
// opaque black, as the renderer does for `filter`, `alpha` and `dim`. Only
// pixels whose centres fall inside the rectangle are drawn.
ReferencePicture reference_draw(const uint32_t* source, int src_w, int src_h, int out_w, int out_h,
                                RectF rect, int filter, float alpha = 1.0f, float dim = 0.0f);

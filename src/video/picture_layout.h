#pragma once
// Where a game picture lands in the window, and the constants the game
// shaders read. Pure arithmetic, kept apart from GL so that it can be checked
// without a context.

#include <cstdint>

struct RectF {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  bool empty() const { return !(w > 0) || !(h > 0); }
};

// Values of the `aspect` setting.
enum PixelAspect : int {
  kAspectSquare = 0,
  kAspectCrt = 1,      // 224 lines shown 4:3 make a 320-pixel line 298.67 wide
  kAspectStretch = 2,  // fill the available rectangle
};

// Values of the `filter` setting; also the index of the filter's shader.
enum GameFilter : int {
  kFilterNearest = 0,
  kFilterSharp = 1,
  kFilterBilinear = 2,
  kFilterScanlines = 3,
  kFilterCrt = 4,
};
constexpr int kFilterCount = 5;

// Width of one source pixel relative to its height for an `aspect` value.
float pixel_width_factor(int aspect);

// The rectangle a `width` x `height` picture occupies inside `avail`: the
// whole of it when stretched, else the largest scale that fits (whole when
// `integer_scale` is on and at least 1x fits), centred on whole pixels.
RectF fit_picture(int width, int height, RectF avail, int aspect, bool integer_scale);

// Shared byte for byte with the shaders' uniform block (std140 gives these
// offsets to the same declaration order).
struct GameConstants {
  float dst[4];     // normalised device coordinates: left, top, right, bottom
  float src[2];     // source size in texels
  float scale[2];   // output pixels per source texel
  float origin[2];  // destination top-left in output pixels
  float alpha;      // opacity, at most 1
  float dim;        // darkening, 0..1
  float off[2];     // source rectangle's top-left in texels (pictures)
  float pad[2];
};
static_assert(sizeof(GameConstants) == 64, "the shaders expect 64 bytes");

// Constants for drawing a `tex_width` x `tex_height` texture into `rect` of an
// output `out_width` x `out_height` pixels.
GameConstants game_constants(RectF rect, int tex_width, int tex_height, int out_width, int out_height,
                             float alpha, float dim);

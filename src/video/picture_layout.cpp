/*
 * Turns a picture's size, the available rectangle and the aspect setting into an output rectangle.
 * It then turns that rectangle into the constants the game shaders read: corners in device
 * coordinates, source size, scale and origin.
 */
#include "video/picture_layout.h"

#include <algorithm>
#include <cmath>

// 320 source pixels times this factor come to about 298.67 output widths.
float pixel_width_factor(int aspect) { return aspect == kAspectCrt ? 0.93333334f : 1.0f; }

// For example, 320 x 224 in 1280 x 720 with square pixels gives s = min(3.21, 4) = 3.21. Integer
// scaling floors that to 3, so the picture is 960 x 672 at (160, 24).
RectF fit_picture(int width, int height, RectF avail, int aspect, bool integer_scale) {
  if (width <= 0 || height <= 0 || avail.empty()) return {};
  if (aspect == kAspectStretch) return avail;
  const float u = float(width) * pixel_width_factor(aspect);
  float s = std::min(avail.h / float(height), avail.w / u);
  // Below 1x the scale stays fractional, because flooring it would give 0.
  if (integer_scale && s >= 1.0f) s = std::floor(s);
  RectF out;
  out.w = u * s;
  out.h = float(height) * s;
  out.x = std::floor((avail.w - out.w) / 2 + avail.x);
  out.y = std::floor((avail.h - out.h) / 2 + avail.y);
  return out;
}

GameConstants game_constants(RectF rect, int tex_width, int tex_height, int out_width, int out_height,
                             float alpha, float dim) {
  const float ow = float(std::max(out_width, 1));
  const float oh = float(std::max(out_height, 1));
  const float tw = float(std::max(tex_width, 1));
  const float th = float(std::max(tex_height, 1));
  GameConstants c{};
  // Pixels from the top-left become device coordinates with y pointing up, so top becomes 1 and
  // bottom becomes -1.
  c.dst[0] = rect.x / ow * 2 - 1;
  c.dst[1] = 1 - rect.y / oh * 2;
  c.dst[2] = (rect.x + rect.w) / ow * 2 - 1;
  c.dst[3] = 1 - (rect.y + rect.h) / oh * 2;
  c.src[0] = tw;
  c.src[1] = th;
  c.scale[0] = rect.w / tw;
  c.scale[1] = rect.h / th;
  c.origin[0] = rect.x;
  c.origin[1] = rect.y;
  c.alpha = std::min(alpha, 1.0f);
  c.dim = dim > 0 ? std::min(dim, 1.0f) : 0.0f;  // also turns a NaN into "not dimmed"
  return c;
}

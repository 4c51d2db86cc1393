/*
 * Recomputes each game-picture filter on the CPU, one output pixel at a time, so that GL
 * read-backs can be compared. reference_draw visits the output pixel centres inside the rectangle
 * and maps each one to source-pixel units through game_constants' origin and scale. The chosen
 * filter then samples Source with clamp-to-edge texel reads, either nearest or bilinear, and the
 * result is dimmed, scaled by alpha over black and packed as ARGB. Scanlines starts from the sharp
 * result; CRT weights four horizontal neighbours per row in linear light.
 */
#include "video/filter_reference.h"

#include <algorithm>
#include <cmath>

namespace {

struct Vec3 {
  float r = 0, g = 0, b = 0;
  Vec3 operator+(Vec3 o) const { return {r + o.r, g + o.g, b + o.b}; }
  Vec3 operator-(Vec3 o) const { return {r - o.r, g - o.g, b - o.b}; }
  Vec3 operator*(float s) const { return {r * s, g * s, b * s}; }
  Vec3 operator*(Vec3 o) const { return {r * o.r, g * o.g, b * o.b}; }
};

template <typename F>
Vec3 per_channel(Vec3 v, F f) {
  return {f(v.r), f(v.g), f(v.b)};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float mixf(float a, float b, float t) { return a + (b - a) * t; }

class Source {
 public:
  Source(const uint32_t* pixels, int w, int h) : pixels_(pixels), w_(w), h_(h) {}

  // Reads outside the picture repeat the edge pixel. Red, green and blue come from bits 16-23,
  // 8-15 and 0-7 and are scaled to 0..1; alpha is ignored.
  Vec3 texel(int x, int y) const {
    x = std::clamp(x, 0, w_ - 1);
    y = std::clamp(y, 0, h_ - 1);
    const uint32_t p = pixels_[size_t(y) * size_t(w_) + size_t(x)];
    return {float((p >> 16) & 0xFF) / 255.0f, float((p >> 8) & 0xFF) / 255.0f, float(p & 0xFF) / 255.0f};
  }

  Vec3 fetch(float px, float py) const { return texel(int(std::floor(px)), int(std::floor(py))); }

  // Bilinear filtering with clamp-to-edge addressing at normalised (u, v).
  Vec3 linear(float u, float v) const {
    // Subtracting 0.5 puts texel centres on whole numbers. With w=4 and u=0.5, tx=1.5, ix=1 and
    // fx=0.5, so texels 1 and 2 are mixed equally.
    const float tx = u * float(w_) - 0.5f;
    const float ty = v * float(h_) - 0.5f;
    const float x0 = std::floor(tx);
    const float y0 = std::floor(ty);
    const float fx = tx - x0;
    const float fy = ty - y0;
    const int ix = int(x0);
    const int iy = int(y0);
    const Vec3 top = texel(ix, iy) * (1 - fx) + texel(ix + 1, iy) * fx;
    const Vec3 bottom = texel(ix, iy + 1) * (1 - fx) + texel(ix + 1, iy + 1) * fx;
    return top * (1 - fy) + bottom * fy;
  }

  float width() const { return float(w_); }
  float height() const { return float(h_); }

 private:
  const uint32_t* pixels_;
  int w_;
  int h_;
};

struct Constants {
  GameConstants c;
  // Converts a screen coordinate to source pixels: with origin 10 and scale 3, sx=16 gives 2.
  float src_x(float sx) const { return (sx - c.origin[0]) / c.scale[0]; }
  float src_y(float sy) const { return (sy - c.origin[1]) / c.scale[1]; }
};

// Keeps the middle of each source pixel pinned to its centre and squeezes the blend into an edge
// band 1/s pixels wide. With s=4, rr=0.375: p=2.45 gives 2.5, while p=2.95 gives cd=0.45 and
// 2+0.075*4+0.5=2.8.
float sharp_axis(float p, float s) {
  const float fl = std::floor(p);
  const float cd = p - fl - 0.5f;
  const float rr = 0.5f - 0.5f / s;
  return fl + (cd - std::clamp(cd, -rr, rr)) * s + 0.5f;
}

Vec3 sharp(const Source& src, const Constants& k, float px, float py) {
  // Scales below 1 are raised to 1, which makes rr 0, so coordinates pass through unchanged and
  // the result is plain bilinear.
  const float sx = std::max(k.c.scale[0], 1.0f);
  const float sy = std::max(k.c.scale[1], 1.0f);
  return src.linear(sharp_axis(px, sx) / k.c.src[0], sharp_axis(py, sy) / k.c.src[1]);
}

// Measures how much of [0, y] lies in the dark band at the bottom of each source row. Whole rows
// add gap each; the current row adds only the part past 1-gap. With gap 0.25 and y=2.9,
// 0.5+0.15=0.65.
float covered_rows(float y, float gap) {
  const float whole = std::floor(y);
  return whole * gap + std::max(y - whole - (1.0f - gap), 0.0f);
}

Vec3 scanlines(const Source& src, const Constants& k, float svy, float px, float py) {
  Vec3 c = sharp(src, k, px, py);
  const float sy = k.c.scale[1];
  // Below about 2x there is no room for dark lines, so the sharp colour is kept.
  if (sy >= 1.99f) {
    // The gap is sy*0.35 screen rows rounded, at least one, as a fraction of a source row; sy=4
    // gives round(1.4)=1, so the gap is 0.25.
    const float gap = std::max(std::nearbyint(sy * 0.35f), 1.0f) / sy;
    const float y0 = (svy - 0.5f - k.c.origin[1]) / sy;
    // cover is the share of this screen row that lies in a gap, from 0 to 1. With gap 0.25, a
    // fully covered row gets 0.65*1.0375≈0.674 and any other row 1.0375.
    const float cover = (covered_rows(y0 + 1.0f / sy, gap) - covered_rows(y0, gap)) * sy;
    c = c * ((1.0f - 0.35f * cover) * (1.0f + 0.15f * gap));
  }
  return c;
}

// Four samples, k=-1..2, converted to linear light by the power 2.2, with weights exp(-3.2 d²)
// normalised by their sum. At fx=0 the centre weight is 1, the neighbours get about 0.041 and k=2
// almost nothing.
Vec3 crt_row(const Source& src, float x0, float fx, float row) {
  Vec3 sum;
  float weights = 0;
  for (int k = -1; k <= 2; ++k) {
    const float d = float(k) - fx;
    const float w = std::exp(-3.2f * d * d);
    const Vec3 v =
        per_channel(src.fetch(x0 + float(k) + 0.5f, row), [](float c) { return std::pow(c, 2.2f); });
    sum = sum + v * w;
    weights += w;
  }
  return sum * (1.0f / weights);
}

Vec3 crt(const Source& src, const Constants& k, float svx, float px, float py) {
  // ly is the row whose centre lies above the pixel and fy the distance down from it, so rows a
  // and b are sampled at ly+0.5 and ly+1.5.
  const float ly = std::floor(py - 0.5f);
  const float fy = py - 0.5f - ly;
  const float x0 = std::floor(px - 0.5f);
  const float fx = px - 0.5f - x0;
  const Vec3 a = crt_row(src, x0, fx, ly + 0.5f);
  const Vec3 b = crt_row(src, x0, fx, ly + 1.5f);
  // 0 at a vertical scale of 1.5 or less, which gives a plain vertical mix, and 1 from 2.5 up,
  // which gives the full beam profile.
  const float beams = clamp01(k.c.scale[1] - 1.5f);
  auto channel = [&](float ca, float cb) {
    // Beam width grows with brightness from 0.22 to 0.32 through the square root, so bright rows
    // spread further into the gap.
    const float wa = mixf(0.22f, 0.32f, std::sqrt(ca));
    const float wb = mixf(0.22f, 0.32f, std::sqrt(cb));
    const float ea = fy / wa;
    const float eb = (1 - fy) / wb;
    const float beam = ca * std::exp(-0.5f * ea * ea) + cb * std::exp(-0.5f * eb * eb);
    return mixf(mixf(ca, cb, fy), beam * 1.3f, beams);
  };
  Vec3 c{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
  Vec3 grille{0.8f, 0.8f, 0.8f};
  // Screen columns 0, 1 and 2 mod 3 keep red, green or blue at full strength and the other two
  // channels at 0.8.
  const int m = int(unsigned(svx) % 3u);
  (m == 0 ? grille.r : m == 1 ? grille.g : grille.b) = 1.0f;
  c = per_channel(c, clamp01) * grille;
  return per_channel(c, [](float v) { return std::pow(v, 1.0f / 2.2f); });
}

// Clamps and rounds to the nearest step, so 0.375 gives 95.625 and then 96.
uint32_t to_byte(float v) { return uint32_t(std::nearbyint(clamp01(v) * 255.0f)); }

}  // namespace

ReferencePicture reference_draw(const uint32_t* source, int src_w, int src_h, int out_w, int out_h,
                                RectF rect, int filter, float alpha, float dim) {
  ReferencePicture out;
  out.width = out_w;
  out.height = out_h;
  // Starts from opaque black, so skipped pixels and unknown filters stay black.
  out.pixels.assign(size_t(out_w) * size_t(out_h), 0xFF000000u);
  const Source src(source, src_w, src_h);
  const Constants k{game_constants(rect, src_w, src_h, out_w, out_h, alpha, dim)};
  for (int y = 0; y < out_h; ++y) {
    const float svy = float(y) + 0.5f;
    // Half-open test on pixel centres: a pixel is drawn when rect.y <= svy < rect.y+rect.h, and
    // the same holds for x.
    if (svy < rect.y || svy >= rect.y + rect.h) continue;
    for (int x = 0; x < out_w; ++x) {
      const float svx = float(x) + 0.5f;
      if (svx < rect.x || svx >= rect.x + rect.w) continue;
      const float px = k.src_x(svx);
      const float py = k.src_y(svy);
      Vec3 c;
      switch (filter) {
        case kFilterNearest:
          c = src.fetch(px, py);
          break;
        case kFilterSharp:
          c = sharp(src, k, px, py);
          break;
        case kFilterBilinear:
          c = src.linear(px / src.width(), py / src.height());
          break;
        case kFilterScanlines:
          c = scanlines(src, k, svy, px, py);
          break;
        case kFilterCrt:
          c = crt(src, k, svx, px, py);
          break;
        default:
          continue;
      }
      // Dim is applied before alpha; a channel of 1 with dim 0.25 and alpha 0.5 becomes 0.375,
      // which packs as 96.
      c = per_channel(c, clamp01) * (1.0f - k.c.dim);
      // Blended over opaque black with source-alpha weights.
      const float a = k.c.alpha;
      out.pixels[size_t(y) * size_t(out_w) + size_t(x)] =
          0xFF000000u | to_byte(c.r * a) << 16 | to_byte(c.g * a) << 8 | to_byte(c.b * a);
    }
  }
  return out;
}

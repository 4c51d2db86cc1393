/*
 * Paints the launcher's backdrops with Overlay primitives. draw_theatre_stage paints back to
 * front, so later layers cover earlier ones: two sky gradients meeting at 0.55 of the horizon,
 * stars, moon, floor, then curtains. Each star's place, size and speed come from star_hash of its
 * index, so they stay put on every frame and only the twinkle follows `time`. The Classic grid and
 * the veils over a background picture are flat layers of filled rectangles.
 */
#include "ui/launcher_stage.h"

#include <algorithm>
#include <cmath>

#include "ui/menu_palette.h"
#include "video/overlay.h"

namespace {

constexpr float kPi = 3.14159265f;

// An opaque RGB colour with the opacity applied through scale_alpha.
uint32_t rgb(uint32_t value, float opacity = 1.0f) { return scale_alpha(0xFF000000u | value, opacity); }

void disc(Overlay& overlay, float cx, float cy, float r, uint32_t colour) {
  // A rounded rectangle whose corner radius is half its side is a disc.
  overlay.round_rect(RectF{cx - r, cy - r, 2 * r, 2 * r}, r, colour);
}

void draw_stars(Overlay& overlay, float W, float H, float horizon, double time) {
  const int n = star_count(W, H);
  for (int i = 0; i < n; ++i) {
    const uint32_t u = uint32_t(i);
    // Different hash inputs for each property of star i, so position, size and speed vary apart.
    const float rx = star_hash(3 * u + 1);
    const float ry = star_hash(3 * u + 2);
    const float rs = star_hash(3 * u + 3);
    const float rt = star_hash(7 * u + 5);
    const float x = rx * W;
    // Stars stay in the upper 92% of the sky above the horizon.
    const float y = ry * 0.92f * horizon;
    // Radius runs from 0.0016 H to 0.0058 H; squaring rs makes small stars more common.
    const float a = (0.0042f * rs * rs + 0.0016f) * H;
    const float speed = 1.1f + 2.3f * rt;
    const float twinkle = 0.55f + 0.45f * float(std::sin(speed * time + 1.7 * i));
    // Stars dim toward the horizon: at the lowest allowed height, 0.92 of the horizon, the factor
    // is 1 - 0.644 = 0.356.
    const float opacity = (twinkle * 0.65f + 0.35f) * (1 - 0.7f * y / horizon);
    // Stars with a radius above 0.0035 H use the star shape; smaller ones are plain discs.
    if (a > 0.0035f * H) {
      overlay.star(x, y, 1.6f * a, rgb(0xFFF2C8, opacity));
    } else {
      disc(overlay, x, y, a, rgb(0xFFF6DC, opacity));
    }
  }
}

void draw_moon(Overlay& overlay, const LauncherGeometry& g) {
  const float H = g.height;
  const float r = 0.05f * H;
  // The moon keeps clear of the right curtain, or of a 0.02 H margin when the curtain is narrower.
  const float cx = g.width - std::max(0.02f * H, g.curtain_width) - 2.2f * r;
  const float cy = 0.135f * H;
  const float title_right = (g.width + g.title_width) / 2;
  // The title is centred, so its right edge is (W + title_width) / 2; a moon whose halo would
  // reach it is not drawn.
  if (cx - 2.8f * r < title_right) return;
  // Four faint halos, largest first, with radii from 2.8 r down to 1.45 r.
  for (int n = 4; n >= 1; --n) disc(overlay, cx, cy, (1 + 0.45f * float(n)) * r, 0x0BFFE6A8);
  disc(overlay, cx, cy, r, 0xFFF7E9BE);
  const uint32_t crater = 0x30A08860;
  disc(overlay, cx - 0.3f * r, cy - 0.2f * r, 0.22f * r, crater);
  disc(overlay, cx + 0.35f * r, cy + 0.1f * r, 0.16f * r, crater);
  disc(overlay, cx - 0.05f * r, cy + 0.45f * r, 0.12f * r, crater);
}

void draw_floor(Overlay& overlay, float W, float H, float e) {
  // A glow band above the floor, clear at its top and reddish at the floor line.
  overlay.fill_rect(RectF{0, e - 0.16f * H, W, 0.16f * H}, rgb(0xFFB050, 0.0f), rgb(0xFF5050, 0.22f));
  overlay.fill_rect(RectF{0, e, W, H - e}, rgb(0x5A3418), rgb(0x1C0F07));
  // Board lines are at least one pixel thick and repeat every 0.032 H down to the bottom.
  const float board = std::max(1.0f, std::round(H / 540));
  for (float y = e + 0.03f * H; y < H; y += 0.032f * H) overlay.fill_rect(RectF{0, y, W, board}, 0x40000000);
  const float footlight = std::max(2.0f, H / 260);
  overlay.fill_rect(RectF{0, e, W, footlight}, rgb(0xB07A3C));
}

void draw_curtains(Overlay& overlay, float W, float H, float c, float e) {
  // Curtains narrower than two pixels are not drawn.
  if (c < 2) return;
  const float strip = std::max(1.0f, std::round(H / 400));
  const float fold = std::max(c / 3, 0.045f * H);
  // Vertical strips whose brightness follows a cosine per fold, giving light and dark folds; each
  // strip is mirrored on the right.
  for (float d = 0; d < c; d += strip) {
    const float f = 0.5f + 0.5f * std::cos(2 * kPi * d / fold);
    const float s = 0.35f + 0.65f * std::pow(f, 1.6f);
    const uint32_t colour = blend_colour(rgb(0x3A0610), rgb(0xB01C2C), s);
    const uint32_t top = blend_colour(colour, 0xFF000000, 0.45f);
    const uint32_t bottom = blend_colour(colour, 0xFF000000, 0.2f);
    // The last strip is clipped so the curtain ends exactly at c.
    const float w = std::min(strip, c - d);
    overlay.fill_rect(RectF{d, 0, w, e}, top, bottom);
    overlay.fill_rect(RectF{W - d - w, 0, w, e}, top, bottom);
  }
  const float edge = std::max(2.0f, H / 300);
  // Gold edges on the inner side of both curtains.
  overlay.fill_rect(RectF{c - edge, 0, edge, e}, rgb(0xC08A26));
  overlay.fill_rect(RectF{W - c, 0, edge, e}, rgb(0xC08A26));
}

}  // namespace

float star_hash(uint32_t x) {
  // Integer mixing in which unsigned overflow wraps, so equal inputs give equal outputs.
  x = x ^ 61u ^ (x >> 16);
  x *= 9u;
  x ^= x >> 4;
  x *= 668265261u;
  x ^= x >> 15;
  // The low 24 bits divided by 2^24 lie in [0, 1) and are exact in a float.
  return float(x & 0xFFFFFFu) / float(1u << 24);
}

// One star per 9000 square pixels, kept between 40 and 260: 1920x1080 gives 230.
int star_count(float width, float height) { return std::clamp(int(width * height / 9000), 40, 260); }

void draw_theatre_stage(Overlay& overlay, const LauncherGeometry& g, double time) {
  const float W = g.width;
  const float H = g.height;
  const float e = g.horizon;
  overlay.fill_rect(RectF{0, 0, W, 0.55f * e}, rgb(0x060820), rgb(0x141640));
  overlay.fill_rect(RectF{0, 0.55f * e, W, 0.45f * e}, rgb(0x141640), rgb(0x2C1C52));
  draw_stars(overlay, W, H, e, time);
  draw_moon(overlay, g);
  draw_floor(overlay, W, H, e);
  draw_curtains(overlay, W, H, g.curtain_width, e);
}

void draw_classic_grid(Overlay& overlay, float W, float H) {
  overlay.fill_rect(RectF{0, 0, W, H}, 0xFF060708);
  const float thick = std::max(1.0f, std::round(H / 336));
  const float spacing = std::max(1.0f, std::round(H / 14));
  const uint32_t line = 0xFF333B45;
  // Lines pass through the window's centre lines, then repeat outward.
  const float cx = W / 2 - thick / 2;
  const float cy = H / 2 - thick / 2;
  // The first line starts at cx modulo the spacing, so one line passes through cx.
  for (float x = cx - std::floor(cx / spacing) * spacing; x < W; x += spacing) {
    overlay.fill_rect(RectF{x, 0, thick, H}, line);
  }
  for (float y = cy - std::floor(cy / spacing) * spacing; y < H; y += spacing) {
    overlay.fill_rect(RectF{0, y, W, thick}, line);
  }
}

void draw_background_veils(Overlay& overlay, float W, float H) {
  // An overall dark tint, then darker gradients fading in from the top and the bottom.
  overlay.fill_rect(RectF{0, 0, W, H}, 0x48000008);
  overlay.fill_rect(RectF{0, 0, W, 0.25f * H}, 0xA0000008, 0x00000008);
  overlay.fill_rect(RectF{0, 0.72f * H, W, 0.28f * H}, 0x00000008, 0xB0000008);
}

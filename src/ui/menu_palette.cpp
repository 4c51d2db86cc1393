/*
 * Colour arithmetic on packed ARGB words, the palettes of the two menu styles, and the panel
 * frame. `scale_alpha` and `blend_colour` work on the 8-bit fields one at a time. `menu_palette`
 * returns fixed Theatre colours or Classic ones whose title, rule and header derive from the
 * accent. `draw_panel_frame` draws a shadow, fill and outline, plus an inner line and corner stars
 * in Theatre, with every size taken from the window height and every alpha scaled by the opacity.
 */
#include "ui/menu_palette.h"

#include <algorithm>
#include <cmath>

#include "ui/menu.h"
#include "video/overlay.h"

uint32_t scale_alpha(uint32_t argb, float factor) {
  const float f = std::clamp(factor, 0.0f, 1.0f);
  // Only the top byte changes. Alpha 255 with factor 0.5 gives 127.5, which rounds to 128; the
  // colour bits pass through untouched.
  const uint32_t alpha = uint32_t(std::lround(float(argb >> 24) * f));
  return (alpha << 24) | (argb & 0xFFFFFFu);
}

uint32_t blend_colour(uint32_t from, uint32_t to, float t) {
  const float f = std::clamp(t, 0.0f, 1.0f);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = float((from >> shift) & 0xFF);
    const float b = float((to >> shift) & 0xFF);
    // Each channel is rounded on its own. Since `f` stays in 0..1, a result never leaves 0..255 or
    // spills into the next channel. For example, 0x00 to 0xFF at 0.35 gives 89.25, which rounds to
    // 89.
    out |= uint32_t(std::lround(a + (b - a) * f)) << shift;
  }
  return out;
}

MenuPalette menu_palette(int menu_style, uint32_t accent) {
  // The Theatre palette ignores `accent` entirely; only the Classic palette derives colours from
  // it.
  if (menu_style == kMenuStyleTheatre) {
    return MenuPalette{
        .theatre = true,
        .dim = 0xB0080418,
        .breadcrumb = 0xFFB3A9D9,
        .title = kMenuGold,
        .subtitle = 0xFFD3CAE8,
        .rule = scale_alpha(kMenuGold, 0.5f),
        .header = kMenuGold,
        .label = 0xFFF1E9D8,
        .label_selected = 0xFFFFFFFF,
        .label_disabled = 0xFF6E6690,
        .value = 0xFFE3C98A,
        .value_selected = 0xFFFFE9B0,
        .off_track = 0xFF3A3263,
        .knob = 0xFFF6EEDA,
        .footer_rule = 0x59F0C04A,
        .help = 0xFFE4DCC8,
        .hint = 0xFF9D93C2,
    };
  }
  return MenuPalette{
      .theatre = false,
      .dim = 0x9A05070C,
      .breadcrumb = 0xFF8A93A6,
      .title = accent,
      .subtitle = 0xFFB7BFCE,
      .rule = scale_alpha(accent, 0.35f),
      .header = scale_alpha(accent, 0.9f),
      .label = 0xFFD4DAE6,
      .label_selected = 0xFFFFFFFF,
      .label_disabled = 0xFF5A6070,
      .value = 0xFFA9B3C6,
      .value_selected = 0xFFFFFFFF,
      .off_track = 0xFF3A404E,
      .knob = 0xFFF4F6FA,
      .footer_rule = 0x30FFFFFF,
      .help = 0xFFC9D0DC,
      .hint = 0xFF7C8598,
  };
}

namespace {

// Shifts a rectangle without resizing it; used to place the drop shadow.
RectF offset(RectF r, float dx, float dy) { return {r.x + dx, r.y + dy, r.w, r.h}; }

// Shrinks a rectangle by `by` on every side; a `by` over half the size gives a negative width or
// height.
RectF inset(RectF r, float by) { return {r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }

}  // namespace

void draw_panel_frame(Overlay& overlay, RectF panel, float window_height, int menu_style, uint32_t accent,
                      float opacity) {
  const float H = window_height;
  const float o = std::clamp(opacity, 0.0f, 1.0f);
  if (menu_style != kMenuStyleTheatre) {
    // The Classic corner radius is 1.8% of the window height (19.44 at 1080). The shadow is offset
    // right by 0.3 of that radius and down by 0.5.
    const float c = 0.018f * H;
    overlay.round_rect(offset(panel, 0.3f * c, 0.5f * c), c, scale_alpha(0xFF000000, 128.0f / 255.0f * o));
    overlay.round_rect(panel, c, scale_alpha(0xFF12151C, 234.0f / 255.0f * o));
    // The outline is the accent moved 35% toward the fill colour, giving a muted edge.
    const uint32_t edge = blend_colour(accent, 0xFF12151C, 0.35f);
    overlay.round_rect_outline(panel, c, std::max(1.5f, H / 540.0f), scale_alpha(edge, o));
    return;
  }
  const float c = 0.022f * H;
  // `k` is the stroke unit: 1080 / 420 ≈ 2.57, never under 1.5.
  const float k = std::max(1.5f, H / 420.0f);
  overlay.round_rect(offset(panel, 0.25f * c, 0.45f * c), c, scale_alpha(0xFF000000, 144.0f / 255.0f * o));
  overlay.round_rect(panel, c, scale_alpha(0xFF1A1440, 242.0f / 255.0f * o));
  overlay.round_rect_outline(panel, c, 1.3f * k, scale_alpha(kMenuGold, o));
  const float t = 3.2f * k;
  // The inner line's radius shrinks with the inset so it follows the outer curve, floored at 0 for
  // large insets.
  overlay.round_rect_outline(inset(panel, t), std::max(0.0f, c - 0.6f * t), 0.7f * k,
                             scale_alpha(kMenuGold, 0.45f * o));
  const float radius = std::max(4.0f, 0.0105f * H);
  // Star centres sit a stroke past midway between the outer and inner outlines. With k = 2.57 and
  // t = 8.23, `in` is about 6.69.
  const float in = t / 2 + k;
  const float xs[2] = {panel.x + in, panel.x + panel.w - in};
  const float ys[2] = {panel.y + in, panel.y + panel.h - in};
  for (float y : ys) {
    for (float x : xs) {
      // A gold star with a smaller accent star on top, once in each of the four corners.
      overlay.star(x, y, radius, scale_alpha(kMenuGold, o));
      overlay.star(x, y, 0.6f * radius, scale_alpha(accent, o));
    }
  }
}

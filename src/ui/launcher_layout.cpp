/*
 * Turns a window size and text metrics into every launcher rectangle, top to bottom: the title
 * scaled to fit, the tagline under it, three equal cards centred in the space above the buttons, a
 * button row shrunk as a whole when too wide, then the hint, the floor line and the curtain width.
 * The helpers after it work on one card or picture at a time: grown_card for focus,
 * card_picture_area and card_text_top for a card's inside, and place_cover and place_background
 * for a picture's source and destination rectangles.
 */
#include "ui/launcher_layout.h"

#include <algorithm>

namespace {

constexpr float kMaxTitleScale = 0.8f;
constexpr float kPreviewAspect = 1.0f;
constexpr float kCoverAspect = 1.0f / 0.7f;
constexpr float kFocusGrowth = 0.035f;

}  // namespace

LauncherGeometry launcher_geometry(float width, float height, const LauncherMetrics& m) {
  const float W = width;
  const float H = height;
  const float h0 = m.line_height[0];
  const float h1 = m.line_height[1];
  const float h2 = m.line_height[2];
  const float h3 = m.line_height[3];
  LauncherGeometry g;
  g.width = W;
  g.height = H;

  // Width the title may take: W minus 0.44 H, kept between 0.6 W and 0.86 W. At 1920x1080 that is
  // 1920 - 475.2 = 1444.8, inside both bounds.
  const float room = std::min(std::max(std::min(W - 0.44f * H, 0.86f * W), 0.6f * W), 0.86f * W);
  // A zero title width takes the largest scale instead of dividing by zero.
  g.title_scale = m.title_width > 0 ? std::min(kMaxTitleScale, room / m.title_width) : kMaxTitleScale;
  g.title_width = m.title_width * g.title_scale;
  g.title_top = 0.035f * H;
  g.tagline_top = g.title_top + h3 * g.title_scale;
  g.cards_top_limit = g.tagline_top + h1 + 0.045f * H;

  // Square pictures while previews run; otherwise covers 0.7 times as tall as they are wide.
  const float a = m.previews_running ? kPreviewAspect : kCoverAspect;
  g.picture_aspect = a;
  const float y0 = g.cards_top_limit;
  // Height under the picture: the name line, two gaps and room for just over three lines of style
  // 0.
  const float text_block = 0.95f * h2 + 0.014f * H + 3.15f * h0 + 0.012f * H;
  // The smaller of the width that lets the card fit above 0.82 H (picture height times aspect plus
  // the two side insets) and a third of 0.88 W; never negative.
  const float card_w = std::max(0.0f, std::min((0.82f * H - y0 - text_block - 0.012f * H) * a + 0.024f * H,
                                               (0.94f * W - 0.06f * W) / 3));
  // Inverts the width formula: picture height from the inset width, plus the top inset and the
  // text block.
  const float card_h = (card_w - 0.024f * H) / a + 0.012f * H + text_block;
  // Centred between y0 and 0.825 H when there is room, but never above y0.
  const float top = y0 + std::max(0.0f, (0.825f * H - y0 - card_h) / 2);
  const float gap = 0.03f * W;
  const float left = (W - (3 * card_w + 2 * gap)) / 2;
  for (int i = 0; i < kLauncherCards; ++i)
    g.card[size_t(i)] = RectF{left + float(i) * (card_w + gap), top, card_w, card_h};

  float sum = 0;
  std::array<float, kLauncherButtons> widths = {};
  for (int i = 0; i < kLauncherButtons; ++i) {
    widths[size_t(i)] = m.label_width[size_t(i)] + 1.4f * 1.6f * h1;
    sum += widths[size_t(i)];
  }
  const float button_gap = 0.02f * W;
  const float row = sum + float(kLauncherButtons - 1) * button_gap;
  // Shrinks the row to fit 0.96 W and never enlarges it: a 2000-wide row on a 1920 window gets
  // 1843.2 / 2000 = 0.9216.
  const float s = row > 0 ? std::min(1.0f, 0.96f * W / row) : 1.0f;
  g.button_scale = s;
  // A shrunk row moves down by part of the height it lost, so it stays near the same centre line.
  const float button_top = 0.855f * H + (1 - s) * 0.8f * h1;
  float x = (W - row * s) / 2;
  for (int i = 0; i < kLauncherButtons; ++i) {
    g.button[size_t(i)] = RectF{x, button_top, widths[size_t(i)] * s, 1.6f * h1 * s};
    x += (widths[size_t(i)] + button_gap) * s;
  }

  g.hint_top = H - 1.6f * h0;
  g.horizon = 0.835f * H;
  // Curtains fill the margin left of the first card less a small gap, capped at 0.16 W, and are
  // zero when the cards reach the edge.
  g.curtain_width = std::clamp(left - 0.015f * H, 0.0f, 0.16f * W);
  return g;
}

RectF grown_card(RectF card, float focus_level) {
  // Focus level 1 makes the card 3.5% larger on each side.
  const float grow = 1 + kFocusGrowth * focus_level;
  const float w = card.w * grow;
  const float h = card.h * grow;
  return RectF{card.x + (card.w - w) / 2, card.y + (card.h - h) / 2, w, h};
}

RectF card_picture_area(RectF card, float H, float aspect) {
  const float inset = 0.012f * H;
  const float w = std::max(0.0f, card.w - 2 * inset);
  return RectF{card.x + inset, card.y + inset, w, w / aspect};
}

float card_text_top(RectF card, float H, float aspect) {
  const RectF area = card_picture_area(card, H, aspect);
  return area.y + area.h;
}

void place_cover(RectF area, float pw, float ph, bool fill, RectF* dst, RectF* src) {
  *dst = area;
  *src = RectF{0, 0, pw, ph};
  // With an empty picture or area, dst is the whole area and src the whole picture.
  if (pw <= 0 || ph <= 0 || area.empty()) return;
  if (!fill) {
    const float scale = std::min(area.w / pw, area.h / ph);
    const float w = pw * scale;
    const float h = ph * scale;
    *dst = RectF{area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
    return;
  }
  // Filling scales so the picture covers the area; a 100x200 picture in a 100x100 area shows
  // 100x100, and of the 100 rows cut, 25 go above.
  const float scale = std::max(area.w / pw, area.h / ph);
  const float shown_w = area.w / scale;
  const float shown_h = area.h / scale;
  const float cut_w = pw - shown_w;
  const float cut_h = ph - shown_h;
  *src = RectF{cut_w / 2, cut_h / 4, shown_w, shown_h};
}

void place_background(float width, float height, float pw, float ph, RectF* dst, RectF* src) {
  *dst = RectF{0, 0, width, height};
  *src = RectF{0, 0, pw, ph};
  if (pw <= 0 || ph <= 0) return;
  // The same covering scale as a filled cover, but the overflow is split evenly on both axes.
  const float scale = std::max(width / pw, height / ph);
  const float shown_w = width / scale;
  const float shown_h = height / scale;
  *src = RectF{(pw - shown_w) / 2, (ph - shown_h) / 2, shown_w, shown_h};
}

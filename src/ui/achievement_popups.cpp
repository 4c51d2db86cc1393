/*
 * Computes the pop-up's timing curves and geometry, then draws it. popup_opacity drives both the
 * fade and, through popup_slide, the drop from above the window. popup_layout turns text
 * measurements into the panel rectangle, the text scales and the text origin. draw_popup measures
 * the text with the overlay, lays it out, and paints the panel, the badge and up to three lines at
 * one shared opacity.
 */
#include "ui/achievement_popups.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "video/overlay.h"

namespace {

constexpr uint32_t kPanelRgb = 0x141824;
constexpr uint32_t kGoldRgb = 0xF2C14E;
constexpr uint32_t kBadgeRgb = 0x262B38;
constexpr uint32_t kWhiteRgb = 0xFFFFFF;
constexpr uint32_t kDescriptionRgb = 0xB7BFCE;

uint32_t with_alpha(uint32_t rgb, float alpha) {
  const float clamped = std::clamp(alpha, 0.0f, 255.0f);
  // `alpha` is on the 0..255 scale and lands in the top byte; 127.6 rounds to 128.
  return (uint32_t(std::lround(clamped)) << 24) | (rgb & 0xFFFFFFu);
}

float fitted_scale(float room, float width) {
  // A non-positive or NaN width keeps scale 1; otherwise text is only shrunk, never enlarged: room
  // 500 for a 625-wide title gives 0.8.
  if (!(width > 0)) return 1.0f;
  return std::min(1.0f, room / width);
}

}  // namespace

float popup_opacity(float age) {
  if (age < kPopupFadeInSeconds) return std::max(0.0f, age / kPopupFadeInSeconds);
  // Linear fade over half a second: 0.5 at age 4.6 and 0 from 4.85 on.
  if (age > kPopupFadeOutStart) return std::max(0.0f, 1.0f - 2.0f * (age - kPopupFadeOutStart));
  return 1.0f;
}

float popup_slide(float age) {
  if (age >= kPopupFadeInSeconds) return 1.0f;
  // During fade-in rest is 1 - age/0.35, so the slide eases out: at 0.175 s the panel is three
  // quarters in while only half opaque.
  const float rest = 1.0f - popup_opacity(age);
  return 1.0f - rest * rest;
}

PopupLayout popup_layout(int width, int height, const PopupMetrics& m, float age) {
  const float w = float(width);
  const float h = float(height);
  PopupLayout layout;
  // g is the height of the stacked lines: heading, title and, when present, description.
  const float g = m.small_line + m.large_line + (m.has_description ? m.small_line : 0.0f);
  layout.badge = 0.78f * g;
  layout.margin = 0.55f * m.small_line;
  // Text may use 86% of the window width, less the badge and three margins.
  const float room = 0.86f * w - layout.badge - 3.0f * layout.margin;
  layout.title_scale = fitted_scale(room, m.title_width);
  layout.description_scale = fitted_scale(room, m.description_width);
  const float widest = std::max({m.heading_width, m.title_width * layout.title_scale,
                                 m.has_description ? m.description_width * layout.description_scale : 0.0f});
  layout.panel.w = layout.badge + 3.0f * layout.margin + widest;
  layout.panel.h = g + 1.6f * layout.margin;
  layout.panel.x = (w - layout.panel.w) / 2.0f;
  const float e = popup_slide(age);
  // With e = 1 the top sits at 2.5% of the height; with e = 0 it sits exactly panel.h above the
  // window. For h 480 and panel.h 60 that is 12 at rest and -60 at the start.
  layout.panel.y = 0.025f * h - (0.025f * h + layout.panel.h) * (1.0f - e);
  layout.corner = 0.2f * layout.panel.h;
  layout.text_x = layout.panel.x + layout.badge + 2.1f * layout.margin;
  layout.text_y = layout.panel.y + 0.8f * layout.margin;
  layout.opacity = popup_opacity(age);
  return layout;
}

void draw_popup(Overlay& overlay, int width, int height, const std::string& title,
                const std::string& description, float age) {
  PopupMetrics metrics;
  metrics.small_line = overlay.line_height(kPopupSmallStyle);
  metrics.large_line = overlay.line_height(kPopupLargeStyle);
  metrics.heading_width = overlay.text_width(kPopupSmallStyle, kPopupHeading);
  metrics.title_width = overlay.text_width(kPopupLargeStyle, title);
  metrics.has_description = !description.empty();
  metrics.description_width = metrics.has_description ? overlay.text_width(kPopupSmallStyle, description) : 0;
  const PopupLayout layout = popup_layout(width, height, metrics, age);
  const float a = layout.opacity;
  // The negated test also skips a NaN opacity.
  if (!(a > 0)) return;

  const RectF& panel = layout.panel;
  // The panel is capped at alpha 240, so it stays slightly see-through while the other parts reach
  // 255.
  overlay.round_rect(panel, layout.corner, with_alpha(kPanelRgb, std::min(240.0f * a, 255.0f)));
  // The outline grows by one pixel per 480 rows of window height, but is never thinner than 1.5.
  const float outline = std::max(float(height) / 480.0f, 1.5f);
  overlay.round_rect_outline(panel, layout.corner, outline, with_alpha(kGoldRgb, 255.0f * a));

  const float side = layout.badge;
  const RectF badge{panel.x + 1.1f * layout.margin, panel.y + (panel.h - side) / 2.0f, side, side};
  overlay.round_rect(badge, side / 2.0f, with_alpha(kBadgeRgb, 255.0f * a));
  overlay.round_rect_outline(badge, side / 2.0f, std::max(0.06f * side, 1.5f),
                             with_alpha(kGoldRgb, 255.0f * a));
  const float disc = 0.36f * side;
  const float cx = badge.x + side / 2.0f;
  const float cy = badge.y + side / 2.0f;
  // A round rect whose radius is half its side is a circle; the inner disc's radius is 0.36 of the
  // badge side.
  overlay.round_rect({cx - disc, cy - disc, 2.0f * disc, 2.0f * disc}, disc,
                     with_alpha(kGoldRgb, 255.0f * a));

  float y = layout.text_y;
  overlay.text(kPopupSmallStyle, layout.text_x, y, kPopupHeading, with_alpha(kGoldRgb, 255.0f * a),
               kAlignLeft, 1.0f);
  // Lines are stacked by unscaled line heights, so shrinking a line only narrows it.
  y += metrics.small_line;
  overlay.text(kPopupLargeStyle, layout.text_x, y, title, with_alpha(kWhiteRgb, 255.0f * a), kAlignLeft,
               layout.title_scale);
  y += metrics.large_line;
  if (metrics.has_description) {
    overlay.text(kPopupSmallStyle, layout.text_x, y, description, with_alpha(kDescriptionRgb, 255.0f * a),
                 kAlignLeft, layout.description_scale);
  }
}

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "ui/menu.h"
#include "ui/menu_layout.h"
#include "ui/menu_palette.h"
#include "ui/menu_rows.h"
#include "video/overlay.h"

namespace {

// Scale that makes `text` fit `room` pixels in `style`, never above 1.
float fit_scale(Overlay& overlay, int style, const std::string& text, float room) {
  const float width = overlay.text_width(style, text);
  return width > room && width > 0 ? std::max(0.0f, room / width) : 1.0f;
}

// `text` for one line of `room` pixels in `style`: shrunk a little, or cut with "…".
FittedLine fit(Overlay& overlay, int style, const std::string& text, float room) {
  return fit_line(text, room,
                  [&overlay, style](std::string_view part) { return overlay.text_width(style, part); });
}

// The smallest scale any Info row without value text needs to fit, so that
// every long line of such a page is drawn at one size.
float shared_info_scale(Overlay& overlay, const MenuPage& page, float room) {
  float scale = 1;
  for (const MenuItem& item : page.items) {
    if (item.kind != MenuItem::Kind::Info || item.value_text) continue;
    scale = std::min(scale, fit_scale(overlay, 1, item.label, room));
  }
  // Lines that would need less are cut by their row instead.
  return std::max(scale, kMinTextScale);
}

// A help text's lines: itself when it fits at full size, else wrapped onto
// two lines, shrunk only when two full-size lines are not enough, and given
// a third line at the smallest size before anything is cut.
WrappedText help_lines(Overlay& overlay, const std::string& help, float room) {
  return wrap_fit(help, room, kHelpLines, kHelpLinesSmallest,
                  [&overlay](std::string_view text) { return overlay.text_width(0, text); });
}

// The tallest help text of the page, in small-text line heights, so the
// footer stays put while the selection moves.
float page_help_height(Overlay& overlay, const MenuPage& page, float room) {
  float most = 1;
  for (const MenuItem& item : page.items) {
    if (item.help.empty()) continue;
    const WrappedText help = help_lines(overlay, item.help, room);
    most = std::max(most, float(help.lines.size()) * help.scale);
  }
  return most;
}

void draw_title(Overlay& overlay, const MenuPalette& palette, const std::string& title, float x, float y,
                float scale, float window_height) {
  if (!palette.theatre) {
    overlay.text(2, x, y, title, palette.title, kAlignLeft, scale);
    return;
  }
  const float k = std::max(1.5f, window_height / 400.0f);
  overlay.text(2, x + 1.2f * k, y + 2 * k, title, 0xA0000000, kAlignLeft, scale);
  for (int step = 0; step < 8; ++step) {
    const double angle = step * std::numbers::pi / 4;
    overlay.text(2, x + k * float(std::cos(angle)), y + k * float(std::sin(angle)), title, 0xFF160E30,
                 kAlignLeft, scale);
  }
  overlay.text(2, x, y, title, palette.title, kAlignLeft, scale);
}

}  // namespace

void Menu::draw(Overlay& overlay, int width, int height, double time) {
  if (pages.empty()) return;
  MenuPage& page = pages.back();
  const float W = float(width);
  const float H = float(height);
  const MenuPalette palette = menu_palette(menu_style, accent);
  const MenuTextHeights text{overlay.line_height(0), overlay.line_height(1), overlay.line_height(2)};

  overlay.fill_rect({0, 0, W, H}, palette.dim);
  const MenuFrame frame = menu_frame(W, H, page.wide);
  draw_panel_frame(overlay, frame.panel, H, menu_style, accent);
  panel_rect = frame.panel;

  const float help_height = page_help_height(overlay, page, frame.text_width);
  const MenuHeading heading{pages.size() >= 2, !page.subtitle.empty(), palette.theatre, help_height};
  const MenuListGeometry g = menu_list_geometry(frame, H, text, heading);
  const float x0 = frame.text_x;
  const float room = frame.text_width;

  if (heading.breadcrumb) {
    std::string trail;
    for (size_t i = 0; i + 1 < pages.size(); ++i) trail += pages[i].title + "  »  ";
    const FittedLine line = fit(overlay, 0, trail, room);
    overlay.text(0, x0, g.breadcrumb_y, line.text, palette.breadcrumb, kAlignLeft, line.scale);
  }
  const FittedLine title = fit(overlay, 2, page.title, room);
  draw_title(overlay, palette, title.text, x0, g.title_y, title.scale, H);
  if (heading.subtitle) {
    const FittedLine line = fit(overlay, 0, page.subtitle, room);
    overlay.text(0, x0, g.subtitle_y, line.text, palette.subtitle, kAlignLeft, line.scale);
  }
  const float rule_height = std::max(1.0f, H / 720.0f);
  overlay.fill_rect({x0, g.rule_y, room, rule_height}, palette.rule);

  list_top = g.top;
  list_bottom = g.bottom;
  row_height = g.row_height;

  const int n = int(page.items.size());
  const int c = g.visible;
  if (page.free_scroll) {
    page.scroll = menu_scroll_clamp(page.scroll, n, c);
  } else {
    const float target = menu_scroll_target(page.scroll, page.selected, page.last_selectable(), n, c);
    page.scroll = menu_scroll_step(page.scroll, target);
  }

  const MenuRowPainter painter{
      overlay,      palette, frame,  H,         text,
      g.row_height, time,    accent, capturing, shared_info_scale(overlay, page, room)};
  const float margin = (page.free_scroll ? 0.2f : 0.5f) * g.row_height;
  const int first = std::max(0, int(std::floor(page.scroll)));
  const int last = std::min(n - 1, first + c);
  for (int i = first; i <= last; ++i) {
    const float top = g.top + (float(i) - page.scroll) * g.row_height;
    if (top < g.top - margin || top + g.row_height > g.bottom + margin) continue;
    painter.draw(page.items[size_t(i)], top, i == page.selected);
  }

  const float centre = frame.panel.x + frame.panel.w / 2;
  if (page.scroll > 0.05f)
    overlay.text(0, centre, g.top - 0.9f * text.h0, "↑", palette.breadcrumb, kAlignCentre);
  if (float(c) + page.scroll < float(n) - 0.05f) {
    overlay.text(0, centre, g.bottom - 0.2f * text.h0, "↓", palette.breadcrumb, kAlignCentre);
  }

  overlay.fill_rect({x0, g.footer_y, room, rule_height}, palette.footer_rule);
  if (const MenuItem* item = page.selected_item(); item != nullptr && !item->help.empty()) {
    const WrappedText help = help_lines(overlay, item->help, room);
    if (help.lines.size() == 1 && help.scale == 1.0f) {
      overlay.text(0, x0, g.footer_y + help_top_offset(1) * text.h0, help.lines[0], palette.help, kAlignLeft);
    } else {
      float y = g.footer_y + help_top_offset(help_height) * text.h0;
      for (const std::string& line : help.lines) {
        overlay.text(0, x0, y, line, palette.help, kAlignLeft, help.scale);
        y += help.scale * text.h0;
      }
    }
  }
  const FittedLine hint_line = fit(overlay, 0, hint, room);
  overlay.text(0, x0, g.footer_y + hint_offset(help_height) * text.h0, hint_line.text, palette.hint,
               kAlignLeft, hint_line.scale);
}

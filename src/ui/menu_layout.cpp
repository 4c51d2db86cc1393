/*
 * Turns the window size and the text styles' line heights into the menu panel, its heading, list
 * and footer positions, and the notice boxes, plus the scroll and text-fitting rules the drawing
 * uses. menu_frame gives the panel, which menu_list_geometry fills from the top (breadcrumb,
 * title, subtitle, rule, list) and from the bottom (a footer sized by hint_offset); the scroll
 * functions work in rows against the visible count it yields. fit_line, wrap_text and wrap_fit
 * take a full-size measuring callable and try full size, then shrinking to kMinTextScale, then
 * cutting with an ellipsis.
 */
#include "ui/menu_layout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPanelHeight = 0.84f;  // of the window height

}  // namespace

MenuFrame menu_frame(float width, float height, bool wide) {
  // The smaller of a height-based and a width-based limit: in a 1280x720 window a normal panel is
  // min(828, 793.6) = 793.6 pixels wide.
  const float panel_width =
      wide ? std::min(1.45f * height, 0.78f * width) : std::min(1.15f * height, 0.62f * width);
  const float panel_height = kPanelHeight * height;
  MenuFrame frame;
  frame.panel = {(width - panel_width) / 2, (height - panel_height) / 2, panel_width, panel_height};
  frame.pad = 0.035f * height;
  frame.text_x = frame.panel.x + frame.pad;
  frame.text_width = panel_width - 2 * frame.pad;
  frame.text_right = frame.panel.x + panel_width - frame.pad;
  return frame;
}

MenuListGeometry menu_list_geometry(const MenuFrame& frame, float height, const MenuTextHeights& text,
                                    const MenuHeading& heading) {
  MenuListGeometry g;
  const float p = frame.pad;
  float y = frame.panel.y + 0.8f * p;
  g.breadcrumb_y = y;
  if (heading.breadcrumb) y += text.h0 * (heading.theatre ? 1.2f : 1.0f);
  g.title_y = y;
  y += text.h2;
  g.subtitle_y = y - 0.15f * text.h0;
  if (heading.subtitle) y += text.h0;
  y += 0.35f * p;
  g.rule_y = y;
  y += 0.45f * p;
  g.top = y;
  // The footer moves up by what a wrapped help text needs beyond one line: help_height 2 gives 0.3
  // + 2 + 0.4 = 2.7 against 1.75, so 0.95 small-text lines.
  const float extra_help = hint_offset(heading.help_height) - hint_offset(1);
  g.footer_y = frame.panel.y + kPanelHeight * height - (3.2f + extra_help) * text.h0;
  g.bottom = g.footer_y - 0.5f * p;
  g.row_height = 1.32f * text.h1;
  g.visible = 1;
  // At least one row, and no division when the row height is zero, so the scroll functions always
  // get visible >= 1.
  if (g.row_height > 0) g.visible = std::max(1, int(std::floor((g.bottom - g.top) / g.row_height)));
  return g;
}

float menu_scroll_clamp(float scroll, int rows, int visible) {
  // With fewer rows than fit, rows - visible is negative and the upper bound is held at 0, so such
  // pages never scroll.
  return std::clamp(scroll, 0.0f, float(std::max(0, rows - visible)));
}

float menu_scroll_target(float scroll, int selected, int last_selectable, int rows, int visible) {
  float t = scroll;
  if (t + 1 > float(selected)) t = std::max(0.0f, float(selected) - 1);
  // Keeps one row below the selection: with visible 8 and scroll 0, selecting row 7 gives 7 > 6,
  // so t = 7 - 8 + 2 = 1.
  if (float(selected) > t + float(visible) - 2) t = float(selected) - float(visible) + 2;
  // With the last selectable row selected the view goes as far down as it can, bringing trailing
  // rows in: 10 rows, visible 8, row 7 last selectable gives t = min(2, 7) = 2, showing rows 2 to
  // 9.
  if (selected >= 0 && selected == last_selectable) {
    t = std::max(t, float(std::min(rows - visible, selected)));
  }
  // With room for fewer than three rows the one-row margins cannot both be
  // kept and the rules above would scroll the selection out of sight.
  if (selected >= 0) t = std::clamp(t, float(selected - visible + 1), float(selected));
  return menu_scroll_clamp(t, rows, visible);
}

float menu_scroll_step(float scroll, float target) {
  // Each frame covers 35 % of the gap, so from 0 towards 4 the view goes 1.4, then 2.31; the snap
  // ends a glide that would otherwise only approach the target.
  const float next = scroll + (target - scroll) * 0.35f;
  return std::fabs(target - next) < 0.01f ? target : next;
}

RectF notice_box(float width, float height, float text_width, float line_height, int index, int count,
                 bool menu_layout) {
  // Boxes are 1.5 line heights tall and step by 1.15 of that; in menu layout the newest, index
  // count - 1, has from_newest 0 and sits lowest.
  const float h = 1.5f * line_height;
  const float box_width = text_width + 0.05f * height;
  if (menu_layout) {
    const int from_newest = count - 1 - index;
    const float top = height - h - 0.01f * height - float(from_newest) * 1.15f * h;
    return {(width - box_width) / 2, top, box_width, h};
  }
  return {width - text_width - 0.09f * height, 0.06f * height + float(index) * 1.15f * h, box_width, h};
}

float help_top_offset(float help_height) { return help_height <= 1 ? 0.35f : 0.3f; }

float hint_offset(float help_height) {
  if (help_height <= 1) return 1.75f;
  // The wrapped lines, then the same gap a single line leaves before the hint.
  return help_top_offset(help_height) + help_height + 0.4f;
}

// Clamped at zero so a very narrow window gives no room rather than a negative width.
float notice_text_room(float width, float height) { return std::max(0.0f, width - 0.14f * height); }

std::vector<RectF> notice_boxes(float width, float height, const std::vector<float>& text_widths,
                                const std::vector<int>& lines, float line_height, bool menu_layout) {
  // Uses the shorter of the two lists, so surplus widths or line counts are ignored.
  const size_t count = std::min(text_widths.size(), lines.size());
  std::vector<RectF> boxes(count);
  const float h = 1.5f * line_height;
  const float gap = 0.15f * h;
  // A box grows by one line height per line beyond the first; a count of zero or less counts as
  // one line.
  auto box_height = [&](size_t i) { return h + float(std::max(1, lines[i]) - 1) * line_height; };
  auto box_width = [&](size_t i) {
    return std::min(text_widths[i], notice_text_room(width, height)) + 0.05f * height;
  };
  if (menu_layout) {
    // Newest lowest, the others stacked upwards from it.
    float bottom = height - 0.01f * height;
    // k-- > 0 walks from count - 1 down to 0 without the unsigned index wrapping.
    for (size_t k = count; k-- > 0;) {
      const float bh = box_height(k);
      const float bw = box_width(k);
      boxes[k] = {(width - bw) / 2, bottom - bh, bw, bh};
      bottom -= bh + gap;
    }
    return boxes;
  }
  float top = 0.06f * height;
  for (size_t k = 0; k < count; ++k) {
    const float bh = box_height(k);
    const float bw = box_width(k);
    // At the top right, but never past the window's left edge.
    const float x = std::max(0.02f * height, width - bw - 0.04f * height);
    boxes[k] = {x, top, bw, bh};
    top += bh + gap;
  }
  return boxes;
}

FittedLine fit_line(const std::string& text, float room,
                    const std::function<float(std::string_view)>& measure) {
  const float width = measure(text);
  // A zero width, as for empty text, is returned unchanged even when room is zero or negative.
  if (width <= room || width <= 0) return {text, 1.0f};
  // With room 90, width 100 gives scale 0.9; width 120 needs 0.75, below kMinTextScale, so it is
  // cut instead.
  if (width * kMinTextScale <= room) return {text, std::max(kMinTextScale, room / width)};
  // The longest start (whole UTF-8 characters, no trailing space) that fits
  // with the ellipsis; widths only grow with length, so a binary search will do.
  std::vector<size_t> ends;
  for (size_t i = 1; i <= text.size(); ++i) {
    // An end is placed only before a byte that is not a UTF-8 continuation byte, or at the end, so
    // no cut splits a multi-byte character.
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
  }
  auto candidate = [&](size_t end) {
    std::string start = text.substr(0, end);
    while (!start.empty() && start.back() == ' ') start.pop_back();
    return start + "…";
  };
  size_t low = 0;
  size_t high = ends.size();
  while (low < high) {
    // mid rounds up so low = mid always moves and the loop ends; low counts how many ends fit.
    const size_t mid = (low + high + 1) / 2;
    if (measure(candidate(ends[mid - 1])) * kMinTextScale <= room) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  // When not even the first character fits, the result is the ellipsis alone.
  return {low == 0 ? std::string("…") : candidate(ends[low - 1]), kMinTextScale};
}

std::vector<std::string> wrap_text(const std::string& text, float room,
                                   const std::function<float(std::string_view)>& measure) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t space = text.find(' ', at);
    const size_t end = space == std::string::npos ? text.size() : space;
    const std::string word = text.substr(at, end - at);
    at = space == std::string::npos ? text.size() : space + 1;
    // Consecutive spaces give empty words, skipped here, so lines never start or end with a space.
    if (word.empty()) continue;
    const std::string longer = line.empty() ? word : line + " " + word;
    // A word joins the current line unless that overflows; on an empty line it is taken even when
    // wider than room.
    if (!line.empty() && measure(longer) > room) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  // Empty or all-space text yields one empty line, keeping the promise of at least one line.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

WrappedText wrap_fit(const std::string& text, float room, int max_lines, int smallest_lines,
                     const std::function<float(std::string_view)>& measure) {
  max_lines = std::max(1, max_lines);
  smallest_lines = std::max(max_lines, smallest_lines);
  if (measure(text) <= room) return {{text}, 1.0f};
  // Scales from full size down to the smallest readable one, in steps small
  // enough that the text is never drawn much smaller than it could be.
  constexpr int kSteps = 8;
  for (int step = 0; step <= kSteps; ++step) {
    // Steps of 0.025: scales 1.0, 0.975 and so on down to 0.8.
    const float scale = 1.0f - (1.0f - kMinTextScale) * float(step) / float(kSteps);
    const auto scaled = [&](std::string_view part) { return scale * measure(part); };
    std::vector<std::string> lines = wrap_text(text, room, scaled);
    if (int(lines.size()) > max_lines) continue;
    bool every_word_fits = true;
    // wrap_text can leave an overlong word alone on a line, so each line is measured again and a
    // scale where any overflows is rejected.
    for (const std::string& line : lines) every_word_fits = every_word_fits && scaled(line) <= room;
    if (every_word_fits) return {std::move(lines), scale};
  }
  // Even the smallest size needs more lines: the last one takes the rest, cut.
  const auto smallest = [&](std::string_view part) { return kMinTextScale * measure(part); };
  std::vector<std::string> lines = wrap_text(text, room, smallest);
  if (int(lines.size()) > smallest_lines) {
    std::string rest;
    for (size_t i = size_t(smallest_lines) - 1; i < lines.size(); ++i)
      rest += (rest.empty() ? "" : " ") + lines[i];
    lines.resize(size_t(smallest_lines));
    lines.back() = rest;
  }
  for (std::string& line : lines) {
    // fit_line gets the full-size measure, so an overlong line comes back cut for kMinTextScale,
    // the scale this result is drawn at.
    if (smallest(line) > room) line = fit_line(line, room, measure).text;
  }
  return {std::move(lines), kMinTextScale};
}

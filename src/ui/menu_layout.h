#pragma once
// Where the parts of a menu page and the notices go, as plain arithmetic on
// the window size and the text styles' line heights, so that the drawing and
// the pointer's hit tests can be checked without a GL context.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "video/picture_layout.h"

// Line heights of text styles 0 (small), 1 (rows) and 2 (titles).
struct MenuTextHeights {
  float h0 = 0;
  float h1 = 0;
  float h2 = 0;
};

struct MenuFrame {
  RectF panel;
  float pad = 0;         // p
  float text_x = 0;      // x0, the left text edge
  float text_width = 0;  // F - 2p
  float text_right = 0;  // r, where values end
};

// The panel of a page (wider for `wide` pages), centred in the window.
MenuFrame menu_frame(float width, float height, bool wide);

// What decides where the title block ends.
struct MenuHeading {
  bool breadcrumb = false;  // two or more pages are open
  bool subtitle = false;
  bool theatre = true;
  // The tallest help text of the page, in small-text line heights (its
  // lines times their scale); the footer grows upwards to hold it.
  float help_height = 1;
};

// Where the footer's help lines start and where the hint goes below them, as
// offsets from the footer rule in small-text line heights, for a help text
// `help_height` line heights tall.
float help_top_offset(float help_height);
float hint_offset(float help_height);

struct MenuListGeometry {
  float breadcrumb_y = 0;
  float title_y = 0;
  float subtitle_y = 0;
  float rule_y = 0;  // the rule under the title block
  float top = 0;     // list_top
  float bottom = 0;  // list_bottom
  float row_height = 0;
  int visible = 1;     // c: whole rows that fit
  float footer_y = 0;  // the rule above help and hint
};

MenuListGeometry menu_list_geometry(const MenuFrame& frame, float height, const MenuTextHeights& text,
                                    const MenuHeading& heading);

// The first row the view should show so that the selection stays one row
// from either edge; rows after the last selectable one come into view with
// it. Clamped to 0..max(0, rows - visible).
float menu_scroll_target(float scroll, int selected, int last_selectable, int rows, int visible);
// One frame of the glide towards `target`: 35 % of the way, snapping when
// within 0.01.
float menu_scroll_step(float scroll, float target);
// `scroll` held inside 0..max(0, rows - visible).
float menu_scroll_clamp(float scroll, int rows, int visible);

// The box of notice number `index` (0 the oldest) of `count`, for a text
// `text_width` wide with style line height `line_height`. Menu layout stacks
// them centred upwards from the bottom, newest lowest; game layout stacks
// them downwards from the top right, oldest highest.
RectF notice_box(float width, float height, float text_width, float line_height, int index, int count,
                 bool menu_layout);

// The boxes of several notices of `lines[i]` lines each, the widest line
// `text_widths[i]`, stacked as notice_box does; boxes are never wider than
// the window allows (see notice_text_room) and stay inside it.
std::vector<RectF> notice_boxes(float width, float height, const std::vector<float>& text_widths,
                                const std::vector<int>& lines, float line_height, bool menu_layout);
// The widest a notice's text may be in a window: longer ones wrap.
float notice_text_room(float width, float height);

// Breaks `text` at spaces into lines no wider than `room` by `measure`; a
// word wider than `room` gets a line of its own. Never returns no lines.
std::vector<std::string> wrap_text(const std::string& text, float room,
                                   const std::function<float(std::string_view)>& measure);

// Text is never drawn smaller than this to fit its box; beyond it, it is cut.
constexpr float kMinTextScale = 0.8f;

// A help text takes at most this many lines before it is shrunk; at the
// smallest size it may take one more before it is cut.
constexpr int kHelpLines = 2;
constexpr int kHelpLinesSmallest = 3;

struct WrappedText {
  std::vector<std::string> lines;
  float scale = 1.0f;
};
// A text for a box `room` pixels wide and up to `max_lines` lines, `measure`
// giving widths at full size: one line at full size when it fits; else
// wrapped at full size onto up to `max_lines` lines; else at the largest
// scale down to kMinTextScale that keeps it within them; else wrapped at
// kMinTextScale onto up to `smallest_lines` lines (at least `max_lines`),
// the last cut with "…". A word wider than the box alone is cut the same way.
WrappedText wrap_fit(const std::string& text, float room, int max_lines, int smallest_lines,
                     const std::function<float(std::string_view)>& measure);

struct FittedLine {
  std::string text;
  float scale = 1.0f;
};
// One line of text for a box `room` pixels wide, `measure` giving widths at
// full size: as it is when it fits, shrunk down to kMinTextScale when that
// is enough, else cut at a character boundary with "…" at kMinTextScale.
FittedLine fit_line(const std::string& text, float room,
                    const std::function<float(std::string_view)>& measure);

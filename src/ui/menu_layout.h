#pragma once
// Where the parts of a menu page and the notices go, as plain arithmetic on
// the window size and the text styles' line heights, so that the drawing and
// the pointer's hit tests can be checked without a GL context.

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
};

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

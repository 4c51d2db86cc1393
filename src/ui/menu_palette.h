#pragma once
// The colours of the two menu styles, the colour arithmetic they need, and
// the panel frame that menus and the sound test page share.

#include <cstdint>

#include "video/picture_layout.h"

class Overlay;

constexpr uint32_t kMenuGold = 0xFFF0C04A;

// The same colour with its alpha multiplied by `factor` (clamped to 0..1).
uint32_t scale_alpha(uint32_t argb, float factor);
// Each channel (alpha included) moved `t` of the way from `from` to `to`.
uint32_t blend_colour(uint32_t from, uint32_t to, float t);

struct MenuPalette {
  bool theatre = true;
  uint32_t dim;
  uint32_t breadcrumb;
  uint32_t title;  // also the "on" colour of switches and slider fills
  uint32_t subtitle;
  uint32_t rule;
  uint32_t header;
  uint32_t label;
  uint32_t label_selected;
  uint32_t label_disabled;
  uint32_t value;
  uint32_t value_selected;
  uint32_t off_track;
  uint32_t knob;
  uint32_t footer_rule;
  uint32_t help;
  uint32_t hint;
};

// `menu_style` 0 is Theatre, anything else Classic; Classic takes its title,
// rules and headers from `accent`.
MenuPalette menu_palette(int menu_style, uint32_t accent);

// The panel behind a page, at opacity `opacity` (1 in menus): shadow, fill
// and outline, and in Theatre an inner line and a star in each corner.
// `window_height` sets every size.
void draw_panel_frame(Overlay& overlay, RectF panel, float window_height, int menu_style, uint32_t accent,
                      float opacity = 1.0f);

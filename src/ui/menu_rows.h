#pragma once
// Drawing one row of a menu page: the selection band, the label and the
// kind's value (switch, choice name, slider, key binding or value text).

#include <cstdint>

#include "ui/menu_item.h"
#include "ui/menu_layout.h"
#include "ui/menu_palette.h"

class Overlay;

struct MenuRowPainter {
  Overlay& overlay;
  const MenuPalette& palette;
  const MenuFrame& frame;
  float window_height;
  MenuTextHeights text;
  float row_height;
  double time;  // seconds, for the selection's pulse
  uint32_t accent;
  bool capturing;        // the selected KeyBind row waits for input
  float info_scale = 1;  // shared by Info rows without value text

  void draw(const MenuItem& item, float top, bool selected) const;

 private:
  void draw_band(float top) const;
  void draw_toggle(const MenuItem& item, float top, bool selected, bool disabled, float label_end) const;
  void draw_slider(const MenuItem& item, float top, bool disabled) const;
  uint32_t value_colour(bool selected, bool disabled) const;
};

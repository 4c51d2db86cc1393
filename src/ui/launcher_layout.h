#pragma once
// Where everything on the launcher goes for a window size and the text
// metrics: title, tagline, the three cards with their picture areas, the
// button row and the hint. Pure arithmetic, so that clicks and drawing agree
// and can be checked without a context.

#include <array>

#include "ui/launcher.h"

struct LauncherMetrics {
  float line_height[4] = {};                             // text styles 0..3 at scale 1
  float title_width = 0;                                 // the title in style 3 at scale 1
  std::array<float, kLauncherButtons> label_width = {};  // button labels in style 1 at scale 1
  bool previews_running = false;
};

struct LauncherGeometry {
  float width = 0;
  float height = 0;
  float title_scale = 0;
  float title_top = 0;
  float title_width = 0;  // as drawn
  float tagline_top = 0;
  float cards_top_limit = 0;                    // y0: the bottom of the tagline line + a gap
  float picture_aspect = 1;                     // width / height of a picture area
  std::array<RectF, kLauncherCards> card = {};  // at focus level 0
  std::array<RectF, kLauncherButtons> button = {};
  float button_scale = 1;
  float hint_top = 0;
  float horizon = 0;        // the Theatre stage's floor line
  float curtain_width = 0;  // the Theatre stage's curtains
};

LauncherGeometry launcher_geometry(float width, float height, const LauncherMetrics& metrics);

// A card grown by its focus level around its centre.
RectF grown_card(RectF card, float focus_level);
// The picture area inside a card as drawn (inset at the top and sides).
RectF card_picture_area(RectF card, float window_height, float aspect);
// Top of the text block under the picture area.
float card_text_top(RectF card, float window_height, float aspect);

// Where a `pw` x `ph` picture lands in `area`: whole (bars beside it) or
// filling it (overflow cut equally left and right, a quarter above and three
// quarters below). `src` receives the part of the picture shown.
void place_cover(RectF area, float pw, float ph, bool fill, RectF* dst, RectF* src);
// The background scaled to cover the window, centred, overflow cut evenly.
void place_background(float width, float height, float pw, float ph, RectF* dst, RectF* src);

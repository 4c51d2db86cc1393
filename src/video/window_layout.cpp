/*
 * Computes window client sizes from the widescreen choice and the scale, finds the largest scale
 * that fits a work area, places windows within a work area, and decides when the cursor is shown.
 */
#include "video/window_layout.h"

#include <algorithm>

namespace {

constexpr int kBaseWidths[5] = {320, 360, 400, 448, 536};

}  // namespace

// Out-of-range choices clamp to the nearest table entry, so -1 gives 320 and 9 gives 536.
int base_picture_width(int widescreen) { return kBaseWidths[std::clamp(widescreen, 0, 4)]; }

platform::Size window_client_size(int widescreen, int window_scale, platform::Size capture) {
  if (capture.width > 0 && capture.height > 0) return capture;
  int scale = std::clamp(window_scale, 1, 8);
  return {base_picture_width(widescreen) * scale, kBasePictureHeight * scale};
}

int largest_fitting_scale(int widescreen, const platform::Rect& work, platform::Size frame) {
  int best = 1;
  // Scales are tried upward, and the first one that does not fit ends the search. Example:
  // widescreen 0 in a 1920x1040 area with a 16x39 frame accepts scale 4 (1296x935) but rejects
  // scale 5 (1616x1159).
  for (int scale = 2; scale <= 8; ++scale) {
    const platform::Size client = window_client_size(widescreen, scale);
    if (client.width + frame.width > work.width || client.height + frame.height > work.height) break;
    best = scale;
  }
  return best;
}

platform::Rect centre_in(const platform::Rect& work, platform::Size outer) {
  // Margins clamp at zero, so an oversized window starts at the area's edge on that axis instead
  // of at a negative offset.
  int margin_x = std::max(0, (work.width - outer.width) / 2);
  int margin_y = std::max(0, (work.height - outer.height) / 2);
  return {work.x + margin_x, work.y + margin_y, outer.width, outer.height};
}

platform::Rect fit_and_centre(const platform::Rect& work, platform::Size outer) {
  platform::Size fitted{std::min(outer.width, work.width), std::min(outer.height, work.height)};
  return centre_in(work, fitted);
}

bool cursor_should_show(bool fullscreen, bool in_launcher, bool mouse_active) {
  return !fullscreen || (in_launcher && mouse_active);
}

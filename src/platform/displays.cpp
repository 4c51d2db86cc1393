/*
 * Asks SDL for each display's name, full and usable bounds, refresh rate and primary flag, and
 * keeps the defaults wherever a query fails.
 */
#include "platform/displays.h"

#include <SDL2/SDL.h>

namespace platform {

std::vector<DisplayReport> enumerate_displays() {
  std::vector<DisplayReport> displays;
  // Without the video subsystem SDL cannot report displays, so the list stays empty.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return displays;
  int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    DisplayReport display;
    display.index = i;
    if (const char* name = SDL_GetDisplayName(i)) display.name = name;
    SDL_Rect rect;
    if (SDL_GetDisplayBounds(i, &rect) == 0) display.bounds = {rect.x, rect.y, rect.w, rect.h};
    // Usable starts as the full bounds and is replaced only by a non-empty usable area.
    display.usable = display.bounds;
    if (SDL_GetDisplayUsableBounds(i, &rect) == 0 && rect.w > 0 && rect.h > 0)
      display.usable = {rect.x, rect.y, rect.w, rect.h};
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(i, &mode) == 0 && mode.refresh_rate > 0)
      display.refresh_hz = mode.refresh_rate;
    // SDL has no primary flag; every backend it has here puts the primary
    // display first.
    display.primary = i == 0;
    displays.push_back(display);
  }
  return displays;
}

}  // namespace platform

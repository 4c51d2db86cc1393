// Ties the portable key constants to the window system's own values.
#include "platform/keys.h"

#include <SDL2/SDL.h>

static_assert(platform::kKeyReturn == SDLK_RETURN);
static_assert(platform::kKeyKeypadEnter == SDLK_KP_ENTER);
static_assert(platform::kKeyF4 == SDLK_F4);

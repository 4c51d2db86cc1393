#pragma once
// Window sizes and places: the client size from the settings, where a window
// goes on a display, and when the mouse cursor is shown. Pure arithmetic.

#include "platform/window.h"

constexpr const char* kWindowTitle = "Quillmoor Collection v1.3.1";

constexpr int kBasePictureHeight = 224;
// The smallest window the user can drag it to.
constexpr int kMinWindowWidth = 480;
constexpr int kMinWindowHeight = 300;

// Picture width for each `widescreen` choice (0..4; out-of-range values are
// clamped).
int base_picture_width(int widescreen);

// Client size of a new or rescaled window: the base picture times
// `window_scale` (1..8, clamped), or the fixed capture size when both of its
// sides are positive.
platform::Size window_client_size(int widescreen, int window_scale, platform::Size capture = {});

// The largest `window_scale` (1..8) whose window, `frame` (the decorations'
// extra width and height) included, fits inside `work`; 1 when none does.
int largest_fitting_scale(int widescreen, const platform::Rect& work, platform::Size frame);

// Where a window of `outer` size starts when centred in `work`: a window
// larger than the work area keeps its size and starts at the area's edge.
platform::Rect centre_in(const platform::Rect& work, platform::Size outer);

// A windowed window moved to another display: it shrinks to fit the work
// area, per axis, and is centred there.
platform::Rect fit_and_centre(const platform::Rect& work, platform::Size outer);

// Whether the cursor should be visible over the client area: always when
// windowed, in fullscreen only in the launcher once the mouse was used there.
bool cursor_should_show(bool fullscreen, bool in_launcher, bool mouse_active);

/*
 * Creates and runs the program's top-level window over the platform window and video system.
 * create lists the displays first, caps the requested scale to the chosen display's work area, and
 * re-centres once the window's frame extents are known. Entering fullscreen stores the windowed
 * client rectangle and maximised flag in saved_, and leaving restores them; moving displays while
 * fullscreen rewrites that saved placement instead. Most operations pick their entry in displays_
 * through current_display, and indexes into displays_ hold only until refresh_displays replaces
 * the list. set_fullscreen, move_to_display and remember_display write the fullscreen and monitor
 * settings back.
 */
#include "video/window_main.h"

#include <algorithm>

#include "video/window_layout.h"

namespace {

// Decoration thickness on each side of the window, as frame_extents reports it; all zero when
// nothing is filled in.
struct Frame {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The outer rectangle is the client rectangle grown by these extents, for example width = client
// width + left + right.
Frame frame_of(const platform::Window& window) {
  Frame frame;
  window.frame_extents(&frame.left, &frame.top, &frame.right, &frame.bottom);
  return frame;
}

}  // namespace

bool MainWindow::create(const Settings& settings, platform::Size capture, bool visible, std::string* error) {
  // The capture size is kept only when both sides are positive, otherwise it becomes zero;
  // elsewhere a zero width means no capture size.
  capture_ = capture.width > 0 && capture.height > 0 ? capture : platform::Size{};
  // The displays are listed before the window exists so that it opens in
  // its place and at a size that fits there.
  video_ = std::make_unique<platform::VideoSystem>();
  // When the video system is not ok, displays_ is left as it was.
  if (video_->ok()) refresh_displays();
  int chosen = find_display(displays_, settings.monitor);
  int scale = settings.window_scale;
  // The scale is capped by the chosen display, or by the first listed one when the monitor setting
  // matches none, or not at all with an empty list; centring below still needs a matched display.
  const int fit_display = chosen >= 0 ? chosen : (displays_.empty() ? -1 : 0);
  if (fit_display >= 0) {
    // The frame size passed is empty because no window exists yet, so this fit ignores
    // decorations, unlike max_window_scale.
    scale = std::min(scale, largest_fitting_scale(settings.widescreen, displays_[fit_display].work_area, {}));
  }
  platform::Size client = window_client_size(settings.widescreen, scale, capture_);

  platform::WindowConfig config;
  config.title = kWindowTitle;
  config.client_width = client.width;
  config.client_height = client.height;
  config.visible = visible;
  config.min_client_width = kMinWindowWidth;
  config.min_client_height = kMinWindowHeight;

  // Without any display, or with a capture size, the system places it.
  bool centre = chosen >= 0 && capture_.width == 0;
  // This first placement centres only the client size; once the frame is known it is corrected
  // below.
  if (centre) {
    platform::Rect place = centre_in(displays_[chosen].work_area, client);
    config.x = place.x;
    config.y = place.y;
  }
  // On failure the video system is dropped too, so a failed create leaves neither behind.
  if (!window_.create(config, error)) {
    video_.reset();
    return false;
  }
  // A new window starts windowed; a placement saved for an earlier window would otherwise be
  // restored when fullscreen is left.
  fullscreen_now_ = false;
  saved_ = {};
  // The frame is known only once the window exists: centre what the user
  // sees, frame included.
  Frame frame = frame_of(window_);
  // The OR of the four extents is non-zero when any side is. Example: client 640x480 with left =
  // right = bottom = 8 and top = 30 gives an outer size of 656x518, which is centred instead.
  if (centre && (frame.left | frame.top | frame.right | frame.bottom) != 0) {
    platform::Size outer{client.width + frame.left + frame.right, client.height + frame.top + frame.bottom};
    // place_outer subtracts the frame again, so the client size does not change.
    place_outer(centre_in(displays_[chosen].work_area, outer));
  }
  return true;
}

void MainWindow::destroy() {
  window_.destroy();
  video_.reset();
  fullscreen_now_ = false;
}

// The position is taken as the client origin, matching place_outer and the restore in
// set_fullscreen, which both pass it to set_position.
platform::Rect MainWindow::client_rect() const {
  platform::Rect rect;
  window_.position(&rect.x, &rect.y);
  platform::Size size = window_.client_size();
  rect.width = size.width;
  rect.height = size.height;
  return rect;
}

void MainWindow::place_outer(const platform::Rect& outer) {
  Frame frame = frame_of(window_);
  // max(1, …) keeps the client size positive when the frame is as large as the target rectangle.
  window_.set_client_size(std::max(1, outer.width - frame.left - frame.right),
                          std::max(1, outer.height - frame.top - frame.bottom));
  window_.set_position(outer.x + frame.left, outer.y + frame.top);
}

void MainWindow::set_fullscreen(bool on, Settings& settings) {
  // Nothing changes, settings included, when the state is already `on` or no window is open.
  if (on == fullscreen_now_ || !window_.is_open()) return;
  if (on) {
    saved_.maximized = window_.maximized();
    // The window is restored before it is measured, so the saved rectangle is the normal size;
    // leaving fullscreen maximises again.
    if (saved_.maximized) window_.restore();
    saved_.client = client_rect();
    saved_.valid = true;
    int display = current_display();
    // When no listed display matches, the window system's own display index is used.
    window_.enter_fullscreen(display >= 0 ? displays_[display].system_index : window_.display_index());
  } else {
    window_.leave_fullscreen();
    // Without a valid saved placement, the window keeps whatever size leaving fullscreen gives it.
    if (saved_.valid) {
      window_.set_client_size(saved_.client.width, saved_.client.height);
      window_.set_position(saved_.client.x, saved_.client.y);
      if (saved_.maximized) window_.maximize();
    }
  }
  fullscreen_now_ = on;
  settings.fullscreen = on;
}

void MainWindow::apply_window_scale(const Settings& settings) {
  // Fullscreen, a capture size or a closed window makes this a no-op, so a changed setting has no
  // effect then.
  if (fullscreen_now_ || capture_.width > 0 || !window_.is_open()) return;
  // The setting is capped, not changed: setting 6 on a display that fits 4 gives scale 4.
  const int scale = std::min(settings.window_scale, max_window_scale(settings));
  platform::Size client = window_client_size(settings.widescreen, scale);
  window_.set_client_size(client.width, client.height);
}

int MainWindow::max_window_scale(const Settings& settings) const {
  int display = current_display();
  if (display < 0) display = find_display(displays_, settings.monitor);
  // With no display found, 8 is returned without any fit check.
  if (display < 0 || display >= static_cast<int>(displays_.size())) return 8;
  platform::Size frame;
  // The frame is counted only for an open window; left 8 plus right 8 adds 16 to the width that
  // must fit.
  if (window_.is_open()) {
    const Frame extents = frame_of(window_);
    frame = {extents.left + extents.right, extents.top + extents.bottom};
  }
  return largest_fitting_scale(settings.widescreen, displays_[display].work_area, frame);
}

void MainWindow::move_to_display(int index, Settings& settings) {
  // Relisting first means `index` is checked against the fresh list.
  refresh_displays();
  if (index < 0 || index >= static_cast<int>(displays_.size()) || !window_.is_open()) return;
  const DisplayInfo& display = displays_[index];
  if (fullscreen_now_) {
    // In fullscreen the windowed placement lives only in saved_, so that is moved to the new
    // display instead of the window.
    window_.enter_fullscreen(display.system_index);
    // Leaving fullscreen later lands on the new display, at the old size
    // where it fits, and never maximised.
    platform::Size size{saved_.valid ? saved_.client.width : window_.client_size().width,
                        saved_.valid ? saved_.client.height : window_.client_size().height};
    // For example, a saved 1600x900 on a 1280x1024 work area is fitted to the area and centred
    // there.
    saved_.client = fit_and_centre(display.work_area, size);
    saved_.maximized = false;
    saved_.valid = true;
  } else {
    // Restoring first makes outer_rect the normal size, not the maximised one.
    if (window_.maximized()) window_.restore();
    platform::Rect outer = window_.outer_rect();
    place_outer(fit_and_centre(display.work_area, {outer.width, outer.height}));
  }
  // The monitor setting comes from where the window actually ended up, found through
  // current_display, not from `index`.
  remember_display(settings);
}

void MainWindow::remember_display(Settings& settings) {
  int display = current_display();
  // With no display found, the setting keeps its old value.
  if (display >= 0) settings.monitor = displays_[display].device_name;
}

int MainWindow::current_display() const {
  // Without a window, the first listed display stands in, or -1 when none are listed.
  if (!window_.is_open()) return displays_.empty() ? -1 : 0;
  if (fullscreen_now_) {
    // In fullscreen the window system knows its display for sure.
    int system_index = window_.display_index();
    for (size_t i = 0; i < displays_.size(); ++i)
      if (displays_[i].system_index == system_index) return static_cast<int>(i);
  }
  return nearest_display(displays_, window_.outer_rect());
}

double MainWindow::display_refresh(double override_hz) const {
  // A zero or negative override falls through to the display's own rate.
  if (override_hz > 0) return override_hz;
  int display = current_display();
  // 0 is passed when no display is found, leaving the fallback value to refresh_rate_from.
  return refresh_rate_from(display >= 0 ? displays_[display].refresh_hz : 0);
}

void MainWindow::update_cursor(bool show, bool hand) {
  window_.set_cursor_shape(hand ? platform::CursorShape::kHand : platform::CursorShape::kArrow);
  window_.set_cursor_visible(show);
  // Only visibility is recorded; the hand shape is not.
  cursor_shown_ = show;
}

// The whole list is replaced, so indexes held from before may now name a different display.
void MainWindow::refresh_displays() { displays_ = list_displays(); }

/*
 * Implements Window and VideoSystem on SDL2. Window::create starts the video subsystem, sets the
 * GL attributes, opens the window, makes an OpenGL 3.3 core context current and loads the GL
 * functions; if any step fails it undoes all of them through destroy. All SDL handles live in
 * Impl, and each accessor checks for a null window, so calls on a closed Window do nothing or
 * return zeros. poll_event drains SDL's queue through translate_event and skips events that have
 * no portable form. Window and VideoSystem each stop the video subsystem only when they themselves
 * started it.
 */
#include "platform/window.h"

#include <SDL2/SDL.h>

#include "platform/gl.h"

namespace platform {
namespace {

// KMOD_SHIFT, KMOD_CTRL, KMOD_ALT and KMOD_GUI each cover both the left and right keys, so right
// Ctrl alone still yields kModCtrl.
uint16_t portable_modifiers(uint16_t sdl_mod) {
  uint16_t bits = 0;
  if (sdl_mod & KMOD_SHIFT) bits |= kModShift;
  if (sdl_mod & KMOD_CTRL) bits |= kModCtrl;
  if (sdl_mod & KMOD_ALT) bits |= kModAlt;
  if (sdl_mod & KMOD_GUI) bits |= kModGui;
  return bits;
}

// On failure, SDL's error text is copied into *error when one is given, so the caller can report
// why no video driver started.
bool start_video(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  if (error != nullptr) *error = SDL_GetError();
  return false;
}

// Translates a window event; false for the ones nobody above needs.
bool translate_window_event(const SDL_WindowEvent& window, Event* event) {
  switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      event->type = EventType::kClose;
      return true;
    // SDL sends SIZE_CHANGED for every size change, including ones the program requests, and not
    // only for user resizes; data1 and data2 hold the new size.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      event->type = EventType::kResized;
      event->width = window.data1;
      event->height = window.data2;
      return true;
    case SDL_WINDOWEVENT_MOVED:
      event->type = EventType::kMoved;
      event->x = window.data1;
      event->y = window.data2;
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      event->type = EventType::kFocusGained;
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      event->type = EventType::kFocusLost;
      return true;
    case SDL_WINDOWEVENT_MINIMIZED:
      event->type = EventType::kMinimized;
      return true;
    case SDL_WINDOWEVENT_RESTORED:
      event->type = EventType::kRestored;
      return true;
    case SDL_WINDOWEVENT_MAXIMIZED:
      event->type = EventType::kMaximized;
      return true;
    case SDL_WINDOWEVENT_ENTER:
      event->type = EventType::kMouseEntered;
      return true;
    case SDL_WINDOWEVENT_LEAVE:
      event->type = EventType::kMouseLeft;
      return true;
    default:
      return false;
  }
}

// *event is reset first, so fields the type does not use are zero or empty; a false result makes
// poll_event move on to the next queued event.
bool translate_event(const SDL_Event& sdl, Event* event) {
  *event = Event{};
  switch (sdl.type) {
    case SDL_QUIT:
      event->type = EventType::kQuit;
      return true;
    case SDL_WINDOWEVENT:
      return translate_window_event(sdl.window, event);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      event->type = sdl.type == SDL_KEYDOWN ? EventType::kKeyDown : EventType::kKeyUp;
      // Both values pass through raw; virtual_key_from_event later turns them into key numbers.
      event->keycode = sdl.key.keysym.sym;
      event->scancode = sdl.key.keysym.scancode;
      event->modifiers = portable_modifiers(sdl.key.keysym.mod);
      event->repeat = sdl.key.repeat != 0;
      return true;
    case SDL_MOUSEMOTION:
      event->type = EventType::kMouseMove;
      event->x = sdl.motion.x;
      event->y = sdl.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      event->type = sdl.type == SDL_MOUSEBUTTONDOWN ? EventType::kMouseButtonDown : EventType::kMouseButtonUp;
      event->button = sdl.button.button;
      event->x = sdl.button.x;
      event->y = sdl.button.y;
      return true;
    case SDL_MOUSEWHEEL: {
      event->type = EventType::kMouseWheel;
      // With FLIPPED, the system reports inverted values; multiplying by -1 restores the physical
      // direction, so positive wheel_y still means away from the user.
      float sign = sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      // The precise values keep the fractions that smooth-scrolling devices send.
      event->wheel_x = sign * sdl.wheel.preciseX;
      event->wheel_y = sign * sdl.wheel.preciseY;
      // SDL2 wheel events carry no pointer position, so it is sampled here, at translation time
      // rather than at the moment the wheel turned.
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      event->x = x;
      event->y = y;
      return true;
    }
    case SDL_DISPLAYEVENT:
      event->type = EventType::kDisplaysChanged;
      return true;
    case SDL_DROPFILE:
      // The path belongs to the event; SDL leaves freeing it to us.
      if (sdl.drop.file == nullptr) return false;
      event->type = EventType::kFileDropped;
      // The path is copied into the std::string before SDL_free releases the buffer, so these two
      // lines must stay in this order.
      event->text = sdl.drop.file;
      SDL_free(sdl.drop.file);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      // Added and removed devices of both kinds collapse into one type; the device index is
      // dropped, so listeners must query the devices again.
      event->type = EventType::kDevicesChanged;
      return true;
    default:
      return false;
  }
}

}  // namespace

// A null handle means "not created". destroy frees each non-null handle and nulls it, so it can
// run any number of times. swap_mode caches the last result of set_swap_interval.
struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SDL_Cursor* arrow = nullptr;
  SDL_Cursor* hand = nullptr;
  bool video_started = false;
  bool cursor_visible = true;
  SwapMode swap_mode = SwapMode::kOff;
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

Window::~Window() { destroy(); }

bool Window::create(const WindowConfig& config, std::string* error) {
  // Re-creating first tears down any old window and releases the old video subsystem reference, so
  // start and quit calls stay balanced.
  destroy();
  // Borderless fullscreen stays up when another window takes the focus, as a
  // desktop-sized window would.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (!start_video(error)) return false;
  // This is set right after the start succeeds, so that destroy on a later failure quits the
  // subsystem that was started here.
  impl_->video_started = true;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  // With ALLOW_HIGHDPI, the drawable can be larger than the window size on scaled displays; this
  // is why client_size asks for the drawable size.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= config.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  int x = config.x == kPositionUndefined ? SDL_WINDOWPOS_UNDEFINED : config.x;
  int y = config.y == kPositionUndefined ? SDL_WINDOWPOS_UNDEFINED : config.y;
  // A zero or negative configured size becomes 1, so the window can still be created.
  int width = config.client_width > 0 ? config.client_width : 1;
  int height = config.client_height > 0 ? config.client_height : 1;
  impl_->window = SDL_CreateWindow(config.title.c_str(), x, y, width, height, flags);
  if (impl_->window == nullptr) {
    if (error != nullptr) *error = std::string("window: ") + SDL_GetError();
    destroy();
    return false;
  }
  if (config.min_client_width > 0 || config.min_client_height > 0)
    SDL_SetWindowMinimumSize(impl_->window, config.min_client_width, config.min_client_height);

  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (impl_->context == nullptr) {
    if (error != nullptr) *error = std::string("OpenGL 3.3 context: ") + SDL_GetError();
    destroy();
    return false;
  }
  // The context must be current before load_gl_functions, which fetches GL function pointers for
  // it.
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  std::string missing;
  if (!load_gl_functions(&missing)) {
    if (error != nullptr) *error = "OpenGL function missing: " + missing;
    destroy();
    return false;
  }
  impl_->arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  impl_->hand = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  // This reads SDL's global cursor state, which may have been changed before this window existed.
  impl_->cursor_visible = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
  // V-Sync is requested by default; if the driver refuses, swap_mode reports kOff.
  set_swap_interval(1);
  return true;
}

// The context is deleted before the window it was made on, and the subsystem is quit last.
void Window::destroy() {
  if (impl_->hand != nullptr) SDL_FreeCursor(impl_->hand);
  if (impl_->arrow != nullptr) SDL_FreeCursor(impl_->arrow);
  impl_->hand = impl_->arrow = nullptr;
  if (impl_->context != nullptr) SDL_GL_DeleteContext(impl_->context);
  impl_->context = nullptr;
  if (impl_->window != nullptr) SDL_DestroyWindow(impl_->window);
  impl_->window = nullptr;
  if (impl_->video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  impl_->video_started = false;
}

bool Window::is_open() const { return impl_->window != nullptr; }

void Window::set_title(const std::string& title) {
  if (impl_->window != nullptr) SDL_SetWindowTitle(impl_->window, title.c_str());
}

std::string Window::title() const {
  return impl_->window != nullptr ? SDL_GetWindowTitle(impl_->window) : std::string();
}

void Window::show() {
  if (impl_->window != nullptr) SDL_ShowWindow(impl_->window);
}

void Window::hide() {
  if (impl_->window != nullptr) SDL_HideWindow(impl_->window);
}

bool Window::visible() const {
  return impl_->window != nullptr && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_SHOWN) != 0;
}

bool Window::minimized() const {
  return impl_->window != nullptr && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool Window::maximized() const {
  return impl_->window != nullptr && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_MAXIMIZED) != 0;
}

void Window::restore() {
  if (impl_->window != nullptr) SDL_RestoreWindow(impl_->window);
}

void Window::maximize() {
  if (impl_->window != nullptr) SDL_MaximizeWindow(impl_->window);
}

void Window::raise() {
  if (impl_->window != nullptr) SDL_RaiseWindow(impl_->window);
}

Size Window::client_size() const {
  Size size;
  // Leaves a zero Size when the window is closed.
  if (impl_->window != nullptr) SDL_GL_GetDrawableSize(impl_->window, &size.width, &size.height);
  return size;
}

void Window::set_client_size(int width, int height) {
  if (impl_->window != nullptr)
    SDL_SetWindowSize(impl_->window, width > 0 ? width : 1, height > 0 ? height : 1);
}

void Window::set_min_client_size(int width, int height) {
  if (impl_->window != nullptr) SDL_SetWindowMinimumSize(impl_->window, width, height);
}

void Window::position(int* x, int* y) const {
  int px = 0, py = 0;
  if (impl_->window != nullptr) SDL_GetWindowPosition(impl_->window, &px, &py);
  if (x != nullptr) *x = px;
  if (y != nullptr) *y = py;
}

void Window::set_position(int x, int y) {
  if (impl_->window != nullptr) SDL_SetWindowPosition(impl_->window, x, y);
}

void Window::frame_extents(int* left, int* top, int* right, int* bottom) const {
  int t = 0, l = 0, b = 0, r = 0;
  // SDL fills top, left, bottom, right in that order, which differs from this method's parameters.
  // When the window system cannot tell, SDL returns nonzero and all four stay 0.
  if (impl_->window == nullptr || SDL_GetWindowBordersSize(impl_->window, &t, &l, &b, &r) != 0)
    t = l = b = r = 0;
  if (left != nullptr) *left = l;
  if (top != nullptr) *top = t;
  if (right != nullptr) *right = r;
  if (bottom != nullptr) *bottom = b;
}

Rect Window::outer_rect() const {
  if (impl_->window == nullptr) return {};
  int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
  SDL_GetWindowPosition(impl_->window, &x, &y);
  SDL_GetWindowSize(impl_->window, &width, &height);
  frame_extents(&left, &top, &right, &bottom);
  // Example: a client at (100,130) sized 800x600, with borders left 1, top 30, right 1 and bottom
  // 1, gives {99,100,802,631}.
  return {x - left, y - top, width + left + right, height + top + bottom};
}

bool Window::enter_fullscreen(int display_index) {
  if (impl_->window == nullptr) return false;
  SDL_Rect bounds;
  // An invalid display index returns false before the window is changed in any way.
  if (SDL_GetDisplayBounds(display_index, &bounds) != 0) return false;
  // SDL fills the display the window is on, so the window goes there first;
  // a window already in fullscreen has to leave it to change displays.
  if (fullscreen() && this->display_index() != display_index) SDL_SetWindowFullscreen(impl_->window, 0);
  SDL_SetWindowPosition(impl_->window, bounds.x, bounds.y);
  // FULLSCREEN_DESKTOP keeps the desktop resolution and makes a borderless window cover the
  // display, without a mode change.
  return SDL_SetWindowFullscreen(impl_->window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
}

void Window::leave_fullscreen() {
  if (impl_->window != nullptr && fullscreen()) SDL_SetWindowFullscreen(impl_->window, 0);
}

bool Window::fullscreen() const {
  // The FULLSCREEN bit is also part of FULLSCREEN_DESKTOP, so this is true for both kinds of
  // fullscreen.
  return impl_->window != nullptr && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

int Window::display_index() const {
  if (impl_->window == nullptr) return 0;
  int index = SDL_GetWindowDisplayIndex(impl_->window);
  // A negative SDL result (an error) is reported as display 0.
  return index >= 0 ? index : 0;
}

void Window::make_current() {
  if (impl_->window != nullptr) SDL_GL_MakeCurrent(impl_->window, impl_->context);
}

// Trace: -1 tries adaptive, then falls back to 1 when refused; any positive value, 2 included,
// tries 1; if that is refused, or for 0, the interval is set to 0 and the result is kOff. SDL
// applies the interval to the current context.
SwapMode Window::set_swap_interval(int interval) {
  if (impl_->window == nullptr) return impl_->swap_mode = SwapMode::kOff;
  if (interval < 0) {
    if (SDL_GL_SetSwapInterval(-1) == 0) return impl_->swap_mode = SwapMode::kAdaptive;
    interval = 1;
  }
  if (interval > 0 && SDL_GL_SetSwapInterval(1) == 0) return impl_->swap_mode = SwapMode::kVSync;
  SDL_GL_SetSwapInterval(0);
  return impl_->swap_mode = SwapMode::kOff;
}

SwapMode Window::swap_mode() const { return impl_->swap_mode; }

void Window::swap_buffers() {
  if (impl_->window != nullptr) SDL_GL_SwapWindow(impl_->window);
}

void Window::set_cursor_visible(bool visible) {
  // SDL_ShowCursor is global rather than per window, so this takes effect even with no window
  // open.
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  impl_->cursor_visible = visible;
}

bool Window::cursor_visible() const { return impl_->cursor_visible; }

void Window::set_cursor_shape(CursorShape shape) {
  // Any shape other than kHand selects the arrow. A cursor that failed to load leaves the current
  // cursor unchanged.
  SDL_Cursor* cursor = shape == CursorShape::kHand ? impl_->hand : impl_->arrow;
  if (cursor != nullptr) SDL_SetCursor(cursor);
}

bool Window::cursor_in_client() const {
  // SDL_GetMouseFocus names the window under the pointer, or returns null when there is none.
  return impl_->window != nullptr && SDL_GetMouseFocus() == impl_->window;
}

bool Window::poll_event(Event* event) {
  SDL_Event sdl;
  // Untranslatable events are consumed and dropped, so false comes back only once the queue is
  // empty.
  while (SDL_PollEvent(&sdl) != 0) {
    if (translate_event(sdl, event)) return true;
  }
  return false;
}

void* Window::native_handle() const { return impl_->window; }

// VideoSystem holds its own reference to the subsystem, independent of any Window.
VideoSystem::VideoSystem() { ok_ = start_video(&error_); }

VideoSystem::~VideoSystem() {
  // The subsystem is released only if the constructor's start succeeded.
  if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace platform

#pragma once
// The program's one top-level window with its OpenGL 3.3 core context, and
// the window-system events turned into small portable records. Nothing here
// exposes SDL: code above the platform layer sees only these types.
//
// The video subsystem must be started first (platform::VideoSystem, or
// implicitly by Window::create, which keeps it running until destroy).

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// Position value that lets the window system (or the display's centre) decide.
constexpr int kPositionUndefined = INT32_MIN;

struct WindowConfig {
  std::string title;
  int client_width = 960;
  int client_height = 672;
  // Top-left corner of the client area in desktop coordinates.
  int x = kPositionUndefined;
  int y = kPositionUndefined;
  bool visible = true;
  bool resizable = true;
  int min_client_width = 0;
  int min_client_height = 0;
};

enum class EventType {
  kQuit,         // the session or the process is asked to end
  kClose,        // the window's close button (or Alt+F4)
  kResized,      // new client size in width/height
  kMoved,        // the window was moved (x, y: client origin)
  kFocusGained,  // keyboard focus came to the window
  kFocusLost,    // keyboard focus left the window
  kMinimized,
  kRestored,  // shown again after minimised, or un-maximised
  kMaximized,
  kMouseEntered,
  kMouseLeft,
  kKeyDown,
  kKeyUp,
  kMouseMove,        // x, y in client pixels
  kMouseButtonDown,  // button, x, y
  kMouseButtonUp,
  kMouseWheel,       // wheel_y in notches, positive away from the user
  kDisplaysChanged,  // a display was connected, removed or changed
  kDevicesChanged,   // a game controller or joystick came or went
  kFileDropped,      // a file was dropped on the window: `text` is its path
};

// Modifier bits of key events.
enum : uint16_t {
  kModShift = 1,
  kModCtrl = 2,
  kModAlt = 4,
  kModGui = 8,
};

// Mouse buttons as numbered by the window system.
enum : int {
  kMouseLeft = 1,
  kMouseMiddle = 2,
  kMouseRight = 3,
};

struct Event {
  EventType type = EventType::kQuit;
  // Keys: the window system's keycode (layout-dependent symbol) and scancode
  // (physical position); the input layer maps them to its own key numbers.
  int32_t keycode = 0;
  int32_t scancode = 0;
  uint16_t modifiers = 0;
  bool repeat = false;  // key held down: auto-repeat, not a new press
  int button = 0;
  int x = 0;  // mouse position, or window position for kMoved
  int y = 0;
  int width = 0;  // kResized
  int height = 0;
  float wheel_x = 0;
  float wheel_y = 0;
  std::string text;  // kFileDropped
};

enum class CursorShape { kArrow, kHand };

// What the driver accepted for a wanted swap interval.
enum class SwapMode {
  kOff,       // no wait for the display: the caller paces itself
  kVSync,     // every buffer swap waits for a refresh
  kAdaptive,  // waits, but a late frame tears instead of waiting
};

class Window {
 public:
  Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window();

  // Creates the window and a GL 3.3 core context, makes it current and loads
  // the GL functions (platform/gl.h). False with a reason in *error when any
  // step fails; the object is then closed again.
  bool create(const WindowConfig& config, std::string* error = nullptr);
  void destroy();
  bool is_open() const;

  void set_title(const std::string& title);
  std::string title() const;
  void show();
  void hide();
  bool visible() const;
  bool minimized() const;
  bool maximized() const;
  // Leaves the maximised or minimised state.
  void restore();
  void maximize();
  void raise();

  // Client area in pixels (the GL drawable).
  Size client_size() const;
  void set_client_size(int width, int height);
  void set_min_client_size(int width, int height);
  // Top-left of the client area in desktop coordinates.
  void position(int* x, int* y) const;
  void set_position(int x, int y);
  // Extra size of the frame around the client area (title bar and borders);
  // all 0 where the window system does not say.
  void frame_extents(int* left, int* top, int* right, int* bottom) const;
  // The outer rectangle (frame included) in desktop coordinates.
  Rect outer_rect() const;

  // Borderless fullscreen over the given display (index into the window
  // system's display list); calling it again moves the window there.
  bool enter_fullscreen(int display_index);
  // Back to a framed window; the caller restores its placement afterwards.
  void leave_fullscreen();
  bool fullscreen() const;
  // Index of the display that holds most of the window (0 when unknown).
  int display_index() const;

  void make_current();
  // Sets the swap interval: 1 = V-Sync, 0 = off, -1 = adaptive (falls back to
  // V-Sync and then to off). Returns what is in force now; a refusal counts
  // as off.
  SwapMode set_swap_interval(int interval);
  SwapMode swap_mode() const;
  void swap_buffers();

  void set_cursor_visible(bool visible);
  bool cursor_visible() const;
  void set_cursor_shape(CursorShape shape);
  // Whether the mouse pointer is over the client area right now.
  bool cursor_in_client() const;

  // Next pending window-system event, without waiting; false when none.
  bool poll_event(Event* event);

  // The window system's own window (SDL_Window*), for the few callers in the
  // platform layer and the renderer that need it.
  void* native_handle() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Keeps the window system's video subsystem started for its lifetime (it is
// reference counted underneath). Needed before listing displays without a
// window. ok() is false when no video driver is available.
class VideoSystem {
 public:
  VideoSystem();
  VideoSystem(const VideoSystem&) = delete;
  VideoSystem& operator=(const VideoSystem&) = delete;
  ~VideoSystem();
  bool ok() const { return ok_; }
  // The reason when ok() is false.
  const std::string& error() const { return error_; }

 private:
  bool ok_ = false;
  std::string error_;
};

}  // namespace platform

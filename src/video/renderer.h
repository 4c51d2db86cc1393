#pragma once
// Draws game pictures into the window with the built-in filters. Every picture
// goes into a framebuffer object the size of the client area; the finished
// frame is blitted to the window at the end of the tick and can be read back
// for screenshots, capture and tests. Needs a current OpenGL 3.3 core context
// with its functions loaded (platform::Window::create does both).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "video/picture_layout.h"

class Session;
class SlangRunner;
struct GameProgram;

// A converted game picture as a session hands it over, with the presentation
// options that decide its filter and destination rectangle.
struct GamePicture {
  const uint32_t* pixels = nullptr;  // ARGB
  int width = 0;
  int height = 0;
  int stride = 0;  // distance between rows in pixels; 0 means `width`
  int filter = kFilterSharp;
  int aspect = kAspectSquare;
  bool integer_scale = false;
};

class Renderer {
 public:
  static constexpr int kSlotCount = 4;  // slot 0 the running game, 1..3 the launcher previews
  static constexpr int kMaxPictureSide = 4096;

  Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;
  ~Renderer();

  // Creates the frame target for an output of `width` x `height` pixels (GL
  // objects of an earlier init are released). False on any failure; whatever
  // was created is released again. A filter's program is compiled when it
  // is first drawn with (or by prepare_programs): compiling all five would
  // hold back the first picture, and a software GL compiles slowly.
  bool init(int width, int height);
  // Compiles the programs not compiled yet, so that the first game picture
  // does not wait for them. False when one fails (reported on standard
  // error, as any failed compile; a filter that failed draws nothing).
  bool prepare_programs();
  // Releases the GL objects and forgets the slots' pictures.
  void shutdown();
  bool ready() const;

  // Opens the frame: the target is cleared to opaque black. Without GL
  // objects (a failed re-creation) it retries at most once a second and
  // leaves the frame closed, so the tick draws and presents nothing.
  void begin_frame();
  bool frame_open() const { return frame_open_; }

  // Copies a picture into a game slot. Ignored for a slot outside 0..3, null
  // pixels or a side outside 1..4096. `stride` is in pixels (0 = `width`).
  void upload(int slot, const uint32_t* pixels, int width, int height, int stride = 0);
  // Draws a slot's picture into `rect` (output pixels) with one of the five
  // filters; `alpha` is the opacity (nothing at 0 or below), `dim` darkens.
  void draw_game(int slot, RectF rect, int filter, float alpha = 1.0f, float dim = 0.0f);
  // Uploads the picture into `slot` and draws it, fitted into `avail` by its
  // aspect and scaling options, with its filter.
  void draw_session(int slot, const GamePicture& picture, RectF avail, float alpha = 1.0f, float dim = 0.0f);
  // The same for a session's picture `phase` (0 the frame, 1..3 in-between
  // pictures), with the filter, aspect and scaling of the session's settings.
  void draw_session(int slot, Session& session, RectF avail, float alpha = 1.0f, float dim = 0.0f,
                    int phase = 0);

  // Draws what the overlays still hold and blits the frame to the window's
  // framebuffer; swapping buffers is left to the caller.
  void end_frame();

  // Copies the finished frame (top row first) into `pixels`, which must be the
  // output size. False when there is no frame target or the size differs.
  bool read_back(uint32_t* pixels, int width, int height);
  std::vector<uint32_t> read_back();

  // A new client size; 0 or unchanged sides are ignored.
  void resize(int width, int height);
  // Creates every GL object again and re-uploads the slots' pictures.
  bool recreate();

  int width() const { return width_; }
  int height() const { return height_; }
  // The text layout depends on min(width * 3 / 4, height); set when that
  // changes, cleared by whoever rebuilds the text.
  bool layout_dirty = true;
  bool vsync = true;

  // Called before a game picture is drawn and at the end of the frame, so
  // that overlays queued earlier stay underneath.
  void set_overlay_flush(std::function<void()> flush) { overlay_flush_ = std::move(flush); }

  // What the last upload of a slot kept (empty when none).
  const std::vector<uint32_t>& slot_pixels(int slot) const;

  // A slang preset in place of the built-in filter for slot 0 at full
  // opacity (never for previews or dimmed and fading pictures). An empty
  // path releases it. False with the reason when the preset cannot be used;
  // the previous one (or the built-in filter) stays then. Without GL objects
  // it fails with "no renderer device". A re-created renderer loads the
  // preset again by itself.
  bool set_slang_preset(const std::filesystem::path& path, const std::filesystem::path& root, std::string* error);
  const std::filesystem::path& slang_preset_path() const { return slang_path_; }
  bool slang_active() const;

 private:
  struct Gpu;
  struct Slot {
    std::vector<uint32_t> pixels;  // tightly packed copy of the last upload
    int width = 0;
    int height = 0;
    int texture_width = 0;  // size of the texture last created, 0 = none
    int texture_height = 0;
    unsigned texture = 0;
  };

  bool create_target();
  // Deletes every GL object; the slots keep their pictures.
  void release_gpu();
  void update_texture(Slot& slot);
  // The filter's program, compiled on first use; null when it cannot be.
  const GameProgram* program(int filter);
  void flush_overlays();

  std::unique_ptr<Gpu> gpu_;
  Slot slots_[kSlotCount];
  int width_ = 1;
  int height_ = 1;
  bool frame_open_ = false;
  int64_t retry_at_ms_ = 0;
  std::function<void()> overlay_flush_;
  std::unique_ptr<SlangRunner> slang_;
  std::filesystem::path slang_path_;
  std::filesystem::path slang_root_;
  uint64_t slang_frames_ = 0;
};

#pragma once
// Everything drawn over or instead of the game picture: one batched stream
// of coloured quads (solid, glyph, rounded rectangle, star), text in four
// styles from a glyph atlas, and premultiplied mipmapped pictures. Draws into
// the renderer's frame; the renderer asks for a flush before each game
// picture and at the end of the frame so that earlier overlays stay below.
//
// Per tick: begin_frame (instead of the renderer's own), drawing calls in
// painting order, then the renderer's end_frame. Colours are 0xAARRGGBB.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "video/overlay_gpu.h"
#include "video/picture_layout.h"
#include "video/pictures.h"
#include "video/text_atlas.h"

class Renderer;

class Overlay {
 public:
  explicit Overlay(Renderer& renderer);
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // Creates the GL objects (after the renderer's init). False on failure.
  bool init();
  // Compiles the programs that make later frames cheaper; called once the
  // first picture is shown (see OverlayGpu::prepare_programs).
  bool prepare_programs() { return gpu_.prepare_programs(); }
  // Releases GL objects, pictures and text.
  void shutdown();
  // After the renderer re-created its device: makes every GL object again and
  // re-uploads the pictures and the glyph atlas from their CPU copies.
  bool recreate();

  // Opens the faces (the display font from `program_folder` when its file is
  // there). False when no face could be opened: text is then not drawn.
  bool init_text(const std::filesystem::path& program_folder);
  bool text_available() const { return faces_.loaded(); }
  bool display_font_loaded() const { return faces_.has_display_font(); }
  // The launcher's menu style; the display font is only used with style 0.
  void set_menu_style(int menu_style);

  // Opens the renderer's frame and empties the overlay list; rebuilds the
  // text atlas when the layout changed.
  void begin_frame();

  // Appends a quad (nothing without an open frame).
  void quad(float x0, float y0, float x1, float y1, uint32_t top_colour, uint32_t bottom_colour, float u0,
            float v0, float u1, float v1, const float prm[4], int mode);
  void fill_rect(RectF rect, uint32_t colour) { fill_rect(rect, colour, colour); }
  void fill_rect(RectF rect, uint32_t top_colour, uint32_t bottom_colour);
  void round_rect(RectF rect, float radius, uint32_t colour);
  // A ring `stroke` pixels wide inside the rectangle's edge (nothing for stroke <= 0).
  void round_rect_outline(RectF rect, float radius, float stroke, uint32_t colour);
  // Five-pointed star, point up, optically centred on (cx, cy).
  void star(float cx, float cy, float radius, uint32_t colour);

  // `y` is the top of the first line; "\n" starts a new line, each aligned on
  // its own width (align 0 left, 1 centre, 2 right of `x`).
  void text(int style, float x, float y, std::string_view utf8, uint32_t colour, int align = kAlignLeft,
            float scale = 1.0f);
  // The widest line; 0 without text.
  float text_width(int style, std::string_view utf8, float scale = 1.0f);
  float line_height(int style, float scale = 1.0f);

  // A picture from ARGB pixels (sides 1..4096); returns its handle, 0 when refused.
  int add_picture(const uint32_t* argb, int width, int height);
  // Decodes a PNG or JPEG file and adds it; 0 when it cannot be read.
  int load_picture(const std::filesystem::path& path);
  // Frees a handle's slot for reuse.
  void remove_picture(int handle);
  bool picture_size(int handle, int* width, int* height) const;
  // `src` in picture pixels; an empty one means the whole picture.
  void draw_picture(int handle, RectF dst, RectF src = {}, float alpha = 1.0f);

  // Draws the queued quads now.
  void flush();
  // The finished frame as ARGB pixels, top row first (overlays flushed first).
  bool read_back(uint32_t* pixels, int width, int height);

  size_t queued_vertices() const { return vertices_.size(); }
  int draw_calls() const { return gpu_.draw_calls(); }
  // The current text records, rebuilt first when the layout changed.
  const TextData& text_data();

 private:
  struct PictureSlot {
    std::vector<PictureLevel> levels;  // empty: a free slot
    unsigned texture = 0;
  };

  // Builds the atlas again when the window's layout side or the menu style
  // changed since the last build, or the renderer marked it dirty.
  void ensure_text();
  void rounded_shape(RectF rect, float radius, float stroke, uint32_t colour);
  void shape_quad(RectF area, float cx, float cy, uint32_t colour, const float prm[4], int mode);

  Renderer& renderer_;
  OverlayGpu gpu_;
  std::vector<OverlayVertex> vertices_;
  TextFaces faces_;
  TextData text_;
  int menu_style_ = 0;
  std::vector<PictureSlot> pictures_;
  std::vector<PlacedGlyph> placed_;  // scratch for text layout
};

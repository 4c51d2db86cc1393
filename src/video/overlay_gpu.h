#pragma once
// The GL objects behind the overlay stream: its program, vertex and index
// buffers, the glyph atlas texture, the picture program and the pictures'
// textures. Draws into whatever framebuffer is bound (the renderer's frame).

#include <cstdint>
#include <vector>

#include "video/picture_layout.h"
#include "video/pictures.h"

// One corner of a quad as the vertex buffer holds it (40 bytes).
struct OverlayVertex {
  float pos[2];    // window pixels
  float uv[2];     // atlas coordinates, or pixel offset from a shape's centre
  uint8_t col[4];  // R, G, B, A
  float prm[4];    // shape parameters
  float mode;      // OverlayMode
};
static_assert(sizeof(OverlayVertex) == 40, "the vertex layout expects 40 bytes");

enum OverlayMode : int { kModeSolid = 0, kModeGlyph = 1, kModeRoundRect = 2, kModeStar = 3 };

constexpr int kOverlayBatchVertices = 65536;

class OverlayGpu {
 public:
  OverlayGpu() = default;
  OverlayGpu(const OverlayGpu&) = delete;
  OverlayGpu& operator=(const OverlayGpu&) = delete;
  ~OverlayGpu() { release(); }

  // Compiles the general overlay program and the picture program and
  // creates the buffers (GL functions must be loaded). False on failure,
  // with everything released again.
  bool create();
  // Compiles the solid and glyph programs. Until then every quad is drawn by
  // the general program in one call: a software GL compiles each program
  // again for the first draw with it, which would hold back the first
  // picture. False when one fails (quads then stay with the general one).
  bool prepare_programs();
  void release();
  bool ready() const { return programs_[kGeneralProgram].id != 0; }

  // Draws up to kOverlayBatchVertices vertices (whole quads), one call per
  // run of quads that share a program (solid, glyph, shape), in their order;
  // runs of opaque solid quads are drawn without blending.
  void draw_quads(const OverlayVertex* vertices, size_t count, int width, int height);
  // Replaces the atlas texture (an empty atlas just deletes it).
  void upload_atlas(const std::vector<uint8_t>& coverage, int width, int height);
  // A mipmapped texture from premultiplied levels; 0 on failure.
  unsigned create_picture_texture(const std::vector<PictureLevel>& levels);
  void delete_texture(unsigned texture);
  // Draws a picture texture with the premultiplied blend, then restores the
  // overlay's alpha blend.
  void draw_picture(unsigned texture, const GameConstants& constants);

  // Largest texture side the atlas may use (at most 16384).
  int max_texture_side() const;
  // Draw calls made so far (overlay batches and pictures).
  int draw_calls() const { return draw_calls_; }

 private:
  // Solid quads, glyphs, and the shapes (rounded rectangles and stars, which
  // alternate too often in a star field to be split).
  struct StreamProgram {
    unsigned id = 0;
    int screen_location = -1;
  };
  static constexpr int kStreamPrograms = 3;
  static constexpr int kGeneralProgram = 2;  // any mode; the shapes' program
  static int program_for_mode(float mode);
  void set_up_program(StreamProgram& program);
  // All four corners at full opacity.
  static bool opaque_quad(const OverlayVertex* corners);

  StreamProgram programs_[kStreamPrograms];
  unsigned picture_program_ = 0;
  int dst_location_ = -1, src_location_ = -1, scale_location_ = -1;
  int origin_location_ = -1, alpha_location_ = -1, off_location_ = -1;
  unsigned vertex_array_ = 0;
  unsigned empty_array_ = 0;  // for the picture quad, which needs no buffer
  unsigned vertex_buffer_ = 0;
  unsigned index_buffer_ = 0;
  unsigned atlas_texture_ = 0;
  int draw_calls_ = 0;
};

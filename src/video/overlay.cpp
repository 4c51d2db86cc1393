/*
 * Builds the overlay's quad batch on the CPU and hands it to OverlayGpu, and keeps picture slots
 * whose CPU mip levels outlive their GL textures. Each drawing call appends four vertices while
 * the renderer's frame is open. The batch is drawn when it fills, before a picture, on read-back,
 * and whenever the renderer calls the flush registered in the constructor. Shapes carry their
 * parameters and mode in every vertex, so one stream mixes fills, rounded rectangles and stars.
 */
#include "video/overlay.h"

#include <algorithm>
#include <cmath>

#include "video/renderer.h"

namespace {

// Splits 0xAARRGGBB into the vertex's R, G, B, A bytes: 0x80FF2000 gives {255, 32, 0, 128}.
void set_colour(OverlayVertex& v, uint32_t argb) {
  v.col[0] = uint8_t(argb >> 16);
  v.col[1] = uint8_t(argb >> 8);
  v.col[2] = uint8_t(argb);
  v.col[3] = uint8_t(argb >> 24);
}

constexpr float kNoParameters[4] = {0, 0, 0, 0};
constexpr float kStarInnerRatio = 0.382f;
// The star's visual centre sits below the middle of its points' circle.
constexpr float kStarOpticalOffset = 0.0955f;

}  // namespace

// The renderer calls this back before each game picture and at frame end; being held by reference,
// it must outlive the overlay.
Overlay::Overlay(Renderer& renderer) : renderer_(renderer) {
  renderer_.set_overlay_flush([this] { flush(); });
}

Overlay::~Overlay() {
  // Cleared first so the renderer keeps no callback into an overlay being destroyed.
  renderer_.set_overlay_flush({});
  shutdown();
}

bool Overlay::init() {
  vertices_.clear();
  // A full batch is reserved, and quad flushes before exceeding it, so push_back never reallocates
  // between flushes.
  vertices_.reserve(size_t(kOverlayBatchVertices));
  if (!gpu_.create()) return false;
  // Text measured before the GL objects existed has its atlas only on the CPU side.
  gpu_.upload_atlas(text_.atlas, text_.atlas_width, text_.atlas_height);
  return true;
}

void Overlay::shutdown() {
  vertices_.clear();
  for (PictureSlot& slot : pictures_) gpu_.delete_texture(slot.texture);
  pictures_.clear();
  gpu_.release();
  text_ = TextData{};
  faces_ = TextFaces{};
}

bool Overlay::recreate() {
  vertices_.clear();
  // Texture names are cleared before create() releases and remakes the GL objects; each used slot
  // then gets a new texture from its CPU levels, and free slots keep 0.
  for (PictureSlot& slot : pictures_) {
    gpu_.delete_texture(slot.texture);
    slot.texture = 0;
  }
  if (!gpu_.create()) return false;
  // Not on the way to a first picture: the cheaper programs come at once.
  gpu_.prepare_programs();
  for (PictureSlot& slot : pictures_) {
    if (!slot.levels.empty()) slot.texture = gpu_.create_picture_texture(slot.levels);
  }
  gpu_.upload_atlas(text_.atlas, text_.atlas_width, text_.atlas_height);
  return true;
}

void Overlay::begin_frame() {
  vertices_.clear();
  renderer_.begin_frame();
  if (renderer_.frame_open()) ensure_text();
}

void Overlay::quad(float x0, float y0, float x1, float y1, uint32_t top_colour, uint32_t bottom_colour,
                   float u0, float v0, float u1, float v1, const float prm[4], int mode) {
  if (!renderer_.frame_open()) return;
  // A full batch is drawn first, so no flush passes more than kOverlayBatchVertices vertices.
  if (vertices_.size() + 4 > size_t(kOverlayBatchVertices)) flush();
  OverlayVertex corner{};
  for (int i = 0; i < 4; ++i) corner.prm[i] = prm != nullptr ? prm[i] : 0.0f;
  corner.mode = float(mode);
  const float xs[2] = {x0, x1};
  const float us[2] = {u0, u1};
  // Corners go top-left, top-right, bottom-left, bottom-right, the order OverlayGpu's index buffer
  // expects; the top row takes top_colour and the bottom row bottom_colour, giving a vertical
  // gradient.
  for (int row = 0; row < 2; ++row) {
    set_colour(corner, row == 0 ? top_colour : bottom_colour);
    for (int column = 0; column < 2; ++column) {
      corner.pos[0] = xs[column];
      corner.pos[1] = row == 0 ? y0 : y1;
      corner.uv[0] = us[column];
      corner.uv[1] = row == 0 ? v0 : v1;
      vertices_.push_back(corner);
    }
  }
}

void Overlay::fill_rect(RectF rect, uint32_t top_colour, uint32_t bottom_colour) {
  if (rect.empty()) return;
  quad(rect.x, rect.y, rect.x + rect.w, rect.y + rect.h, top_colour, bottom_colour, 0, 0, 0, 0, kNoParameters,
       kModeSolid);
}

// A shape quad: `area` in pixels, uv the offset of each corner from (cx, cy).
void Overlay::shape_quad(RectF area, float cx, float cy, uint32_t colour, const float prm[4], int mode) {
  // Example: area (9, 9, 22, 12) around centre (20, 15) gives uv from (-11, -6) to (11, 6).
  quad(area.x, area.y, area.x + area.w, area.y + area.h, colour, colour, area.x - cx, area.y - cy,
       area.x + area.w - cx, area.y + area.h - cy, prm, mode);
}

void Overlay::round_rect(RectF rect, float radius, uint32_t colour) {
  rounded_shape(rect, radius, 0, colour);
}

void Overlay::round_rect_outline(RectF rect, float radius, float stroke, uint32_t colour) {
  if (stroke > 0) rounded_shape(rect, radius, stroke, colour);
}

// A stroke of 0 fills the shape; above 0 it keeps a ring that wide inside the edge.
void Overlay::rounded_shape(RectF rect, float radius, float stroke, uint32_t colour) {
  if (rect.empty()) return;
  const float hw = rect.w / 2;
  const float hh = rect.h / 2;
  // The radius is clamped to half the shorter side: a 100x20 rectangle with radius 15 uses 10; a
  // radius of 0 or less gives 0.
  const float r = radius > 0 ? std::min(radius, std::min(hw, hh)) : 0.0f;
  const float prm[4] = {hw, hh, r, stroke};
  // One pixel more on every side leaves room for the anti-aliased edge.
  shape_quad({rect.x - 1, rect.y - 1, rect.w + 2, rect.h + 2}, rect.x + hw, rect.y + hh, colour, prm,
             kModeRoundRect);
}

void Overlay::star(float cx, float cy, float radius, uint32_t colour) {
  // Written as !(radius > 0) so that a NaN radius is rejected as well.
  if (!(radius > 0)) return;
  const float centre_y = cy + kStarOpticalOffset * radius;
  // One pixel beyond the radius on every side, as for the rounded shapes.
  const float half = radius + 1;
  const float prm[4] = {radius, kStarInnerRatio, 0, 0};
  shape_quad({cx - half, centre_y - half, 2 * half, 2 * half}, cx, centre_y, colour, prm, kModeStar);
}

void Overlay::flush() {
  if (vertices_.empty()) return;
  // Without a ready renderer the batch is still cleared, so those quads are dropped.
  if (renderer_.ready())
    gpu_.draw_quads(vertices_.data(), vertices_.size(), renderer_.width(), renderer_.height());
  vertices_.clear();
}

bool Overlay::read_back(uint32_t* pixels, int width, int height) {
  // Queued quads are drawn first so that they are in the pixels read.
  flush();
  return renderer_.read_back(pixels, width, height);
}

int Overlay::add_picture(const uint32_t* argb, int width, int height) {
  std::vector<PictureLevel> levels = build_picture_levels(argb, width, height);
  if (levels.empty()) return 0;
  auto free_slot = std::find_if(pictures_.begin(), pictures_.end(),
                                [](const PictureSlot& slot) { return slot.levels.empty(); });
  // The first free slot is reused, else one is appended. Handles are position plus one, so 0 never
  // names a slot: slots [used, free] give handle 2.
  if (free_slot == pictures_.end()) free_slot = pictures_.insert(pictures_.end(), PictureSlot{});
  free_slot->levels = std::move(levels);
  free_slot->texture = gpu_.create_picture_texture(free_slot->levels);
  return int(free_slot - pictures_.begin()) + 1;
}

int Overlay::load_picture(const std::filesystem::path& path) {
  DecodedPicture picture;
  if (!load_picture_file(path, &picture)) return 0;
  return add_picture(picture.argb.data(), picture.width, picture.height);
}

void Overlay::remove_picture(int handle) {
  if (handle < 1 || size_t(handle) > pictures_.size()) return;
  PictureSlot& slot = pictures_[size_t(handle) - 1];
  gpu_.delete_texture(slot.texture);
  // The emptied slot stays in the vector so every other handle keeps its position.
  slot = PictureSlot{};
}

bool Overlay::picture_size(int handle, int* width, int* height) const {
  if (handle < 1 || size_t(handle) > pictures_.size()) return false;
  const PictureSlot& slot = pictures_[size_t(handle) - 1];
  if (slot.levels.empty()) return false;
  if (width != nullptr) *width = slot.levels.front().width;
  if (height != nullptr) *height = slot.levels.front().height;
  return true;
}

void Overlay::draw_picture(int handle, RectF dst, RectF src, float alpha) {
  int width = 0;
  int height = 0;
  if (!renderer_.frame_open() || !picture_size(handle, &width, &height) || dst.empty() || !(alpha > 0))
    return;
  const PictureSlot& slot = pictures_[size_t(handle) - 1];
  if (src.empty()) src = {0, 0, float(width), float(height)};
  // Queued quads are drawn before the picture so that they stay below it.
  flush();
  GameConstants constants =
      game_constants(dst, width, height, renderer_.width(), renderer_.height(), alpha, 0);
  // Scale and offset replace game_constants' values to map `src`: a 200-pixel-wide dst showing a
  // 100-pixel-wide src gives scale 2.
  constants.scale[0] = dst.w / src.w;
  constants.scale[1] = dst.h / src.h;
  constants.off[0] = src.x;
  constants.off[1] = src.y;
  gpu_.draw_picture(slot.texture, constants);
}

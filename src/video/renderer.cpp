/*
 * Keeps up to four game pictures as CPU copies in slots and mirrors each into a GL texture. It
 * draws them through a per-filter program, or through a slang preset for slot 0, into an offscreen
 * target the size of the output; end_frame blits that target to the window and read_back copies it
 * out top row first. A frame runs begin_frame, then uploads and draws, then end_frame, and draws
 * outside an open frame are dropped. All GL objects hang off gpu_, so release_gpu can drop them
 * while the slots keep their pixels. recreate, or a retry from begin_frame at most once a second,
 * rebuilds the objects and uploads those pixels again.
 */
#include "video/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/gl.h"
#include "video/renderer_programs.h"
#include "video/slang_runner.h"

namespace {

// Milliseconds on the steady clock, which does not jump with wall-clock changes, so the retry
// deadline set by recreate keeps its one-second spacing.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Truncating division: for 1280x720, 1280 * 3 / 4 = 960 against 720 gives 720, so widening the
// output further leaves the side and the layout flag unchanged.
int layout_side(int width, int height) { return std::min(width * 3 / 4, height); }

// ARGB words in memory are read by GL as BGRA with the first component in the
// lowest byte, which the reversed packed type expresses on any byte order.
constexpr GLenum kPixelFormat = GL_BGRA;
constexpr GLenum kPixelType = GL_UNSIGNED_INT_8_8_8_8_REV;

}  // namespace

// Everything that exists only while GL objects do; a null gpu_ is what ready() reports and what
// every drawing path checks first.
struct Renderer::Gpu {
  GamePrograms programs;
  // A failed compile is reported once, not on every frame.
  bool program_failed[kFilterCount] = {};
  GLuint vertex_array = 0;  // core profile draws need one even without attributes
  // Colour target that every draw lands in, sized width_ x height_; create_target reallocates it
  // on resize.
  GLuint frame_texture = 0;
  GLuint frame_buffer = 0;
};

Renderer::Renderer() = default;

Renderer::~Renderer() { shutdown(); }

bool Renderer::ready() const { return gpu_ != nullptr; }

// An out-of-range slot gets a shared empty vector, so callers can take a reference without
// checking the index first.
const std::vector<uint32_t>& Renderer::slot_pixels(int slot) const {
  static const std::vector<uint32_t> kNone;
  return slot >= 0 && slot < kSlotCount ? slots_[slot].pixels : kNone;
}

bool Renderer::init(int width, int height) {
  // Releasing first makes init usable as a re-creation: old objects go before new ones are made.
  // Sides are clamped to at least 1 so the target texture never gets a zero side.
  release_gpu();
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  frame_open_ = false;
  // Without loaded functions no object can be made; gpu_ stays null, so ready() is false and
  // begin_frame keeps retrying.
  if (!platform::gl_functions_loaded()) return false;
  gpu_ = std::make_unique<Gpu>();
  glGenVertexArrays(1, &gpu_->vertex_array);
  if (!create_target()) {
    release_gpu();
    return false;
  }
  // The preset follows the renderer onto its new GL objects.
  if (!slang_path_.empty()) {
    std::string error;
    slang_ = std::make_unique<SlangRunner>();
    // A preset that fails to load here is dropped without a report, but its path stays, so the
    // next init tries it again while the built-in filters draw slot 0.
    if (!slang_->create(slang_path_, slang_root_, &error)) slang_.reset();
  }
  return true;
}

// Compiles lazily: a program with id 0 is built on first request, and a failure is remembered in
// program_failed so a broken filter is neither recompiled nor reported again every frame. Both
// live in Gpu, so a re-creation tries failed filters afresh.
const GameProgram* Renderer::program(int filter) {
  if (gpu_ == nullptr || filter < 0 || filter >= kFilterCount) return nullptr;
  GameProgram& program = gpu_->programs[size_t(filter)];
  if (program.id == 0 && !gpu_->program_failed[filter]) {
    gpu_->program_failed[filter] = !build_game_program(filter, program);
  }
  return program.id != 0 ? &program : nullptr;
}

bool Renderer::prepare_programs() {
  bool ok = gpu_ != nullptr;
  // A failed filter does not stop the loop, so every filter that can compile is compiled even when
  // the result is false.
  for (int filter = 0; filter < kFilterCount && gpu_ != nullptr; ++filter) {
    if (program(filter) == nullptr) ok = false;
  }
  return ok;
}

bool Renderer::set_slang_preset(const std::filesystem::path& path, const std::filesystem::path& root,
                                std::string* error) {
  if (path.empty()) {
    // release is called only while GL objects exist; otherwise the runner is just dropped.
    if (slang_ && gpu_ != nullptr) slang_->release();
    slang_.reset();
    slang_path_.clear();
    slang_root_.clear();
    return true;
  }
  if (gpu_ == nullptr) {
    *error = "no renderer device";
    return false;
  }
  // Overlays queued so far are drawn with the current state before the new runner is created.
  flush_overlays();
  auto runner = std::make_unique<SlangRunner>();
  // The new runner is built before the old one is released, so a preset that fails leaves the
  // previous one in place.
  if (!runner->create(path, root, error)) return false;
  if (slang_) slang_->release();
  slang_ = std::move(runner);
  slang_path_ = path;
  slang_root_ = root;
  // The counter restarts for the new preset; draw_game passes it and advances it once per preset
  // frame.
  slang_frames_ = 0;
  return true;
}

bool Renderer::slang_active() const { return slang_ != nullptr && slang_->active(); }

// Existing texture and framebuffer names are reused and only the storage is reallocated, so resize
// can call this repeatedly. Nearest filtering and a single level suit a target that the blit
// copies at the same size.
bool Renderer::create_target() {
  if (gpu_->frame_texture == 0) glGenTextures(1, &gpu_->frame_texture);
  if (gpu_->frame_buffer == 0) glGenFramebuffers(1, &gpu_->frame_buffer);
  glBindTexture(GL_TEXTURE_2D, gpu_->frame_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Storage only, with no data; the format and type pair is the same one the slot uploads and
  // read_back use.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, kPixelFormat, kPixelType, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, gpu_->frame_buffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu_->frame_texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Until the first frame the target shows black rather than undefined memory.
  if (complete) {
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // An incomplete target has both names deleted and zeroed, so the next call generates fresh ones
  // instead of rebinding the broken ones.
  if (!complete) {
    glDeleteFramebuffers(1, &gpu_->frame_buffer);
    glDeleteTextures(1, &gpu_->frame_texture);
    gpu_->frame_buffer = 0;
    gpu_->frame_texture = 0;
  }
  return complete;
}

void Renderer::release_gpu() {
  frame_open_ = false;
  // GL deletes are skipped when the functions are not loaded, but the runner and gpu_ are still
  // dropped, so no stale GL names outlive this call.
  if (slang_ && gpu_ != nullptr && platform::gl_functions_loaded()) slang_->release();
  slang_.reset();
  if (gpu_ != nullptr && platform::gl_functions_loaded()) {
    for (Slot& slot : slots_) {
      if (slot.texture != 0) glDeleteTextures(1, &slot.texture);
    }
    release_game_programs(gpu_->programs);
    glDeleteVertexArrays(1, &gpu_->vertex_array);
    glDeleteFramebuffers(1, &gpu_->frame_buffer);
    glDeleteTextures(1, &gpu_->frame_texture);
  }
  gpu_.reset();
  // The pictures stay: a re-creation uploads them again.
  for (Slot& slot : slots_) {
    slot.texture = 0;
    slot.texture_width = 0;
    slot.texture_height = 0;
  }
}

// Unlike release_gpu, this also forgets the preset and every slot's pixels, so a later init
// restores neither.
void Renderer::shutdown() {
  release_gpu();
  slang_path_.clear();
  slang_root_.clear();
  for (Slot& slot : slots_) slot = Slot{};
}

bool Renderer::recreate() {
  // A failed init pushes the next automatic attempt one second out; begin_frame waits for
  // retry_at_ms_.
  if (!init(width_, height_)) {
    retry_at_ms_ = now_ms() + 1000;
    return false;
  }
  for (Slot& slot : slots_) {
    // Only slots holding a picture get a texture; empty ones stay at 0, and draw_game skips them.
    if (!slot.pixels.empty()) update_texture(slot);
  }
  return true;
}

void Renderer::begin_frame() {
  // Cleared first, so a frame that cannot open makes draw_game return at its first check.
  frame_open_ = false;
  if (gpu_ == nullptr) {
    // A retry happens only with GL loaded and after the deadline; on failure recreate sets the
    // next deadline itself.
    if (!platform::gl_functions_loaded() || now_ms() < retry_at_ms_ || !recreate()) return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, gpu_->frame_buffer);
  glViewport(0, 0, width_, height_);
  // State that other passes may have changed is reset at each frame start, so game draws begin
  // from known settings.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_BLEND);
  // Colour blends by source alpha, while alpha becomes srcA + dstA * (1 - srcA); the target is
  // cleared to alpha 1, so it stays 1: 0.5 + 1 * 0.5 = 1.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  frame_open_ = true;
}

// Rows are copied into a tightly packed vector without the stride padding: width 320 with stride
// 384 copies 320 words from row starts 384 words apart. Rejected input leaves the slot's previous
// picture untouched.
void Renderer::upload(int slot, const uint32_t* pixels, int width, int height, int stride) {
  if (slot < 0 || slot >= kSlotCount || pixels == nullptr) return;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return;
  if (stride == 0) stride = width;
  if (stride < width) return;
  Slot& s = slots_[slot];
  s.width = width;
  s.height = height;
  s.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(&s.pixels[size_t(y) * size_t(width)], pixels + size_t(y) * size_t(stride),
                size_t(width) * sizeof(uint32_t));
  }
  // Without GL objects the copy waits for recreate to upload it.
  if (gpu_ != nullptr) update_texture(s);
}

void Renderer::update_texture(Slot& slot) {
  // The vector holds tightly packed 4-byte words, so alignment 4 and row length 0 (meaning the
  // upload width) describe it exactly.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // A texture of the same size gets a sub-upload into its existing storage; a missing texture or
  // any size change reallocates and records the new size.
  if (slot.texture != 0 && slot.texture_width == slot.width && slot.texture_height == slot.height) {
    glBindTexture(GL_TEXTURE_2D, slot.texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, slot.width, slot.height, kPixelFormat, kPixelType,
                    slot.pixels.data());
  } else {
    if (slot.texture == 0) glGenTextures(1, &slot.texture);
    glBindTexture(GL_TEXTURE_2D, slot.texture);
    // Linear filtering serves the sharp and smooth filters; the exact texel
    // reads of the others ignore it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear samples at the picture's borders from blending in texels of the
    // opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // No mipmaps are built; with max level 0 the texture is complete without them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, slot.width, slot.height, 0, kPixelFormat, kPixelType,
                 slot.pixels.data());
    slot.texture_width = slot.width;
    slot.texture_height = slot.height;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::flush_overlays() {
  if (overlay_flush_) overlay_flush_();
}

void Renderer::draw_game(int slot, RectF rect, int filter, float alpha, float dim) {
  if (!frame_open_ || gpu_ == nullptr || slot < 0 || slot >= kSlotCount || rect.empty()) return;
  const Slot& s = slots_[slot];
  // !(alpha > 0) also rejects NaN, which alpha <= 0 would let through.
  if (s.texture == 0 || filter < 0 || filter >= kFilterCount || !(alpha > 0)) return;
  flush_overlays();
  // The preset replaces the built-in filter only for slot 0 at full opacity with no dimming; every
  // other case takes the built-in path below.
  if (slot == 0 && alpha >= 1.0f && dim <= 0.0f && slang_active()) {
    // The edges are rounded rather than the size, so adjoining rectangles meet without gaps: x
    // 10.4 and w 20.4 give x 10 and right lround(30.8) = 31, so w is 21.
    const int x = int(std::lround(rect.x));
    const int y = int(std::lround(rect.y));
    const int w = int(std::lround(rect.x + rect.w)) - x;
    const int h = int(std::lround(rect.y + rect.h)) - y;
    slang_->frame(s.texture, s.texture_width, s.texture_height, gpu_->frame_buffer, gpu_->frame_texture, width_,
                  height_, x, y, w, h, slang_frames_++);
    // After the runner, the viewport, blending and active unit are set back so that later draws in
    // this frame see the state begin_frame set.
    glViewport(0, 0, width_, height_);
    glEnable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    return;
  }
  const GameProgram* game_program = program(filter);
  if (game_program == nullptr) return;
  const GameConstants constants =
      game_constants(rect, s.texture_width, s.texture_height, width_, height_, alpha, dim);
  glBindFramebuffer(GL_FRAMEBUFFER, gpu_->frame_buffer);
  glViewport(0, 0, width_, height_);
  glBindVertexArray(gpu_->vertex_array);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  use_game_program(*game_program, constants);
  // At full opacity blending gives the source unchanged; the software GL
  // draws about a millisecond faster per frame without it.
  if (constants.alpha >= 1.0f) glDisable(GL_BLEND);
  // Four vertices with no attributes: the vertex stage derives the corners from gl_VertexID, and
  // the strip covers g_dst.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // Blending is switched back on for the overlays and pictures drawn after this one.
  glEnable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

void Renderer::draw_session(int slot, const GamePicture& picture, RectF avail, float alpha, float dim) {
  // Uploading first lets the size check below detect a refused picture: null pixels, or sides the
  // slot did not take.
  upload(slot, picture.pixels, picture.width, picture.height, picture.stride);
  if (slot < 0 || slot >= kSlotCount) return;
  const Slot& s = slots_[slot];
  // A picture the slot refused is not drawn; the slot's older one would be stale.
  if (picture.pixels == nullptr || s.width != picture.width || s.height != picture.height) return;
  // The destination is fitted inside avail from the stored size, the aspect option and the
  // integer-scale option.
  const RectF rect = fit_picture(s.width, s.height, avail, picture.aspect, picture.integer_scale);
  draw_game(slot, rect, picture.filter, alpha, dim);
}

void Renderer::end_frame() {
  // Runs even when the frame never opened, as long as a target exists.
  if (gpu_ == nullptr) return;
  flush_overlays();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->frame_buffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The target is bound again for both read and draw, so a read_back or later drawing after the
  // blit finds it in place.
  glBindFramebuffer(GL_FRAMEBUFFER, gpu_->frame_buffer);
}

bool Renderer::read_back(uint32_t* pixels, int width, int height) {
  // Only an exact size match is accepted, because glReadPixels writes width_ x height_ words into
  // the caller's buffer.
  if (gpu_ == nullptr || pixels == nullptr || width != width_ || height != height_) return false;
  flush_overlays();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->frame_buffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width_, height_, kPixelFormat, kPixelType, pixels);
  // GL counts rows from the bottom; pictures start at the top.
  const size_t row = size_t(width_);
  std::vector<uint32_t> swap(row);
  // Rows are swapped in pairs from the outside in: with 5 rows, 0 swaps with 4 and 1 with 3, and
  // the middle row 2 stays.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    uint32_t* a = pixels + size_t(top) * row;
    uint32_t* b = pixels + size_t(bottom) * row;
    std::memcpy(swap.data(), a, row * sizeof(uint32_t));
    std::memcpy(a, b, row * sizeof(uint32_t));
    std::memcpy(b, swap.data(), row * sizeof(uint32_t));
  }
  return true;
}

std::vector<uint32_t> Renderer::read_back() {
  // An empty result means there was no target, so callers can simply test for emptiness.
  std::vector<uint32_t> pixels(size_t(width_) * size_t(height_));
  if (!read_back(pixels.data(), width_, height_)) pixels.clear();
  return pixels;
}

void Renderer::resize(int width, int height) {
  // Unchanged sides are ignored, so repeated size events do not rebuild the target.
  if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
  if (layout_side(width, height) != layout_side(width_, height_)) layout_dirty = true;
  // Overlays still queued are drawn before the target's storage is replaced.
  if (gpu_ != nullptr) flush_overlays();
  // The size is stored even without GL objects, so the next recreate builds the target at the new
  // size.
  width_ = width;
  height_ = height;
  if (gpu_ == nullptr) return;
  if (!create_target()) {
    // Keep the slots' pictures so that a later re-creation restores them.
    recreate();
  }
}

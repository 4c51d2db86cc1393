/*
 * Runs a slang preset on OpenGL through one of two engines, chosen at create. When the librashader
 * binding is usable, the library builds a filter chain from the preset path. Otherwise
 * load_slang_preset parses the preset and a SlangChain is built from it. create releases the old
 * chain only after the new one is built, so at most one of external_->chain and chain_ is set, and
 * a failed create keeps the previous chain. frame hands each frame to whichever chain exists.
 */
#include "video/slang_runner.h"

#include <SDL.h>

#include <algorithm>

#include "platform/gl.h"
#include "video/librashader_binding.h"
#include "video/slang_preset.h"

namespace {

// Passed to the library as frames_per_second on every frame.
constexpr float kFramesPerSecond = 59.9227f;

const void* gl_address(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace

// Holds the library binding and the chain handle apart from SlangRunner's own members.
struct SlangRunner::External {
  const LibrashaderBinding* binding = nullptr;
  libra_gl_filter_chain_t chain = nullptr;
};

// The default constructor uses the process-wide binding.
SlangRunner::SlangRunner() : SlangRunner(&librashader_binding()) {}

SlangRunner::SlangRunner(const LibrashaderBinding* binding) : external_(std::make_unique<External>()) {
  external_->binding = binding;
}

SlangRunner::~SlangRunner() { release(); }

// Reports on the process-wide binding, not on any runner's own binding.
const char* SlangRunner::engine_name() { return librashader_binding().usable ? "librashader" : "built-in"; }

bool SlangRunner::uses_library() const { return external_->binding != nullptr && external_->binding->usable; }

bool SlangRunner::active() const {
  // The library chain counts as soon as it exists. The built-in one must also report ready().
  return external_->chain != nullptr || (chain_ != nullptr && chain_->ready());
}

void SlangRunner::release() {
  if (chain_) chain_->release();
  chain_.reset();
  if (external_->chain != nullptr) {
    external_->binding->libra_gl_filter_chain_free(&external_->chain);
    external_->chain = nullptr;
  }
}

bool SlangRunner::create(const std::filesystem::path& path, const std::filesystem::path& root,
                         std::string* error) {
  // An empty path removes any chain and succeeds, which turns the shader off.
  if (path.empty()) {
    release();
    return true;
  }
  if (uses_library()) {
    const LibrashaderBinding& lib = *external_->binding;
    libra_shader_preset_t preset = nullptr;
    // The library reads the preset itself, so `root` is not applied on this route.
    libra_error_t failure = lib.libra_preset_create(path.string().c_str(), &preset);
    if (failure != nullptr) {
      *error = librashader_error_text(lib, failure);
      return false;
    }
    filter_chain_gl_opt_t options{};
    options.version = 5;
    options.glsl_version = 330;
    libra_gl_filter_chain_t chain = nullptr;
    failure = lib.libra_gl_filter_chain_create(&preset, &gl_address, &options, &chain);
    // The preset handle is freed whether or not the chain was created.
    if (preset != nullptr) lib.libra_preset_free(&preset);
    if (failure != nullptr || chain == nullptr) {
      *error = librashader_error_text(lib, failure);
      return false;
    }
    release();
    external_->chain = chain;
    return true;
  }
  SlangPreset preset;
  if (!load_slang_preset(path, root, &preset, error)) return false;
  auto chain = std::make_unique<SlangChain>();
  // If building fails, the previous chain stays in use.
  if (!chain->create(preset, error)) return false;
  release();
  chain_ = std::move(chain);
  return true;
}

void SlangRunner::frame(unsigned source, int width, int height, unsigned target_framebuffer,
                        unsigned target_texture, int target_width, int target_height, int x, int y, int w,
                        int h, uint64_t frame_count) {
  if (external_->chain != nullptr) {
    // A missing source texture or empty size skips the frame.
    if (source == 0 || width <= 0 || height <= 0) return;
    const libra_image_gl_t input{source, GL_RGBA8, uint32_t(width), uint32_t(height)};
    const libra_image_gl_t output{target_texture, GL_RGBA8, uint32_t(std::max(target_width, 1)),
                                  uint32_t(std::max(target_height, 1))};
    // GL counts rows from the bottom of the target.
    const libra_viewport_t viewport{float(x), float(target_height - y - std::max(h, 1)),
                                    uint32_t(std::max(w, 1)), uint32_t(std::max(h, 1))};
    frame_gl_opt_t options{};
    options.version = 5;
    options.clear_history = false;
    options.frame_direction = 1;
    options.rotation = 0;
    options.total_subframes = 1;
    options.current_subframe = 1;
    options.frames_per_second = kFramesPerSecond;
    // A failing frame is skipped; the next one tries again.
    libra_error_t failure = external_->binding->libra_gl_filter_chain_frame(
        &external_->chain, size_t(frame_count), input, output, &viewport, nullptr, &options);
    // The error text is built and discarded, so the frame is simply skipped.
    if (failure != nullptr) librashader_error_text(*external_->binding, failure);
    // Rebinding afterwards means later drawing goes to the target framebuffer, whatever the
    // library left bound.
    glBindFramebuffer(GL_FRAMEBUFFER, target_framebuffer);
    return;
  }
  if (chain_)
    chain_->frame(source, width, height, target_framebuffer, target_height, x, y, w, h, frame_count);
}

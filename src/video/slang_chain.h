#pragma once
// Runs a slang preset on the OpenGL renderer without any outside library:
// every pass is compiled (glslang, SPIRV-Cross) into a GL program, drawn into
// a framebuffer of the size and format the preset asks for, with the original
// picture's history, each pass's previous output (feedback), aliases and the
// preset's pictures (LUTs) bound by the names the shaders use. Needs a current
// OpenGL 3.3 core context.
//
// Pictures are kept with their top row first in texture memory (v = 0 is the
// top, as the shaders expect); only the final copy into the window's target
// turns the picture the other way up.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "video/slang_preset.h"

class SlangChain {
 public:
  SlangChain();
  SlangChain(const SlangChain&) = delete;
  SlangChain& operator=(const SlangChain&) = delete;
  ~SlangChain();

  // Compiles and links every pass and uploads the preset's pictures. False
  // with a short reason (the compiler's message for a pass that does not
  // compile); the chain is left empty then.
  bool create(const SlangPreset& preset, std::string* error);
  // Deletes the GL objects. Call with the context current (or after it is
  // gone, with `context_lost`, which forgets them without GL calls).
  void release(bool context_lost = false);
  bool ready() const;

  // Runs the passes with `source` (a texture of `width` x `height`, top row
  // first) as the original picture and draws the result into `rect` (x, y
  // from the top-left, in pixels) of `target_framebuffer`, whose height is
  // `target_height`. Leaves framebuffer 0... the caller rebinds what it needs.
  void frame(unsigned source, int width, int height, unsigned target_framebuffer, int target_height, int x,
             int y, int w, int h, uint64_t frame_count);

  // For tests: the passes' output sizes after the last frame, and one pass's
  // output read back as ARGB, top row first.
  int pass_count() const;
  void pass_size(int pass, int* width, int* height) const;
  std::vector<uint32_t> read_pass(int pass) const;
  // The history picture `age` frames back (1 = the previous frame's original).
  std::vector<uint32_t> read_history(int age) const;

 private:
  struct Gpu;
  std::unique_ptr<Gpu> gpu_;
};

// The compiled GLSL of every pass is kept for the run, keyed by the stages'
// text, so a preset chosen again or a re-created context skips the compiler.
size_t slang_compile_cache_size();

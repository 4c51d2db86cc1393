#pragma once
// The renderer's slang preset runner: librashader's OpenGL runtime when
// "librashader.so" sits next to the program (and answers ABI version 2),
// otherwise the built-in pass runner (SlangChain). Needs a current OpenGL 3.3
// core context for create, frame and release.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "video/slang_chain.h"

struct LibrashaderBinding;

class SlangRunner {
 public:
  // With the process's librashader binding, or with `binding` (tests).
  SlangRunner();
  explicit SlangRunner(const LibrashaderBinding* binding);
  SlangRunner(const SlangRunner&) = delete;
  SlangRunner& operator=(const SlangRunner&) = delete;
  ~SlangRunner();

  // Loads and compiles the preset at `path`; files it names must stay inside
  // `root` (empty: the preset's folder). An empty path releases the current
  // chain. False with a short reason; the previous chain stays then.
  bool create(const std::filesystem::path& path, const std::filesystem::path& root, std::string* error);
  // Runs the chain on `source` (top row first) into the rectangle x, y, w, h
  // (from the top-left) of the target, a framebuffer with its texture of
  // target_width x target_height. Nothing without a chain.
  void frame(unsigned source, int width, int height, unsigned target_framebuffer, unsigned target_texture,
             int target_width, int target_height, int x, int y, int w, int h, uint64_t frame_count);
  void release();
  bool active() const;
  // Whether this runner hands presets to librashader.
  bool uses_library() const;
  // "librashader" or "built-in": who runs the presets in this process.
  static const char* engine_name();

  // The built-in chain (for tests); null while librashader runs the preset.
  const SlangChain* chain() const { return chain_ ? chain_.get() : nullptr; }

 private:
  struct External;
  std::unique_ptr<SlangChain> chain_;
  std::unique_ptr<External> external_;
};

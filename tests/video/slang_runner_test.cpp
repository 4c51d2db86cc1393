// The librashader path: a stand-in library built by the tests proves the
// binding (absolute path, ABI check, stubs for what is missing) and that a
// usable library runs the preset instead of the built-in runner.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gl.h"
#include "video/gl_test_context.h"
#include "video/librashader_binding.h"
#include "video/slang_runner.h"

namespace fs = std::filesystem;

namespace {

const fs::path kFakes = QC_FAKE_LIBRASHADER_DIR;

std::string calls_of(const LibrashaderBinding& binding) {
  using Calls = const char* (*)();
  auto calls = reinterpret_cast<Calls>(dlsym(binding.handle, "fake_libra_calls"));
  return calls != nullptr ? calls() : "";
}

}  // namespace

TEST(LibrashaderBinding, LoadsByAbsolutePathAndChecksTheAbi) {
  struct Case {
    fs::path file;
    bool loaded;
    size_t abi;
    bool usable;
  } cases[] = {
      {kFakes / "abi2" / "librashader.so", true, 2, true},
      {kFakes / "abi1" / "librashader.so", true, 1, false},
      {kFakes / "noframe" / "librashader.so", true, 2, false},
      {kFakes / "missing" / "librashader.so", false, 0, false},
      {"librashader.so", false, 0, false},  // never from the search path
  };
  for (const Case& c : cases) {
    LibrashaderBinding binding;
    load_librashader(c.file, &binding);
    EXPECT_EQ(binding.loaded, c.loaded) << c.file;
    EXPECT_EQ(binding.abi_version, c.abi) << c.file;
    EXPECT_EQ(binding.usable, c.usable) << c.file;
    // An unusable library leaves the presets to the built-in runner.
    EXPECT_EQ(SlangRunner(&binding).uses_library(), c.usable) << c.file;
    // Every entry point is callable: found or a stub that reports failure.
    libra_shader_preset_t preset = nullptr;
    EXPECT_NE(binding.libra_preset_ctx_create, nullptr);
    EXPECT_NE(binding.libra_gl_filter_chain_set_param(nullptr, "x", 1.0f), nullptr);
    if (c.abi != 2) {
      EXPECT_NE(binding.libra_preset_create("x.slangp", &preset), nullptr) << c.file;
    }
  }
  // Without ABI 2 nothing but the version was asked for.
  LibrashaderBinding old;
  load_librashader(kFakes / "abi1" / "librashader.so", &old);
  EXPECT_EQ(calls_of(old), "");
  // The process's own binding looks next to the test program, where there is none.
  EXPECT_FALSE(librashader_binding().usable);
  EXPECT_STREQ(SlangRunner::engine_name(), "built-in");
}

TEST(LibrashaderBinding, AUsableLibraryRunsThePreset) {
  REQUIRE_GL_CONTEXT();
  LibrashaderBinding binding;
  load_librashader(kFakes / "abi2" / "librashader.so", &binding);
  ASSERT_TRUE(binding.usable);
  SlangRunner runner(&binding);
  EXPECT_TRUE(runner.uses_library());
  std::string error;
  EXPECT_FALSE(runner.create("/presets/bad.slangp", {}, &error));
  EXPECT_EQ(error, "fake: the preset is bad");
  ASSERT_TRUE(runner.create("/presets/crt.slangp", {}, &error)) << error;
  EXPECT_TRUE(runner.active());
  EXPECT_EQ(runner.chain(), nullptr);  // not the built-in runner

  const int w = 40, h = 30;
  GLuint textures[2];
  glGenTextures(2, textures);
  for (GLuint t : textures) {
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // A rectangle 10 from the left and 5 from the top, 20 x 16.
  runner.frame(textures[0], 16, 12, framebuffer, textures[1], w, h, 10, 5, 20, 16, 7);
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
  // GL rows from the bottom: the rectangle covers rows 9..24 from the bottom.
  EXPECT_EQ(pixels[size_t(9 * w + 10)], 0xFFFF00FFu);
  EXPECT_EQ(pixels[size_t(24 * w + 29)], 0xFFFF00FFu);
  EXPECT_EQ(pixels[size_t(8 * w + 10)], 0xFF000000u);
  EXPECT_EQ(pixels[size_t(9 * w + 9)], 0xFF000000u);
  runner.release();
  EXPECT_FALSE(runner.active());
  EXPECT_EQ(
      calls_of(binding),
      "preset_create /presets/bad.slangp;error_free;preset_create /presets/crt.slangp;chain_create glsl 330;"
      "frame 7 16x12 at 10,9 20x16 fps 5992;chain_free;");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(2, textures);
  expect_no_gl_error();
}

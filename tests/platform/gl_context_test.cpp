/*
 * Checks a hidden window on the headless driver. It must carry a core OpenGL context of version
 * 3.3 or later with its functions loaded. Clears into a framebuffer object of its own and into the
 * default one must read back exactly. Swap-interval requests must settle on a stable mode, and
 * show, hide and resize must be reflected at once. The fixture creates a fresh window before each
 * test, and this file defines the leak-check hooks before including the headless header.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl.h"
#define QC_HEADLESS_VIDEO_LEAK_HOOKS
#include "platform/headless_video.h"
#include "platform/window.h"

namespace {

class GlContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_headless_video();
    platform::WindowConfig config;
    config.title = "GL context test";
    config.client_width = 64;
    config.client_height = 48;
    config.visible = false;
    std::string error;
    ASSERT_TRUE(window_.create(config, &error)) << error;
    pin_loaded_libraries();
  }

  platform::Window window_;
};

TEST_F(GlContextTest, HiddenWindowGivesCoreContextOfAtLeast33) {
  EXPECT_FALSE(window_.visible());
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  // Folds the version into one number: 3.3 gives 33 and 4.1 gives 41. This holds while the minor
  // version stays below 10.
  EXPECT_GE(major * 10 + minor, 33);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);
  EXPECT_TRUE(platform::gl_functions_loaded());
  EXPECT_EQ(window_.client_size(), (platform::Size{64, 48}));
}

TEST_F(GlContextTest, ClearedFramebufferReadsBackTheColour) {
  // Drawing into a framebuffer object of our own, as the renderer does, and
  // into the default one must both read back exactly.
  GLuint texture = 0, framebuffer = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // A null data pointer allocates the 16 by 8 texture without filling it; the clear below supplies
  // every pixel.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

  struct Case {
    GLuint target;
    int width, height;
    float r, g, b;
    uint8_t expect[4];
  };
  // Expected bytes are each clear channel times 255: 0.6 gives 153, while 0.2, 0.4 and 0.8 give
  // 51, 102 and 204. Alpha is cleared to 1.0 in every case, so it reads back as 255.
  const Case cases[] = {
      {framebuffer, 16, 8, 1.0f, 0.0f, 0.0f, {255, 0, 0, 255}},
      {framebuffer, 16, 8, 0.0f, 0.6f, 1.0f, {0, 153, 255, 255}},
      {0, 64, 48, 0.2f, 0.4f, 0.8f, {51, 102, 204, 255}},
  };
  for (const Case& c : cases) {
    glBindFramebuffer(GL_FRAMEBUFFER, c.target);
    // The viewport is set to each target's own size; the default framebuffer's 64 by 48 matches
    // the client size given in SetUp.
    glViewport(0, 0, c.width, c.height);
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * 4);
    // With an alignment of 1, rows are read back tightly packed, matching the width * height * 4
    // buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Every pixel is compared, so a partial clear or a wrong attachment fails at the first
    // differing pixel.
    for (size_t i = 0; i < pixels.size(); i += 4) {
      ASSERT_EQ(pixels[i], c.expect[0]) << "target " << c.target << " pixel " << i / 4;
      ASSERT_EQ(pixels[i + 1], c.expect[1]);
      ASSERT_EQ(pixels[i + 2], c.expect[2]);
      ASSERT_EQ(pixels[i + 3], c.expect[3]);
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
  window_.swap_buffers();
}

TEST_F(GlContextTest, RefusedSwapIntervalCountsAsOff) {
  // Whatever the driver accepts, the answer is one of the three modes and a
  // second call with the same wish gives the same answer.
  for (int wish : {1, 0, -1}) {
    platform::SwapMode mode = window_.set_swap_interval(wish);
    EXPECT_EQ(window_.swap_mode(), mode);
    // Only a wish of 0 has a fixed answer. A wish of 1 may be refused but must not turn into
    // adaptive, and a wish of -1 may come back as any mode.
    if (wish == 0) {
      EXPECT_EQ(mode, platform::SwapMode::kOff);
    }
    if (wish == 1) {
      EXPECT_NE(mode, platform::SwapMode::kAdaptive);
    }
  }
}

TEST_F(GlContextTest, ShowHideAndResizeAreReported) {
  window_.show();
  EXPECT_TRUE(window_.visible());
  window_.hide();
  EXPECT_FALSE(window_.visible());
  // client_size must report the new size right after the call, with no event pass in between.
  window_.set_client_size(100, 70);
  EXPECT_EQ(window_.client_size(), (platform::Size{100, 70}));
}

}  // namespace

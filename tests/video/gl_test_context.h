#pragma once
// One hidden window with its GL context for every renderer test. Without a
// display the tests use SDL's offscreen driver (Mesa's software GL), so they
// run the same on a desktop and in CI.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/window.h"

class GlTestContext {
 public:
  static platform::Window* window() {
    // Never destroyed: unloading the GL driver at exit would orphan its own
    // start-up allocations, which the leak checker then reports as ours.
    static GlTestContext* context = new GlTestContext;
    return context->window_ok_ ? &context->window_ : nullptr;
  }
  static const std::string& error() { return instance_error(); }

 private:
  GlTestContext() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::WindowConfig config;
    config.title = "video tests";
    config.client_width = 64;
    config.client_height = 64;
    config.visible = false;
    window_ok_ = window_.create(config, &instance_error());
  }
  static std::string& instance_error() {
    static std::string text;
    return text;
  }
  platform::Window window_;
  bool window_ok_ = false;
};

// Fails the test (rather than skipping it) when no context can be had: a
// renderer test that silently does nothing proves nothing.
#define REQUIRE_GL_CONTEXT() \
  ASSERT_NE(GlTestContext::window(), nullptr) << "no GL context: " << GlTestContext::error()

// Every GL call so far was valid (and the error flags are clear again).
void expect_no_gl_error();

// Writes `pixels` as a PNG into $QC_VIDEO_DUMP_DIR when it is set, so the
// pictures of a test run can be looked at.
void dump_picture(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height);

#pragma once
// A renderer with its overlay on the shared test context, plus pixel probes.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "video/gl_test_context.h"
#include "video/overlay.h"
#include "video/renderer.h"

struct OverlayRig {
  Renderer renderer;
  std::unique_ptr<Overlay> overlay;
  std::vector<uint32_t> pixels;

  // False (after a failed assertion) when the GL side cannot be had.
  bool start(int width, int height, bool with_text = true) {
    if (GlTestContext::window() == nullptr || !renderer.init(width, height)) return false;
    overlay = std::make_unique<Overlay>(renderer);
    if (!overlay->init()) return false;
    if (with_text && !overlay->init_text("/nonexistent-program-folder")) return false;
    overlay->begin_frame();
    return renderer.frame_open();
  }
  // Flushes, reads the frame back and keeps it in `pixels`.
  void finish() {
    pixels.assign(size_t(renderer.width()) * size_t(renderer.height()), 0);
    ASSERT_TRUE(overlay->read_back(pixels.data(), renderer.width(), renderer.height()));
  }
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(renderer.width()) + size_t(x)]; }
};

inline int channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Each of R, G and B within `tolerance` of the expected colour.
inline ::testing::AssertionResult colour_near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift : {16, 8, 0}) {
    if (std::abs(channel(actual, shift) - channel(expected, shift)) > tolerance) {
      return ::testing::AssertionFailure() << std::hex << "got 0x" << actual << ", expected 0x" << expected;
    }
  }
  return ::testing::AssertionSuccess();
}

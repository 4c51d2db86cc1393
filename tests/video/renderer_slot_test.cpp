// The renderer's guards and bookkeeping: which uploads and draws it refuses,
// what it keeps for re-creation, resizing, read-back and the compile
// diagnostic.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gl.h"
#include "video/gl_test_context.h"
#include "video/renderer.h"
#include "video/renderer_programs.h"

namespace {

// Requires at least one pixel, so an empty read-back from a failed renderer does not count as
// black.
bool all_black(const std::vector<uint32_t>& pixels) {
  for (uint32_t p : pixels) {
    if (p != 0xFF000000u) return false;
  }
  return !pixels.empty();
}

TEST(RendererSlots, UploadsOutsideTheLimitsAreIgnored) {
  REQUIRE_GL_CONTEXT();
  Renderer renderer;
  ASSERT_TRUE(renderer.init(8, 8));
  // 8194 pixels cover the largest request, 4097 x 1 or 1 x 4097, so a refusal cannot come from a
  // short buffer.
  const std::vector<uint32_t> big(size_t(4097) * 2, 0xFFFFFFFFu);
  struct Case {
    const char* name;
    int slot;
    const uint32_t* pixels;
    int width, height, stride;
  } const cases[] = {
      {"slot 4", 4, big.data(), 2, 2, 0},           {"slot -1", -1, big.data(), 2, 2, 0},
      {"null pixels", 0, nullptr, 2, 2, 0},         {"zero width", 0, big.data(), 0, 2, 0},
      {"negative height", 0, big.data(), 2, -1, 0}, {"width 4097", 0, big.data(), 4097, 1, 0},
      {"height 4097", 0, big.data(), 1, 4097, 0},   {"stride below width", 0, big.data(), 4, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    renderer.upload(c.slot, c.pixels, c.width, c.height, c.stride);
    // After each refused upload every slot must still be empty, so a bad call cannot fill another
    // slot.
    for (int slot = 0; slot < Renderer::kSlotCount; ++slot) EXPECT_TRUE(renderer.slot_pixels(slot).empty());
  }
  renderer.begin_frame();
  renderer.draw_game(0, {0, 0, 8, 8}, kFilterNearest);
  // Slot 0 never took a picture, so drawing from it leaves the cleared frame black.
  EXPECT_TRUE(all_black(renderer.read_back()));
  // Both sides at the limit are accepted.
  renderer.upload(3, big.data(), 4096, 1);
  EXPECT_EQ(renderer.slot_pixels(3).size(), 4096u);
}

TEST(RendererSlots, StrideSkipsTheRestOfEachRow) {
  REQUIRE_GL_CONTEXT();
  Renderer renderer;
  ASSERT_TRUE(renderer.init(2, 2));
  // 2 x 2 picture inside rows of 3 pixels; the third column must not show.
  const std::vector<uint32_t> rows = {0xFF110000u, 0xFF002200u, 0xFFFFFFFFu,
                                      0xFF000033u, 0xFF444444u, 0xFFFFFFFFu};
  // Stride is counted in pixels: row 1 starts at rows[3], so the white third column is skipped.
  // The read-back lists the top row first, as uploaded.
  renderer.upload(1, rows.data(), 2, 2, 3);
  renderer.begin_frame();
  renderer.draw_game(1, {0, 0, 2, 2}, kFilterNearest);
  EXPECT_EQ(renderer.read_back(),
            (std::vector<uint32_t>{0xFF110000u, 0xFF002200u, 0xFF000033u, 0xFF444444u}));
}

// Each case opens a fresh frame, which is cleared to black, and makes one draw the renderer must
// refuse. The draws use an unfilled or out-of-range slot, filter 5 or -1, opacity at or below 0,
// or an empty rectangle.
TEST(RendererSlots, RefusedDrawsLeaveTheFrameBlack) {
  REQUIRE_GL_CONTEXT();
  Renderer renderer;
  ASSERT_TRUE(renderer.init(4, 4));
  const std::vector<uint32_t> white(4, 0xFFFFFFFFu);
  renderer.upload(0, white.data(), 2, 2);
  struct Case {
    const char* name;
    int slot;
    RectF rect;
    int filter;
    float alpha;
  } const cases[] = {
      {"empty slot", 2, {0, 0, 4, 4}, 0, 1.0f}, {"slot 4", 4, {0, 0, 4, 4}, 0, 1.0f},
      {"filter 5", 0, {0, 0, 4, 4}, 5, 1.0f},   {"filter -1", 0, {0, 0, 4, 4}, -1, 1.0f},
      {"alpha 0", 0, {0, 0, 4, 4}, 0, 0.0f},    {"negative alpha", 0, {0, 0, 4, 4}, 0, -1.0f},
      {"zero width", 0, {0, 0, 0, 4}, 0, 1.0f}, {"negative height", 0, {0, 0, 4, -4}, 0, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    renderer.begin_frame();
    renderer.draw_game(c.slot, c.rect, c.filter, c.alpha);
    EXPECT_TRUE(all_black(renderer.read_back()));
  }
  // And nothing is drawn before a frame is opened.
  Renderer closed;
  ASSERT_TRUE(closed.init(4, 4));
  closed.upload(0, white.data(), 2, 2);
  // No begin_frame was called on this renderer, so the draw must be ignored.
  closed.draw_game(0, {0, 0, 4, 4}, kFilterNearest);
  EXPECT_TRUE(all_black(closed.read_back()));
}

TEST(RendererSlots, NewPictureSizesReplaceTheTexture) {
  REQUIRE_GL_CONTEXT();
  Renderer renderer;
  ASSERT_TRUE(renderer.init(4, 2));
  const std::vector<uint32_t> small = {0xFF0000FFu, 0xFF00FF00u};
  const std::vector<uint32_t> wide = {0xFF101010u, 0xFF202020u, 0xFF303030u, 0xFF404040u};
  renderer.upload(0, small.data(), 2, 1);
  // The second upload has a new width, so the slot's texture must be replaced rather than partly
  // overwritten. At 1x wide and 2x tall, each row repeats.
  renderer.upload(0, wide.data(), 4, 1);
  renderer.begin_frame();
  renderer.draw_game(0, {0, 0, 4, 2}, kFilterNearest);
  const std::vector<uint32_t> out = renderer.read_back();
  EXPECT_EQ(out, (std::vector<uint32_t>{0xFF101010u, 0xFF202020u, 0xFF303030u, 0xFF404040u, 0xFF101010u,
                                        0xFF202020u, 0xFF303030u, 0xFF404040u}));
}

TEST(RendererSlots, DrawSessionFitsThePictureByItsOptions) {
  REQUIRE_GL_CONTEXT();
  Renderer renderer;
  ASSERT_TRUE(renderer.init(10, 6));
  const std::vector<uint32_t> red(6, 0xFFFF0000u);
  GamePicture picture;
  picture.pixels = red.data();
  picture.width = 3;
  picture.height = 2;
  picture.filter = kFilterNearest;
  picture.integer_scale = true;
  renderer.begin_frame();
  renderer.draw_session(0, picture, {0, 0, 10, 6});
  // 3x2 at 3x is 9x6, centred at x = floor(0.5) = 0: only the last column stays black.
  const std::vector<uint32_t> out = renderer.read_back();
  ASSERT_EQ(out.size(), 60u);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) EXPECT_EQ(out[size_t(y * 10 + x)], x < 9 ? 0xFFFF0000u : 0xFF000000u);
  }
  // A picture the slot refuses is not drawn from the slot's older one.
  picture.width = 5000;
  renderer.begin_frame();
  renderer.draw_session(0, picture, {0, 0, 10, 6});
  // 5000 is over the 4096 limit, so the upload is refused and the draw finds no picture, not the
  // red one from before.
  EXPECT_TRUE(all_black(renderer.read_back()));
}

TEST(RendererSlots, RecreationKeepsThePictures) {
  REQUIRE_GL_CONTEXT();
  Renderer renderer;
  ASSERT_TRUE(renderer.init(2, 1));
  const std::vector<uint32_t> pair = {0xFF123456u, 0xFF654321u};
  renderer.upload(2, pair.data(), 2, 1);
  // recreate rebuilds the GL objects from the pixels the slot kept, so the same two colours come
  // back.
  ASSERT_TRUE(renderer.recreate());
  renderer.begin_frame();
  renderer.draw_game(2, {0, 0, 2, 1}, kFilterNearest);
  EXPECT_EQ(renderer.read_back(), pair);
  expect_no_gl_error();
  // shutdown drops the kept pixels too, and with no frame left read_back returns nothing.
  renderer.shutdown();
  EXPECT_TRUE(renderer.slot_pixels(2).empty());
  EXPECT_TRUE(renderer.read_back().empty());
}

TEST(RendererSlots, ResizeChangesTheFrameAndTheTextLayoutFlag) {
  REQUIRE_GL_CONTEXT();
  Renderer renderer;
  ASSERT_TRUE(renderer.init(640, 480));
  // The flag follows min(width × 3/4, height), as the cases expect: 800 x 500 keeps the 500 from
  // 700 x 500, while 100 x 100 drops it to 75.
  renderer.layout_dirty = false;
  struct Case {
    int width, height, want_width, want_height;
    bool want_dirty;
  } const cases[] = {
      {0, 300, 640, 480, false},    // a zero side is ignored
      {640, 480, 640, 480, false},  // unchanged
      {700, 480, 700, 480, false},  // min(525, 480) is still 480
      {700, 500, 700, 500, true},   // min(525, 500) moved
      {800, 500, 800, 500, false}, {100, 100, 100, 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Cleared before each resize, so each row sees only its own change.
    renderer.layout_dirty = false;
    renderer.resize(c.width, c.height);
    EXPECT_EQ(renderer.width(), c.want_width);
    EXPECT_EQ(renderer.height(), c.want_height);
    EXPECT_EQ(renderer.layout_dirty, c.want_dirty);
    renderer.begin_frame();
    // The read-back after a resize has the new frame's size, so the frame itself was resized, not
    // only the stored numbers.
    EXPECT_EQ(renderer.read_back().size(), size_t(c.want_width) * size_t(c.want_height));
  }
  std::vector<uint32_t> wrong(16);
  // A 4 x 4 destination does not match the 100 x 100 frame, so read_back refuses it.
  EXPECT_FALSE(renderer.read_back(wrong.data(), 4, 4));
  expect_no_gl_error();
}

TEST(RendererSlots, OverlaysAreFlushedBeforeTheGameAndAtTheEnd) {
  REQUIRE_GL_CONTEXT();
  Renderer renderer;
  ASSERT_TRUE(renderer.init(2, 2));
  int flushes = 0;
  // The callback counts flushes: one when draw_game runs and one more at end_frame.
  renderer.set_overlay_flush([&] { ++flushes; });
  const std::vector<uint32_t> one(1, 0xFFFFFFFFu);
  renderer.upload(0, one.data(), 1, 1);
  renderer.begin_frame();
  renderer.draw_game(0, {0, 0, 2, 2}, kFilterNearest);
  EXPECT_EQ(flushes, 1);
  renderer.end_frame();
  EXPECT_EQ(flushes, 2);
  expect_no_gl_error();
}

TEST(RendererShaders, AFailedCompileIsReportedOnStandardError) {
  REQUIRE_GL_CONTEXT();
  testing::internal::CaptureStderr();
  // The source is not valid GLSL, so the call must return 0 and print a diagnostic.
  const unsigned shader =
      compile_shader_text("#version 330 core\nvoid main() { this is not glsl }\n", false, "ps_x");
  const std::string text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(shader, 0u);
  // rfind from position 0 can only match at the start, so this checks a prefix. The checks after
  // it require exactly one trailing newline.
  EXPECT_EQ(text.rfind("video: shader compile failed: ", 0), 0u) << text;
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text[text.size() - 2], '\n');
}

TEST(RendererShaders, TheEmbeddedSourceCompilesQuietly) {
  REQUIRE_GL_CONTEXT();
  testing::internal::CaptureStderr();
  Renderer renderer;
  // prepare_programs compiles the built-in programs; any text printed to standard error fails the
  // test.
  const bool ok = renderer.init(1, 1) && renderer.prepare_programs();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(ok);
}

}  // namespace

// A running session's picture through the renderer: the session's own
// presentation settings choose the filter and the rectangle.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "session/session.h"
#include "video/gl_test_context.h"
#include "video/renderer.h"

namespace {

std::vector<uint8_t> shared_rom(const std::string& name) {
  std::ifstream in(std::string(QC_TESTDATA_DIR) + "/roms/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RendererSession, DrawsTheSessionsPictureWithItsSettings) {
  REQUIRE_GL_CONTEXT();
  Session session;
  ASSERT_TRUE(session.load(nullptr, shared_rom("sgdk-hello-world.bin")));
  Settings settings;
  settings.filter = kFilterNearest;
  settings.aspect = kAspectSquare;
  settings.integer_scale = true;
  settings.widescreen = 0;
  session.apply_settings(settings);
  for (int i = 0; i < 60; ++i) session.run_frame(0, 0);
  const SessionPicture frame = session.frame_picture(0);
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 224);
  const std::vector<uint32_t> expected(frame.pixels, frame.pixels + 320 * 224);

  // 700 x 500 holds the picture twice over, at (30, 26).
  Renderer renderer;
  ASSERT_TRUE(renderer.init(700, 500));
  renderer.begin_frame();
  renderer.draw_session(0, session, {0, 0, 700, 500});
  const std::vector<uint32_t> out = renderer.read_back();
  ASSERT_EQ(out.size(), 700u * 500u);
  dump_picture("session_hello_world_nearest", out, 700, 500);
  int mismatches = 0;
  for (int y = 0; y < 500; ++y) {
    for (int x = 0; x < 700; ++x) {
      const bool inside = x >= 30 && x < 670 && y >= 26 && y < 474;
      const uint32_t want = inside ? expected[size_t((y - 26) / 2 * 320 + (x - 30) / 2)] : 0xFF000000u;
      mismatches += out[size_t(y * 700 + x)] != want;
    }
  }
  EXPECT_EQ(mismatches, 0);

  // Another filter and aspect from the settings change the picture; raised
  // brightness makes the black background grey, so the stretched picture
  // shows in the corners.
  settings.filter = kFilterCrt;
  settings.aspect = kAspectStretch;
  settings.brightness = 50;
  session.apply_settings(settings);
  renderer.begin_frame();
  renderer.draw_session(0, session, {0, 0, 700, 500});
  const std::vector<uint32_t> crt = renderer.read_back();
  dump_picture("session_hello_world_crt_stretch", crt, 700, 500);
  EXPECT_NE(crt, out);
  EXPECT_NE(crt[0], 0xFF000000u);  // stretched: the corner is picture, not border
  expect_no_gl_error();
}

}  // namespace

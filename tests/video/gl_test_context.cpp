/*
 * Renderer-test helpers: one drains and counts pending GL errors, the other optionally writes a
 * picture to PNG.
 */
#include "video/gl_test_context.h"

#include "platform/gl.h"
#include "session/png_writer.h"

void expect_no_gl_error() {
  int errors = 0;
  while (glGetError() != GL_NO_ERROR && errors < 16) ++errors;
  EXPECT_EQ(errors, 0) << "GL reported errors";
}

void dump_picture(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height) {
  const char* folder = std::getenv("QC_VIDEO_DUMP_DIR");
  // Returns quietly when the folder is unset or empty, or the pixel count disagrees with width
  // times height.
  if (folder == nullptr || *folder == '\0' || pixels.size() != size_t(width) * size_t(height)) return;
  write_png(std::string(folder) + "/" + name + ".png", pixels.data(), width, height);
}

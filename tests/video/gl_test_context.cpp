#include "video/gl_test_context.h"

#include "session/png_writer.h"

void dump_picture(const std::string& name, const std::vector<uint32_t>& pixels, int width, int height) {
  const char* folder = std::getenv("QC_VIDEO_DUMP_DIR");
  if (folder == nullptr || *folder == '\0' || pixels.size() != size_t(width) * size_t(height)) return;
  write_png(std::string(folder) + "/" + name + ".png", pixels.data(), width, height);
}

#include "video/slang_runner.h"

#include "video/slang_preset.h"

struct SlangRunner::External {};

SlangRunner::SlangRunner() = default;
SlangRunner::~SlangRunner() = default;

const char* SlangRunner::engine_name() { return "built-in"; }

bool SlangRunner::active() const { return chain_ != nullptr && chain_->ready(); }

void SlangRunner::release() {
  if (chain_) chain_->release();
  chain_.reset();
}

bool SlangRunner::create(const std::filesystem::path& path, const std::filesystem::path& root, std::string* error) {
  if (path.empty()) {
    release();
    return true;
  }
  SlangPreset preset;
  if (!load_slang_preset(path, root, &preset, error)) return false;
  auto chain = std::make_unique<SlangChain>();
  if (!chain->create(preset, error)) return false;
  release();
  chain_ = std::move(chain);
  return true;
}

void SlangRunner::frame(unsigned source, int width, int height, unsigned target_framebuffer, int target_height, int x,
                        int y, int w, int h, uint64_t frame_count) {
  if (chain_) chain_->frame(source, width, height, target_framebuffer, target_height, x, y, w, h, frame_count);
}

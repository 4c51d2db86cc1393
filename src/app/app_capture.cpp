// Video capture's place in the tick: after the picture is finished and
// before it is presented.

#include "app/app.h"

void App::capture_frame_seam() {
  // A black refresh is the display's business, not part of the game's video.
  if (!capture_.recording() || black_now_) return;
  capture_.capture_frame(
      [this](std::vector<uint32_t>& pixels, int& width, int& height) {
        width = renderer_.width();
        height = renderer_.height();
        if (width <= 0 || height <= 0) return false;
        pixels.resize(size_t(width) * size_t(height));
        return renderer_.read_back(pixels.data(), width, height);
      },
      audio_buffer_.data(), audio_buffer_.size());
}

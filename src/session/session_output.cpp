// The session's two outputs per frame: the picture as 32-bit pixels with the
// widescreen side bars drawn in, and the audio at the output rate.
#include <algorithm>
#include <cmath>

#include "session/session.h"
#include "soundtrack/player.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint16_t kKeepBright = 0x0800;  // pixels of sprites the game marked: dimming spares them
constexpr uint16_t kPaletteIndexMask = 0x07FF;
constexpr int kMaxPhases = 4;

uint32_t dimmed(uint32_t argb) {
  const uint32_t r = ((argb >> 16 & 0xFF) * 102) >> 8;
  const uint32_t g = ((argb >> 8 & 0xFF) * 102) >> 8;
  const uint32_t b = ((argb & 0xFF) * 102) >> 8;
  return kOpaqueBlack | r << 16 | g << 8 | b;
}

int bar_columns(float bar, int width) { return std::clamp(int(std::lround(bar)), 0, width); }

}  // namespace

void Session::convert_line(const uint16_t* codes, uint32_t* out, int width, int line) const {
  const uint32_t* colours = palette.data();
  // Four at a time: this loop runs for every pixel of every frame, and the
  // compiler keeps a gather loop as it is written.
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    out[x] = colours[codes[x] & kPaletteIndexMask];
    out[x + 1] = colours[codes[x + 1] & kPaletteIndexMask];
    out[x + 2] = colours[codes[x + 2] & kPaletteIndexMask];
    out[x + 3] = colours[codes[x + 3] & kPaletteIndexMask];
  }
  for (; x < width; ++x) out[x] = colours[codes[x] & kPaletteIndexMask];

  if (split_line_now > 0 && line >= split_line_now) {
    if (bar_black_now) {
      const int edge = std::clamp(applied.wide, 0, width);
      std::fill_n(out, edge, kOpaqueBlack);
      std::fill_n(out + (width - edge), edge, kOpaqueBlack);
    }
    return;
  }
  const int dim_left = std::min(dim_left_now, width);
  for (int x = 0; x < dim_left; ++x) {
    if (!(codes[x] & kKeepBright)) out[x] = dimmed(out[x]);
  }
  const int dim_right = std::min(dim_right_now, width);
  for (int x = width - dim_right; x < width; ++x) {
    if (!(codes[x] & kKeepBright)) out[x] = dimmed(out[x]);
  }
  const int left = bar_columns(bar_left, width);
  const int right = bar_columns(bar_right, width);
  std::fill_n(out, left, kOpaqueBlack);
  std::fill_n(out + (width - right), right, kOpaqueBlack);
}

SessionPicture Session::frame_picture(int phase) {
  if (!loaded_) return {};
  Vdp& vdp = machine->vdp;
  // A count switched on since the last frame has no in-between pictures yet.
  const int pictures = std::min({int(vdp.pictures_per_frame), vdp.rendered_pictures(), kMaxPhases});
  if (phase < 1 || phase >= pictures) phase = 0;
  const int width = std::clamp(int(vdp.output_width), 0, Vdp::kRowStride);
  const int height = std::clamp(int(vdp.output_height), 0, Vdp::kMaxRows);
  for (int line = 0; line < height; ++line) {
    convert_line(vdp.picture_row(phase, line), pixels.data() + size_t(line) * size_t(width), width, line);
  }
  return {pixels.data(), width, height};
}

size_t Session::mix_audio(std::vector<int16_t>& buffer, double trim) {
  if (!loaded_) return 0;
  const int frames = std::clamp(machine->audio_frames, 0, int(machine->audio_out.size() / 2));
  const size_t appended = resampler.process(machine->audio_out.data(), frames, trim, buffer);
  // The pack's track goes on top of the frames just appended, in place, so
  // mixing it allocates nothing.
  if (soundtrack && appended > 0 && buffer.size() >= appended * 2) {
    soundtrack->mix(buffer.data() + (buffer.size() - appended * 2), int(appended),
                    int(std::lround(output_rate)), soundtrack_gain);
  }
  return appended;
}

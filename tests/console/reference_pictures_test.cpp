// The hardware timing against pictures an established emulator made of the
// shared ROMs: horizontal-interrupt scroll changes, DMA timed against the
// beam and the start-up phase all show in them. Colour ladders differ, so the
// comparison is structural: each of our colours stands for the reference
// colour it covers most often, and the pixels that agree are counted.
//
// Long runs: registered disabled and run from the Release build under the
// slow label.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/megadrive.h"
#include "video/pictures_decoders.h"

namespace {

std::string data_path(const std::string& relative) {
  const char* folder = std::getenv("QC_TESTDATA");
  return std::string(folder ? folder : QC_TESTDATA_DIR) + "/" + relative;
}

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Our picture code as the runner writes it into a PNG: 3-bit channels spread
// over 0..255, halved for shadow and lifted into the upper half for highlight.
uint32_t code_rgb(uint16_t code) {
  const unsigned intensity = (code >> 9) & 3;
  uint32_t rgb = 0;
  for (int shift : {0, 3, 6}) {
    unsigned level = ((code >> shift) & 7) * 255 / 7;
    if (intensity == 1) level /= 2;
    if (intensity == 2) level = 128 + level / 2;
    rgb = rgb << 8 | level;
  }
  return rgb;  // blue, green, red from high to low; only equality matters
}

double structural_match(const MegaDrive& md, const DecodedPicture& reference) {
  const int width = md.vdp.output_width;
  const int height = md.vdp.output_height;
  if (reference.width != width || reference.height != height) return 0.0;
  std::map<uint32_t, std::map<uint32_t, int>> covers;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t ours = code_rgb(md.vdp.picture[y * Vdp::kRowStride + x]);
      ++covers[ours][reference.argb[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF];
    }
  }
  int agreeing = 0;
  for (const auto& [ours, counts] : covers) {
    int best = 0;
    for (const auto& [theirs, count] : counts) best = std::max(best, count);
    agreeing += best;
  }
  return double(agreeing) / double(width * height);
}

struct ReferenceCase {
  const char* rom;
  const char* reference;  // file name before "_<frame>.png"
  bool input;             // the README's pad sequence
  double at_least;
};

// Player 1's pad of the reference runs: Start on frames 61-62, Right on
// 81-91, Up on 101-106 (frames counted from 1).
uint16_t reference_pad(int frame) {
  uint16_t pad = 0;
  if (frame >= 61 && frame <= 62) pad |= 0x80;
  if (frame >= 81 && frame <= 91) pad |= 0x08;
  if (frame >= 101 && frame <= 106) pad |= 0x01;
  return pad;
}

TEST(DISABLED_ReferencePictures, HardwareTimingMatchesStructurally) {
  const ReferenceCase cases[] = {
      {"sgdk-hint-scaling", "sgdk-hint-scaling", false, 0.99},
      {"sgdk-cube-3d", "sgdk-cube-3d_in", true, 0.99},
      {"sgdk-hilight-shadow", "sgdk-hilight-shadow", false, 0.999},
  };
  for (const ReferenceCase& c : cases) {
    const std::vector<uint8_t> image = read_bytes(data_path(std::string("roms/") + c.rom + ".bin"));
    ASSERT_FALSE(image.empty()) << c.rom;
    auto md = std::make_unique<MegaDrive>();
    ASSERT_TRUE(md->load_rom(image));
    md->set_timing_profile(TimingProfile::Hardware);
    md->reset();
    int frame = 0;
    for (int checkpoint : {300, 900, 1800}) {
      while (frame < checkpoint) {
        ++frame;
        md->pads[0] = c.input ? reference_pad(frame) : 0;
        md->run_frame();
      }
      const std::string name = std::string(c.reference) + "_" + std::to_string(checkpoint) + ".png";
      const std::vector<uint8_t> png = read_bytes(data_path("reference-pictures/" + name));
      DecodedPicture reference;
      ASSERT_TRUE(decode_png_picture(png.data(), png.size(), 4096, &reference)) << name;
      const double match = structural_match(*md, reference);
      std::printf("%s: %.4f\n", name.c_str(), match);
      EXPECT_GE(match, c.at_least) << name;
    }
  }
}

}  // namespace

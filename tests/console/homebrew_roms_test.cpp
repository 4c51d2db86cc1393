// Real programs nobody here wrote: the shared homebrew ROMs must run without
// a crash or sanitizer report, draw something, and do the same thing every
// time they are run with the same input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/fnv1a.h"
#include "console/megadrive.h"

namespace {

std::string rom_path(const std::string& name) {
  const char* folder = std::getenv("QC_ROMS");
  return std::string(folder ? folder : QC_TESTDATA_DIR "/roms") + "/" + name;
}

struct RunResult {
  uint32_t ram_hash = 0;
  uint32_t picture_hash = 0;
  int distinct_codes = 0;
};

// Runs a fresh machine for `frames` frames, then hashes all of RAM and the whole picture buffer.
// Distinct pixel codes are counted only inside output_width by output_height, so any row padding
// up to kRowStride is hashed but never counted.
RunResult run_rom(const std::vector<uint8_t>& image, int frames) {
  auto md = std::make_unique<MegaDrive>();
  EXPECT_TRUE(md->load_rom(image));
  md->reset();
  for (int i = 0; i < frames; ++i) {
    // Press Start now and then, as a player would.
    md->pads[0] = (i % 120) < 5 ? 0x80 : 0;
    md->run_frame();
  }
  RunResult result;
  result.ram_hash = fnv1a32(md->ram, sizeof md->ram);
  const auto* picture = reinterpret_cast<const uint8_t*>(md->vdp.picture);
  result.picture_hash = fnv1a32(picture, sizeof md->vdp.picture);
  // One flag per possible 16-bit code, so a code used by many pixels is counted once.
  std::vector<bool> seen(1 << 16);
  for (int y = 0; y < md->vdp.output_height; ++y) {
    for (int x = 0; x < md->vdp.output_width; ++x) {
      const uint16_t code = md->vdp.picture[y * Vdp::kRowStride + x];
      if (!seen[code]) ++result.distinct_codes;
      seen[code] = true;
    }
  }
  return result;
}

class HomebrewRom : public testing::TestWithParam<const char*> {};

TEST_P(HomebrewRom, RunsDeterministicallyAndDraws) {
  std::ifstream in(rom_path(GetParam()), std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file reads as an empty image, which skips the test instead of failing it.
  if (image.empty()) GTEST_SKIP() << "no ROM at " << rom_path(GetParam());
  // Both runs start from a new machine with the same pad schedule, so unequal hashes mean the
  // result depends on something besides ROM and input.
  const RunResult first = run_rom(image, 300);
  const RunResult second = run_rom(image, 300);
  EXPECT_EQ(first.ram_hash, second.ram_hash);
  EXPECT_EQ(first.picture_hash, second.picture_hash);
  EXPECT_GE(first.distinct_codes, 2) << "the picture is a single colour";
}

INSTANTIATE_TEST_SUITE_P(Shared, HomebrewRom,
                         testing::Values("sgdk-hello-world.bin", "sgdk-cube-3d.bin", "sgdk-partic.bin",
                                         "sgdk-hilight-shadow.bin", "sgdk-hint-scaling.bin",
                                         "sgdk-joy-test.bin", "sgdk-multitasking.bin"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // Strips the 5-character prefix and 4-character extension:
                           // "sgdk-hello-world.bin" becomes "hello-world", then "hello_world",
                           // since gtest names may not contain hyphens.
                           name = name.substr(5, name.size() - 9);
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace

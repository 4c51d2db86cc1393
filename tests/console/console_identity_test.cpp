// The console's output must not move when its insides are reworked for speed:
// real and fixture ROMs run with scripted pad input under the renderer
// set-ups the front end uses, and the hashes of every main picture, every
// in-between picture, the audio and the save state are compared with hashes
// recorded from the reference implementation (data/console_identity.txt).
//
// Every 25 frames form a block whose hash covers all three outputs of those
// frames, so a mismatch names the first block that differs. Half-way (frame
// 600) the run moves to a fresh machine through a save state, so derived
// renderer state that is not rebuilt on a load shows up as a difference.
//
// The short slice (a few set-ups, the first blocks) runs in every build; the
// full 3,000-frame runs only with QC_IDENTITY_LONG=1 (CTest runs them from the
// Release build under the `slow` label).
//
// To record the hashes again, for an intended change of output only, run the
// long cases in one process with QC_IDENTITY_WRITE naming the file to write:
//   QC_IDENTITY_WRITE=$PWD/tests/console/data/console_identity.txt
//   build/release/tests/console/console_tests --gtest_filter='*ConsoleIdentity.LongRuns*'
// (the first line set in the environment of the second).
// Each ROM replaces its own lines; the other lines are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/fnv1a.h"
#include "console/megadrive.h"

namespace {

constexpr int kLongFrames = 3000;
constexpr int kStateSwapFrame = 600;
constexpr int kBlockFrames = 25;
constexpr int kBlocks = kLongFrames / kBlockFrames;
// Under the sanitizers only the start of a run is compared.
constexpr int kShortFrames = 50;

struct RomEntry {
  const char* name;
  bool fixture;  // assembled by the build, else one of the shared homebrew ROMs
};

// Add a ROM with one line; record its hashes as the header describes.
constexpr RomEntry kRoms[] = {
    {"sgdk-hello-world.bin", false},
    {"sgdk-cube-3d.bin", false},
    {"sgdk-partic.bin", false},
    {"sgdk-hilight-shadow.bin", false},
    {"sgdk-hint-scaling.bin", false},
    {"sgdk-joy-test.bin", false},
    {"sgdk-multitasking.bin", false},
    {"sound_direct.bin", true},
    {"sound_z80_tone.bin", true},
    {"wide_stage.bin", true},
    {"fm_chord.bin", true},
    {"fm_dac_stream.bin", true},
    {"psg_chord.bin", true},
};

struct RendererSetup {
  const char* name;
  int pictures;
  int wide;
  int left_margin;
  int right_margin;
  int view_shift;
  bool line_shifts;   // per-line plane B shifts
  bool line_fix;      // a line fix hook that edits the layer rows
  bool sprite_hooks;  // shift, copy and mark hooks, 10-bit sprite X
  bool sprite_limit;
  bool in_short_slice;
};

constexpr RendererSetup kSetups[] = {
    {"plain", 1, 0, 0, 0, 0, false, false, false, true, true},
    {"two_w40", 2, 40, 0, 0, 0, false, false, false, true, false},
    {"four_w108_margins", 4, 108, 24, 16, 12, false, false, true, true, true},
    {"three_w40_hooks_nolimit", 3, 40, 0, 0, -6, true, true, true, false, false},
};

std::string rom_path(const RomEntry& rom) {
  if (rom.fixture) return std::string(QC_FIXTURE_DIR) + "/" + rom.name;
  const char* folder = std::getenv("QC_ROMS");
  return std::string(folder ? folder : QC_TESTDATA_DIR "/roms") + "/" + rom.name;
}

std::string golden_path() { return std::string(QC_CONSOLE_DATA_DIR) + "/console_identity.txt"; }

std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pad input as a restless player gives it: Start tapped now and then,
// directions and buttons held for a dozen frames at a time.
uint16_t scripted_pad(int frame) {
  if (frame % 150 < 4) return 0x80;
  uint32_t x = uint32_t(frame / 12 + 1) * 2654435761u;
  x ^= x >> 13;
  return uint16_t(x & 0x7F);
}

int sprite_shift(void*, int index, uint16_t, int, int) { return (index % 3 - 1) * 5; }
int sprite_copy(void*, int index, uint16_t attribute, int, int) { return (index + attribute) % 4 == 0 ? 72 : 0; }
bool sprite_mark(void*, int index) { return index % 2 == 1; }

// Edits the rows the way widescreen fixes do: clears a stretch of plane A,
// fills the edge of plane B and drops a high sprite pixel onto the row.
void line_fix(void* user, int line, uint8_t* a, uint8_t* b, uint8_t* s) {
  const int width = static_cast<Vdp*>(user)->output_width;
  if (line % 8 == 3) std::fill(a + 10, a + std::min(width, 30), uint8_t(0));
  if (line % 5 == 0) std::fill(b, b + 6, uint8_t(0x25));
  s[(line * 7) % width] = uint8_t(0x80 | 0x10 | (line & 0x0F));
}

void configure(MegaDrive& md, const RendererSetup& setup) {
  Vdp& vdp = md.vdp;
  vdp.pictures_per_frame = setup.pictures;
  vdp.wide = setup.wide;
  vdp.left_margin = setup.left_margin;
  vdp.right_margin = setup.right_margin;
  vdp.view_shift = setup.view_shift;
  vdp.sprite_limit = setup.sprite_limit ? 1 : 0;
  vdp.hook_user = &vdp;
  if (setup.line_shifts) {
    vdp.line_shift_flag = 1;
    for (int line = 0; line < Vdp::kMaxRows; ++line) vdp.line_shifts[line] = int16_t((line / 16) % 5 * 3 - 6);
  }
  if (setup.line_fix) vdp.line_fix_hook = line_fix;
  if (setup.sprite_hooks) {
    vdp.wide_sprite_x = 1;
    vdp.sprite_marker = 1;
    vdp.sprite_shift_hook = sprite_shift;
    vdp.sprite_copy_hook = sprite_copy;
    vdp.sprite_mark_hook = sprite_mark;
  }
}

uint32_t hash_picture(const uint16_t* picture, const Vdp& vdp, uint32_t hash) {
  for (int y = 0; y < vdp.output_height; ++y)
    hash = fnv1a32(picture + y * Vdp::kRowStride, size_t(vdp.output_width) * sizeof(uint16_t), hash);
  return hash;
}

struct RunHashes {
  std::vector<uint32_t> blocks;
  uint32_t state_at_swap = 0;
  uint32_t state_at_end = 0;
};

std::unique_ptr<MegaDrive> boot(const std::vector<uint8_t>& image, const RendererSetup& setup) {
  auto md = std::make_unique<MegaDrive>();
  EXPECT_TRUE(md->load_rom(image));
  // The recorded hashes are the original timing's; the hardware timing has its own tests.
  md->set_timing_profile(TimingProfile::Original);
  md->reset();
  configure(*md, setup);
  return md;
}

RunHashes run(const std::vector<uint8_t>& image, const RendererSetup& setup, int frames) {
  RunHashes result;
  std::unique_ptr<MegaDrive> md = boot(image, setup);
  uint32_t block = kFnvStart;
  for (int frame = 1; frame <= frames; ++frame) {
    md->pads[0] = scripted_pad(frame);
    md->run_frame();
    const Vdp& vdp = md->vdp;
    const uint32_t outputs[3] = {
        hash_picture(vdp.picture, vdp, kFnvStart),
        [&] {
          uint32_t h = kFnvStart;
          for (int i = 1; i < setup.pictures; ++i) h = hash_picture(vdp.inbetween[i - 1], vdp, h);
          return h;
        }(),
        fnv1a32(md->audio_out.data(), 2 * size_t(md->audio_frames) * sizeof(int32_t)),
    };
    block = fnv1a32(outputs, sizeof outputs, block);
    if (frame % kBlockFrames == 0) {
      result.blocks.push_back(block);
      block = kFnvStart;
    }
    if (frame == kStateSwapFrame) {
      const std::vector<uint8_t> state = md->save_state();
      result.state_at_swap = fnv1a32(state.data(), state.size());
      md = boot(image, setup);
      EXPECT_TRUE(md->load_state(state));
    }
  }
  const std::vector<uint8_t> state = md->save_state();
  result.state_at_end = fnv1a32(state.data(), state.size());
  return result;
}

// One line per ROM and set-up: name, set-up, state hash at the swap and at
// the end, then the block hashes, all in hexadecimal.
std::string format_line(const std::string& rom, const RendererSetup& setup, const RunHashes& hashes) {
  std::ostringstream line;
  line << rom << ' ' << setup.name << std::hex << ' ' << hashes.state_at_swap << ' ' << hashes.state_at_end;
  for (uint32_t block : hashes.blocks) line << ' ' << block;
  return line.str();
}

std::map<std::string, RunHashes> read_golden() {
  std::map<std::string, RunHashes> golden;
  std::ifstream in(golden_path());
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string rom, setup;
    RunHashes hashes;
    fields >> rom >> setup >> std::hex >> hashes.state_at_swap >> hashes.state_at_end;
    uint32_t block;
    while (fields >> block) hashes.blocks.push_back(block);
    golden[rom + ' ' + setup] = hashes;
  }
  return golden;
}

// Replaces the lines of `rom` in the file named by QC_IDENTITY_WRITE.
void write_golden(const char* path, const std::string& rom, const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line[0] != '#' && line.rfind(rom + ' ', 0) != 0) kept.push_back(line);
    }
  }
  kept.insert(kept.end(), lines.begin(), lines.end());
  std::sort(kept.begin(), kept.end());
  std::ofstream out(path, std::ios::trunc);
  out << "# ROM, set-up, state hash at frame " << kStateSwapFrame << " and " << kLongFrames << ", then "
      << kBlocks << " hashes of " << kBlockFrames << "-frame blocks (see console_identity_test.cpp)\n";
  for (const std::string& line : kept) out << line << '\n';
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

void compare(const std::string& rom, const RendererSetup& setup, const RunHashes& got, const RunHashes& want,
             int frames) {
  const std::string where = rom + " under set-up " + setup.name;
  const size_t blocks = got.blocks.size();
  ASSERT_GE(want.blocks.size(), blocks) << where << ": too few recorded blocks";
  for (size_t i = 0; i < blocks; ++i) {
    if (got.blocks[i] != want.blocks[i]) {
      ADD_FAILURE() << where << ": pictures, in-between pictures or audio first differ in frames "
                    << i * kBlockFrames + 1 << "-" << (i + 1) * kBlockFrames;
      return;
    }
  }
  if (frames >= kStateSwapFrame) {
    EXPECT_EQ(got.state_at_swap, want.state_at_swap) << where << ": save state at frame " << kStateSwapFrame;
  }
  if (frames == kLongFrames) {
    EXPECT_EQ(got.state_at_end, want.state_at_end) << where << ": save state at frame " << kLongFrames;
  }
}

class ConsoleIdentity : public testing::TestWithParam<RomEntry> {
 protected:
  void check(int frames, bool short_slice) {
    const RomEntry& rom = GetParam();
    const std::vector<uint8_t> image = read_bytes(rom_path(rom));
    if (image.empty()) GTEST_SKIP() << "no ROM at " << rom_path(rom);
    const char* write_path = std::getenv("QC_IDENTITY_WRITE");
    const std::map<std::string, RunHashes> golden = read_golden();
    std::vector<std::string> lines;
    for (const RendererSetup& setup : kSetups) {
      if (short_slice && !setup.in_short_slice) continue;
      const RunHashes got = run(image, setup, frames);
      if (write_path) {
        lines.push_back(format_line(rom.name, setup, got));
        continue;
      }
      const auto found = golden.find(std::string(rom.name) + ' ' + setup.name);
      if (found == golden.end()) {
        ADD_FAILURE() << rom.name << " under set-up " << setup.name << " has no recorded hashes in "
                      << golden_path() << " (see the test's header to record them)";
        continue;
      }
      compare(rom.name, setup, got, found->second, frames);
    }
    if (write_path) write_golden(write_path, rom.name, lines);
  }
};

TEST_P(ConsoleIdentity, ShortSlice) {
  if (std::getenv("QC_IDENTITY_WRITE")) GTEST_SKIP() << "recording runs the long cases";
  check(kShortFrames, true);
}

TEST_P(ConsoleIdentity, LongRuns) {
  const char* wanted = std::getenv("QC_IDENTITY_LONG");
  const bool enabled = (wanted && std::string(wanted) == "1") || std::getenv("QC_IDENTITY_WRITE");
  if (!enabled) GTEST_SKIP() << "set QC_IDENTITY_LONG=1 (a Release build runs it as a slow test)";
  check(kLongFrames, false);
}

INSTANTIATE_TEST_SUITE_P(Roms, ConsoleIdentity, testing::ValuesIn(kRoms),
                         [](const testing::TestParamInfo<RomEntry>& info) {
                           std::string name = info.param.name;
                           name = name.substr(0, name.rfind('.'));
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace

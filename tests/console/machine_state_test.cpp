// The machine state blob: its layout, round trips that must be invisible to
// the game, and hostile blobs that must be refused without a trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/fnv1a.h"
#include "console/megadrive.h"
#include "console/state_fixture.h"

namespace {

// Exact size of every blob save_state produces, so a blob one byte short or long is refused. The
// offsets below show how it splits: main RAM starts at 67106 and ends at 67106 + 0x10000 = 132642,
// where Z80 RAM begins, leaving 140834 - 132642 = 8192 bytes for Z80 RAM at the end.
constexpr size_t kBlobBytes = 140834;

// Assembles size bytes starting at offset, lowest byte first; for example, bytes 0x2C then 0x01
// give 0x012C. The caller must keep offset + size within the blob and size at most 8.
uint64_t read_le(const std::vector<uint8_t>& blob, size_t offset, int size) {
  uint64_t v = 0;
  for (int i = 0; i < size; ++i) v |= uint64_t(blob[offset + size_t(i)]) << (8 * i);
  return v;
}

// Gives a machine that has run for a while, so its state differs from the state right after start.
std::unique_ptr<MegaDrive> busy_machine(int frames) {
  auto md = std::make_unique<MegaDrive>();
  state_fixture::start(*md);
  for (int i = 0; i < frames; ++i) md->run_frame();
  return md;
}

// What a run leaves behind, frame by frame: memories, picture and sound.
struct Trace {
  // Hash of main RAM after the last frame only.
  uint32_t ram = 0;
  uint32_t vram = 0;
  // FNV-1a hash chained through every frame's picture, so a single differing frame changes it.
  uint32_t picture = 0;
  std::vector<int32_t> audio;

  bool operator==(const Trace&) const = default;
};

// Runs frames with a fixed input pattern. Two runs that start from equal states must give equal
// Traces, because the input depends only on the frame index counted from zero.
Trace run_and_trace(MegaDrive& md, int frames) {
  Trace t;
  // The standard FNV-1a 32-bit offset basis, used to seed the chain.
  uint32_t picture = 2166136261u;
  for (int i = 0; i < frames; ++i) {
    // Sets bit 0x80 on pad 0 (Start, per the pad test) for 4 of every 90 frames: frames 0 to 3, 90
    // to 93, and so on.
    md.pads[0] = (i % 90) < 4 ? 0x80 : 0;
    md.run_frame();
    picture = fnv1a32(md.vdp.picture, sizeof md.vdp.picture, picture);
    // Takes two audio_out entries per audio frame, so audio_out must hold at least 2 *
    // audio_frames values after each frame.
    t.audio.insert(t.audio.end(), md.audio_out.begin(), md.audio_out.begin() + 2 * md.audio_frames);
  }
  t.ram = fnv1a32(md.ram, sizeof md.ram);
  t.vram = fnv1a32(md.vdp.vram, sizeof md.vdp.vram);
  t.picture = picture;
  return t;
}

// The blob plus the parts of the machine a refused load might disturb that
// the blob does not show.
struct Fingerprint {
  // The whole saved state; the other members catch changes a refused load could make outside it.
  std::vector<uint8_t> blob;
  int32_t current_line;
  uint8_t vblank;
  int32_t cpu_remainder;
  int32_t interrupt_level;

  explicit Fingerprint(const MegaDrive& md)
      : blob(md.save_state()),
        current_line(md.current_line),
        vblank(md.vdp.vblank),
        cpu_remainder(md.cpu_remainder),
        interrupt_level(md.cpu.interrupt_level) {}
  // Defaulted equality compares all five members in order.
  bool operator==(const Fingerprint&) const = default;
};

// Puts distinctive values into every chip, then reads each one back from its fixed little-endian
// offset and checks that the padding bytes stay zero.
TEST(MachineStateLayout, SizeHeaderAndFieldOffsetsOfEveryChip) {
  MegaDrive md;
  state_fixture::start(md);
  md.z80_bus_request = 1;
  md.z80_bank = 0x1AB;
  md.io_data[2] = 0x5A;
  // A value wider than 32 bits, so a 4-byte field would lose the high part.
  md.cpu_position = 0x123456789;
  md.z80_int_drop_line = 225;
  md.frame_count = 0x0102030405060708ull;
  md.module_vars[7] = 0xCAFEBABE;
  md.cpu.d[3] = 0xDEADBEEF;
  md.cpu.a[7] = 0x00FFFE00;
  md.cpu.pc = 0x00000204;
  // With flag_x and flag_c also set, the packed status register is 0x2700 | 0x10 | 0x01 = 0x2711,
  // which shows X saved as bit 4 and C as bit 0.
  md.cpu.sr_system = 0x2700;
  md.cpu.flag_x = 1;
  md.cpu.flag_c = 1;
  md.cpu.interrupt_level = 4;
  md.z80.b = 0x42;
  md.z80.h_ = 0x99;
  md.z80.iy = 0xBEEF;
  md.z80.interrupt_mode = 2;
  md.z80.ei_shield = 1;
  md.z80.extra_cycles = 6;
  md.vdp.vram[0x1234] = 0x77;
  md.vdp.cram[63] = 0x1FF;
  md.vdp.vsram[10] = 0x3AB;
  md.vdp.regs[23] = 0xC1;
  md.vdp.code = 0x21;
  md.vdp.address = 0xFACE;
  md.vdp.odd_frame = 1;
  md.vdp.hint_counter = 17;
  md.vdp.dma_busy_until = 5000;
  md.ym.state().channels[2].ops[1].total_level = 0x5C;
  md.ym.state().g.timer_a_period = 0x2BC;
  // Latches register 0x2A through port 2; the blob stores 0x12A, the register number with 0x100
  // added for the second port.
  md.ym.write_port(2, 0x2A);
  md.psg.state().periods[1] = 0x3C5;
  md.psg.state().lfsr = 0x4321;
  // 0.25 is saved as its IEEE-754 double bits, 0x3FD0000000000000.
  md.psg.state().tick_phase = 0.25;
  md.ram[0xFFFF] = 0xE7;
  md.z80_ram[0] = 0x31;

  const std::vector<uint8_t> blob = md.save_state();
  ASSERT_EQ(blob.size(), kBlobBytes);
  struct Field {
    const char* name;
    size_t offset;
    int size;
    uint64_t expected;
  };
  // Regions follow one another: VRAM takes 65536 bytes from 228, CRAM and VSRAM take 128 bytes
  // each as 2-byte entries (hence index times 2), and 24 VDP registers start at 66020.
  const Field fields[] = {
      {"magic", 0, 4, 0x54535651},
      {"version", 4, 4, 2},
      {"bus request", 8, 1, 1},
      {"Z80 reset", 9, 1, 0},
      {"bank", 12, 4, 0x1AB},
      {"port 3 data", 18, 1, 0x5A},
      {"68000 position", 24, 8, 0x123456789},
      {"drop line", 48, 4, 225},
      {"frame count", 56, 8, 0x0102030405060708ull},
      {"module word 7", 92, 4, 0xCAFEBABE},
      {"D3", 108, 4, 0xDEADBEEF},
      {"A7", 156, 4, 0x00FFFE00},
      {"PC", 168, 4, 0x204},
      {"status register", 172, 2, 0x2711},
      {"interrupt level", 175, 1, 4},
      {"Z80 B", 187, 1, 0x42},
      {"Z80 H'", 199, 1, 0x99},
      {"Z80 IY", 202, 2, 0xBEEF},
      {"Z80 interrupt mode", 212, 1, 2},
      {"Z80 EI shield", 220, 4, 1},
      {"Z80 extra cycles", 224, 4, 6},
      {"VRAM 0x1234", 228 + 0x1234, 1, 0x77},
      {"CRAM 63", 65764 + 126, 2, 0x1FF},
      {"VSRAM 10", 65892 + 20, 2, 0x3AB},
      {"register 23", 66020 + 23, 1, 0xC1},
      {"VDP code", 66053, 1, 0x21},
      {"odd frame", 66061, 1, 1},
      {"VDP address", 66062, 2, 0xFACE},
      {"horizontal counter", 66068, 4, 17},
      {"DMA busy", 66076, 8, 5000},
      {"YM channel 3 operator 3 total level", state_fixture::ym_op(2, 1) + 21, 1, 0x5C},
      {"YM timer A period", state_fixture::kYmGlobals + 18, 2, 0x2BC},
      {"YM port latch", state_fixture::kYmGlobals + 0, 2, 0x12A},
      {"PSG tone 1 period", 67054, 2, 0x3C5},
      {"PSG shift register", 67096, 2, 0x4321},
      {"PSG tick phase", 67098, 8, 0x3FD0000000000000},
      {"RAM end", 67106 + 0xFFFF, 1, 0xE7},
      {"Z80 RAM start", 132642, 1, 0x31},
  };
  for (const Field& f : fields) EXPECT_EQ(read_le(blob, f.offset, f.size), f.expected) << f.name;
  // Padding must be zero so that the blob depends only on machine state and a save after a load is
  // byte-identical.
  const size_t zero_bytes[] = {11,  22,    23,    52,    55,    218,   219,  221,
                               223, 66044, 66051, 66066, 66067, 66072, 66075};
  for (size_t offset : zero_bytes) EXPECT_EQ(blob[offset], 0) << "padding at " << offset;
}

TEST(MachineStateRoundTrip, LoadedMachineContinuesExactlyAsTheOriginal) {
  auto original = busy_machine(30);
  const std::vector<uint8_t> blob = original->save_state();
  // Taken after saving, so the original and the loaded machine run the same 40 frames from the
  // same point.
  const Trace expected = run_and_trace(*original, 40);

  MegaDrive fresh;
  state_fixture::start(fresh);
  ASSERT_TRUE(fresh.load_state(blob));
  // Any field left out by the loader, or moved by it, would show here as a byte difference.
  EXPECT_EQ(fresh.save_state(), blob) << "save after load reproduces the blob";
  EXPECT_TRUE(run_and_trace(fresh, 40) == expected);
}

TEST(MachineStateRoundTrip, StateRightAfterResetGivesIdenticalFrames) {
  MegaDrive a;
  state_fixture::start(a);
  const std::vector<uint8_t> blob = a.save_state();
  MegaDrive b;
  b.load_rom(state_fixture::rom());
  b.reset();
  // Run b elsewhere first: the load must replace everything that matters.
  for (int i = 0; i < 3; ++i) b.run_frame();
  ASSERT_TRUE(b.load_state(blob));
  EXPECT_TRUE(run_and_trace(b, 20) == run_and_trace(a, 20));
}

TEST(MachineStateRoundTrip, YmPortLatchTravels) {
  auto md = busy_machine(2);
  md->ym.write_port(0, 0x2A);
  const std::vector<uint8_t> blob = md->save_state();
  MegaDrive fresh;
  state_fixture::start(fresh);
  fresh.ym.write_port(2, 0x30);
  ASSERT_TRUE(fresh.load_state(blob));
  EXPECT_EQ(fresh.ym.latched_register(), 0x2A);
  // A data write now reaches the DAC, as it would have on the original.
  fresh.ym.write_port(1, 0xC0);
  // (0xC0 - 128) * 64 = 4096; the write reaches the DAC only because the loaded latch, not 0x30,
  // selects 0x2A.
  EXPECT_EQ(fresh.ym.state().g.dac_value, (0xC0 - 128) * 64);
}

TEST(MachineStateLoad, InterruptLevelFollowsTheRestoredFlags) {
  struct Case {
    uint8_t vint, hint, reg0, reg1;
    int level;
  };
  // From the cases: level 6 needs vint pending and reg1 bit 0x20; level 4 needs hint pending and
  // reg0 bit 0x10; vint wins when both are enabled. In {1,1,0x10,0x00} vint is disabled, so the
  // result is 4.
  const Case cases[] = {
      {1, 0, 0x00, 0x20, 6}, {1, 1, 0x10, 0x20, 6}, {1, 1, 0x10, 0x00, 4},
      {0, 1, 0x10, 0x20, 4}, {1, 1, 0x00, 0x00, 0}, {0, 0, 0x10, 0x20, 0},
  };
  for (const Case& c : cases) {
    MegaDrive source;
    state_fixture::start(source);
    source.vdp.vint_pending = c.vint;
    source.vdp.hint_pending = c.hint;
    source.vdp.regs[0] = c.reg0;
    source.vdp.regs[1] = c.reg1;
    source.cpu.interrupt_level = 0;  // stale on purpose: the load recomputes it
    MegaDrive target;
    state_fixture::start(target);
    // A stale 7 would survive if the load copied the level instead of recomputing it.
    target.cpu.interrupt_level = 7;
    ASSERT_TRUE(target.load_state(source.save_state()));
    EXPECT_EQ(target.cpu.interrupt_level, c.level)
        << int(c.vint) << int(c.hint) << int(c.reg0) << int(c.reg1);
  }
}

TEST(MachineStateLoad, WrongSizeMagicOrVersionIsRefused) {
  auto md = busy_machine(3);
  const std::vector<uint8_t> blob = md->save_state();
  const Fingerprint before(*md);
  std::vector<uint8_t> shorter(blob.begin(), blob.end() - 1);
  std::vector<uint8_t> longer = blob;
  longer.push_back(0);
  EXPECT_FALSE(md->load_state(shorter));
  EXPECT_FALSE(md->load_state(longer));
  // A null pointer is refused even when the size is right.
  EXPECT_FALSE(md->load_state(nullptr, kBlobBytes));
  EXPECT_FALSE(md->load_state(std::vector<uint8_t>{}));
  for (const auto& c : state_fixture::corruptions()) {
    // Only corruptions within the first 8 bytes, the magic and the version, belong to this test.
    if (c.offset >= 8) continue;
    std::vector<uint8_t> bad = blob;
    state_fixture::apply(bad, c);
    EXPECT_FALSE(md->load_state(bad)) << c.field;
  }
  EXPECT_TRUE(Fingerprint(*md) == before);
}

TEST(MachineStateLoad, EveryOutOfRangeFieldRefusesTheWholeBlob) {
  auto md = busy_machine(3);
  const std::vector<uint8_t> blob = md->save_state();
  // A second, different machine state to load over: a refusal must leave it
  // exactly as it is, not half-way to the blob.
  auto target = busy_machine(7);
  const Fingerprint before(*target);
  for (const auto& c : state_fixture::corruptions()) {
    std::vector<uint8_t> bad = blob;
    state_fixture::apply(bad, c);
    // A corruption that changed nothing would load and make the refusal check fail for the wrong
    // reason.
    ASSERT_NE(bad, blob) << c.field << ": the corruption changes nothing";
    EXPECT_FALSE(target->load_state(bad)) << c.field;
    EXPECT_TRUE(Fingerprint(*target) == before) << c.field;
  }
  // Shows that the refusals came from the corruptions, not from a target that cannot load at all.
  EXPECT_TRUE(target->load_state(blob)) << "the untouched blob loads";
}

TEST(MachineStateLoad, ValuesAtTheEdgeOfTheirRangesLoad) {
  auto md = busy_machine(2);
  std::vector<uint8_t> blob = md->save_state();
  // Accepted limits: drop line from -1 (written as 0xFFFFFFFF) to 261, bank up to 0x1FF, and a
  // tick phase of 0x3FEFFFFFFFFFFFFF, the largest double below 1.0.
  const state_fixture::Corruption edges[] = {
      {"PAL", 10, 1, 1},
      {"bank 0x1FF", 12, 4, 0x1FF},
      {"drop line -1", 48, 4, 0xFFFFFFFF},
      {"drop line 261", 48, 4, 261},
      {"68000 far ahead after a DMA stall", 24, 8, 40 * state_fixture::kNtscFrame},
      {"audio a little behind", 40, 8, uint64_t(-1007)},
      {"status register all valid bits", 172, 2, 0xA71F},
      {"horizontal counter 255", 66068, 4, 255},
      {"YM attenuation 1023", state_fixture::ym_op(0, 0) + 8, 4, 1023},
      {"YM DAC value -8192", state_fixture::kYmGlobals + 32, 4, uint64_t(-8192)},
      {"PSG tick phase just under 1", 67098, 8, 0x3FEFFFFFFFFFFFFF},
  };
  for (const auto& e : edges) {
    std::vector<uint8_t> edge = blob;
    state_fixture::apply(edge, e);
    MegaDrive target;
    state_fixture::start(target);
    EXPECT_TRUE(target.load_state(edge)) << e.field;
    // Running a frame checks that these edge values do not break emulation after they are loaded.
    target.run_frame();
  }
}

// Real programs: save after a while, keep running; a fresh machine given the
// blob must produce the same memories, pictures and sound.
std::string rom_path(const std::string& name) {
  // QC_ROMS overrides the default, which is the roms folder under QC_TESTDATA_DIR.
  const char* folder = std::getenv("QC_ROMS");
  return std::string(folder ? folder : QC_TESTDATA_DIR "/roms") + "/" + name;
}

#if defined(__SANITIZE_ADDRESS__)
// Fewer frames under AddressSanitizer, detected through the GCC macro or through Clang's
// __has_feature.
constexpr int kRomFrames = 300;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kRomFrames = 300;
#else
constexpr int kRomFrames = 600;
#endif
#else
constexpr int kRomFrames = 600;
#endif

class RomStateRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(RomStateRoundTrip, FreshMachineContinuesIdentically) {
  std::ifstream in(rom_path(GetParam()), std::ios::binary);
  if (!in) GTEST_SKIP() << "ROM not available: " << GetParam();
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  auto original = std::make_unique<MegaDrive>();
  ASSERT_TRUE(original->load_rom(image));
  original->reset();
  // Warm-up run; its trace is discarded and only puts the game in a busy state before saving.
  run_and_trace(*original, kRomFrames);
  const std::vector<uint8_t> blob = original->save_state();
  const Trace expected = run_and_trace(*original, kRomFrames);

  auto fresh = std::make_unique<MegaDrive>();
  ASSERT_TRUE(fresh->load_rom(image));
  fresh->reset();
  // Loads over a machine that has only been reset, so everything needed to continue must come from
  // the blob.
  ASSERT_TRUE(fresh->load_state(blob));
  const Trace replay = run_and_trace(*fresh, kRomFrames);
  EXPECT_EQ(replay.ram, expected.ram);
  EXPECT_EQ(replay.vram, expected.vram);
  EXPECT_EQ(replay.picture, expected.picture);
  // The sizes are compared first so that a length mismatch is reported plainly before the full
  // comparison.
  EXPECT_EQ(replay.audio.size(), expected.audio.size());
  EXPECT_TRUE(replay.audio == expected.audio);
}

INSTANTIATE_TEST_SUITE_P(Homebrew, RomStateRoundTrip,
                         testing::Values("sgdk-hello-world.bin", "sgdk-cube-3d.bin", "sgdk-partic.bin",
                                         "sgdk-hilight-shadow.bin", "sgdk-hint-scaling.bin",
                                         "sgdk-joy-test.bin", "sgdk-multitasking.bin"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // Removes the 5-character prefix and the 4-character suffix:
                           // "sgdk-hello-world.bin" (20 chars) gives substr(5, 11) =
                           // "hello-world", which becomes hello_world, since gtest names allow
                           // only letters, digits and underscores.
                           name = name.substr(5, name.size() - 9);
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

}  // namespace

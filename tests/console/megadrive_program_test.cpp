// The machine running our own 68000 programs (tests/console/fixtures): the
// line loop and its interrupts, exceptions, ports, hooks, patches and calling
// game routines.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "console/megadrive.h"

namespace {

constexpr uint32_t kCount = 0x0000;
constexpr uint32_t kStackedPc = 0x0100;
constexpr uint32_t kStackedSr = 0x0200;
constexpr uint32_t kIdleSr = 0x0290;
constexpr uint32_t kHandlerSr = 0x0300;
constexpr uint32_t kResults = 0x0400;
constexpr uint32_t kDone = 0x07FC;

constexpr int kVectorDivide = 5;
constexpr int kVectorIllegal = 4;
constexpr int kVectorPrivilege = 8;
constexpr int kVectorLineA = 10;
constexpr int kVectorLineF = 11;
constexpr int kVectorLevel4 = 28;
constexpr int kVectorLevel6 = 30;
constexpr int kVectorTrap5 = 37;

std::vector<uint8_t> read_fixture(const std::string& name) {
  std::ifstream in(std::string(QC_FIXTURE_DIR) + "/" + name + ".bin", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Program {
 public:
  explicit Program(const std::string& name) : md(std::make_unique<MegaDrive>()) {
    const std::vector<uint8_t> image = read_fixture(name);
    EXPECT_TRUE(md->load_rom(image)) << "fixture " << name << " missing";
    md->reset();
  }

  uint32_t ram32(uint32_t offset) const {
    return uint32_t(md->ram[offset]) << 24 | uint32_t(md->ram[offset + 1]) << 16 |
           uint32_t(md->ram[offset + 2]) << 8 | md->ram[offset + 3];
  }
  uint16_t ram16(uint32_t offset) const { return uint16_t(md->ram[offset] << 8 | md->ram[offset + 1]); }
  void set_ram16(uint32_t offset, uint16_t value) {
    md->ram[offset] = uint8_t(value >> 8);
    md->ram[offset + 1] = uint8_t(value);
  }
  uint32_t count(int vector) const { return ram32(kCount + 4 * vector); }
  uint32_t stacked_pc(int vector) const { return ram32(kStackedPc + 4 * vector); }
  uint16_t stacked_sr(int vector) const { return ram16(kStackedSr + 2 * vector); }
  uint16_t handler_sr(int vector) const { return ram16(kHandlerSr + 2 * vector); }
  // Entry i of the program's label table at 0x100.
  uint32_t label(int i) const {
    const uint32_t at = 0x100 + 4 * uint32_t(i);
    return uint32_t(md->rom[at]) << 24 | uint32_t(md->rom[at + 1]) << 16 | uint32_t(md->rom[at + 2]) << 8 |
           md->rom[at + 3];
  }
  bool finished() const { return ram32(kDone) == 0x600DF00Du; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) md->run_frame();
  }

  std::unique_ptr<MegaDrive> md;
};

TEST(MachineInterrupts, MaskDecidesWhichLevelsAreTaken) {
  Program p("idle_loop");
  p.md->vdp.regs[0] = 0x14;  // horizontal interrupts on
  p.md->vdp.regs[1] = 0x64;  // display and vertical interrupts on
  p.md->vdp.regs[10] = 2;

  p.set_ram16(kIdleSr, 0x2700);
  p.frames(2);
  EXPECT_EQ(p.count(kVectorLevel6), 0u);
  EXPECT_EQ(p.count(kVectorLevel4), 0u);
  EXPECT_GT(p.ram32(kResults), 100u);

  p.set_ram16(kIdleSr, 0x2600);  // level 6 waits while the mask is 6
  p.frames(1);
  EXPECT_EQ(p.count(kVectorLevel6), 0u);

  // The interrupt left pending while masked is taken as soon as the mask
  // opens, then one more arrives per frame.
  p.set_ram16(kIdleSr, 0x2500);
  p.frames(1);
  EXPECT_EQ(p.count(kVectorLevel6), 2u);
  p.frames(1);
  EXPECT_EQ(p.count(kVectorLevel6), 3u);
  EXPECT_EQ(p.count(kVectorLevel4), 0u);
  EXPECT_EQ(p.handler_sr(kVectorLevel6) & 0xFF00, 0x2600);
  EXPECT_EQ(p.stacked_sr(kVectorLevel6) & 0xFF00, 0x2500);
}

TEST(MachineInterrupts, HorizontalCounterOverAFrame) {
  struct Case {
    uint8_t reload;
    uint32_t per_frame;  // lines 0..224 with the counter running out
  };
  for (const Case c : {Case{0, 225}, Case{2, 75}, Case{223, 1}, Case{255, 0}}) {
    Program p("idle_loop");
    p.md->vdp.regs[0] = 0x14;
    p.md->vdp.regs[1] = 0x44;  // display on, vertical interrupt off
    p.md->vdp.regs[10] = c.reload;
    p.set_ram16(kIdleSr, 0x2300);
    p.frames(1);  // the counter starts from 0 after reset
    const uint32_t before = p.count(kVectorLevel4);
    p.frames(3);
    EXPECT_EQ(p.count(kVectorLevel4) - before, 3 * c.per_frame) << "reload " << int(c.reload);
    EXPECT_EQ(p.count(kVectorLevel6), 0u);
  }
}

TEST(MachineInterrupts, Z80LineIsHighForTheFirstBlankingLineOnly) {
  Program p("idle_loop");
  p.set_ram16(kIdleSr, 0x2700);
  std::set<std::pair<int, int>> seen;  // (line, Z80 interrupt line)
  p.md->add_exec_hook(0x104, [&](MegaDrive& md) { seen.emplace(md.current_line, md.z80.interrupt_line); });
  p.frames(2);
  for (const auto& [line, level] : seen) EXPECT_EQ(level, line == 224 ? 1 : 0) << "line " << line;
  EXPECT_TRUE(seen.count({224, 1}));
  EXPECT_TRUE(seen.count({225, 0}));
}

TEST(MachineInterrupts, OverclockRunsMoreInstructionsButTheSameAudio) {
  uint32_t loops[2];
  int audio[2];
  const int speeds[2] = {100, 200};
  for (int i = 0; i < 2; ++i) {
    Program p("idle_loop");
    p.set_ram16(kIdleSr, 0x2700);
    p.md->set_cpu_speed(speeds[i]);
    p.frames(1);
    const uint32_t start = p.ram32(kResults);
    p.frames(1);
    loops[i] = p.ram32(kResults) - start;
    audio[i] = p.md->audio_frames;
  }
  EXPECT_NEAR(double(loops[1]) / loops[0], 2.0, 0.02);
  EXPECT_EQ(audio[0], audio[1]);
  EXPECT_GE(audio[0], 888);
  EXPECT_LE(audio[0], 889);
}

TEST(MachineExceptions, EachFaultTakesItsVectorWithTheRightReturnAddress) {
  Program p("exceptions");
  p.frames(1);
  ASSERT_TRUE(p.finished());
  struct Case {
    int vector;
    int label;  // index into the label table of the stacked address
  };
  const Case cases[] = {
      {kVectorTrap5, 0},  {kVectorDivide, 1}, {kVectorIllegal, 2},   {kVectorLineA, 3},
      {kVectorLineF, 4},  {kVectorPrivilege, 5}, {kVectorLevel6, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(p.count(c.vector), 1u) << "vector " << c.vector;
    EXPECT_EQ(p.stacked_pc(c.vector), p.label(c.label)) << "vector " << c.vector;
    EXPECT_EQ(p.handler_sr(c.vector) & 0x2000, 0x2000) << "handlers run in supervisor mode";
  }
  EXPECT_EQ(p.stacked_sr(kVectorPrivilege) & 0xFF00, 0x0000);  // raised in user mode
  EXPECT_EQ(p.ram32(kResults + 4), 0x00FFFD00u);                // the user stack was active
  EXPECT_EQ(p.ram16(kResults + 8) & 0xFF00, 0x2000);            // trap #15 restored supervisor mode
  EXPECT_EQ(p.ram32(kResults + 12), 100u);                      // dividing by zero kept d0
  // STOP slept until the vertical interrupt at the first blanking line.
  EXPECT_EQ(p.ram16(kResults + 16) >> 8, 0xE0);
  EXPECT_EQ(p.handler_sr(kVectorLevel6) & 0xFF00, 0x2600);
  EXPECT_FALSE(p.md->cpu.stopped);
}

TEST(MachinePorts, BusRequestAndPadsAsSeenByCode) {
  Program p("ports");
  p.md->pads[0] = 0x00D1;  // Up, B, A, Start
  p.frames(1);
  ASSERT_TRUE(p.finished());
  EXPECT_EQ(p.ram16(kResults), 0x0100);
  EXPECT_EQ(p.ram16(kResults + 2), 0x0000);
  EXPECT_EQ(p.md->ram[kResults + 4], 1);
  EXPECT_EQ(p.md->ram[kResults + 5], 0x6E);  // TH high: C B R L D U, held read 0
  EXPECT_EQ(p.md->ram[kResults + 6], 0x02);  // TH low: Start A 0 0 D U
  EXPECT_EQ(p.md->ram[kResults + 7], 0xA0);
}

class RoutinesProgram : public Program {
 public:
  RoutinesProgram() : Program("routines") {}
  uint32_t loop() const { return label(0); }
  uint32_t after_first_count() const { return label(1); }
  uint32_t patch_site() const { return label(2); }
  uint32_t returns() const { return label(3); }
  uint32_t never_returns() const { return label(4); }
  uint32_t first_count() const { return ram32(kResults); }
  uint32_t second_count() const { return ram32(kResults + 4); }
};

TEST(MachineHooks, HookThatRedirectsSkipsTheInstruction) {
  RoutinesProgram p;
  int calls = 0;
  const uint32_t target = p.after_first_count();
  p.md->add_exec_hook(p.loop(), [&](MegaDrive& md) {
    ++calls;
    md.cpu.pc = target;
  });
  p.frames(1);
  EXPECT_GT(calls, 100);
  EXPECT_EQ(p.first_count(), 0u);
  EXPECT_EQ(p.second_count(), uint32_t(calls));
}

TEST(MachineHooks, HookThatKeepsThePcRunsOncePerArrival) {
  RoutinesProgram p;
  int calls = 0;
  p.md->add_exec_hook(p.loop(), [&](MegaDrive& md) {
    ++calls;
    md.cpu.slice_target = 0;  // end the slice right after the hook
  });
  p.frames(2);
  EXPECT_GT(calls, 100);
  // Every arrival ran the hook exactly once and then the instruction.
  EXPECT_EQ(p.first_count(), uint32_t(calls));
}

TEST(MachineHooks, HooksMayChangeTheHookTableWhileRunning) {
  RoutinesProgram p;
  int first = 0, second = 0;
  const uint32_t loop = p.loop();
  p.md->add_exec_hook(loop, [&, loop](MegaDrive& md) {
    ++first;
    md.add_exec_hook(loop, [&](MegaDrive& inner) {
      ++second;
      if (second == 3) inner.clear_exec_hooks();
    });
  });
  p.frames(1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 3);
  EXPECT_GT(p.first_count(), 10u);
}

TEST(MachinePatches, MatchingPatchTakesEffectAndFixesTheChecksum) {
  RoutinesProgram p;
  const uint32_t site = p.patch_site();
  EXPECT_EQ(p.md->apply_rom_patches({{site, {0x9999}, {0x7005}}}), 0);
  EXPECT_EQ(p.md->rom, p.md->rom_pristine);
  // A patch that lands outside the image changes nothing.
  EXPECT_EQ(p.md->apply_rom_patches({{0x3FFFF0, {}, {0x1234}}}), 0);
  EXPECT_EQ(p.md->rom, p.md->rom_pristine);

  ASSERT_EQ(p.md->apply_rom_patches({{site, {0x7001}, {0x7005}}, {site, {0x7005}, {0x7007}}}), 2);
  p.frames(1);
  EXPECT_EQ(p.ram32(kResults + 8), 7u);  // the second patch saw the first one's word

  uint16_t sum = 0;
  for (size_t j = 0x200; j + 1 < p.md->rom.size(); j += 2) sum = uint16_t(sum + (p.md->rom[j] << 8 | p.md->rom[j + 1]));
  EXPECT_EQ(p.md->rom[0x18E] << 8 | p.md->rom[0x18F], sum);

  // Re-patching starts again from the pristine image.
  EXPECT_EQ(p.md->apply_rom_patches({{site, {0x7001}, {0x7002}}}), 1);
  p.frames(1);
  EXPECT_EQ(p.ram32(kResults + 8), 2u);
}

TEST(MachinePatches, SafeOnlyAwayFromThePcAndReturnAddresses) {
  RoutinesProgram p;
  p.frames(1);
  const uint32_t site = p.patch_site();
  p.md->cpu.pc = site;
  EXPECT_FALSE(p.md->rom_patches_safe({{site, {}, {0x7005}}}));
  EXPECT_TRUE(p.md->rom_patches_safe({{site + 0x100, {}, {0x4E71}}}));
  EXPECT_TRUE(p.md->rom_patches_safe({{site, {0x1111}, {0x7005}}}));  // would not apply

  // A return address on the stack pointing just before the changed word.
  p.md->cpu.pc = p.returns();
  const uint32_t sp = p.md->cpu.a[7] & 0xFFFF;
  const uint32_t ret = site + 0x100 - 4;
  p.md->ram[sp + 8 + 1] = uint8_t(ret >> 16);
  p.md->ram[sp + 8 + 2] = uint8_t(ret >> 8);
  p.md->ram[sp + 8 + 3] = uint8_t(ret);
  EXPECT_FALSE(p.md->rom_patches_safe({{site + 0x100, {}, {0x4E71}}}));
  EXPECT_TRUE(p.md->rom_patches_safe({{site + 0x110, {}, {0x4E71}}}));
}

TEST(MachineCallSubroutine, ReturnsTimesOutAndWorksFromUserMode) {
  RoutinesProgram p;
  p.frames(1);
  const uint32_t sp = p.md->cpu.a[7];
  EXPECT_TRUE(p.md->call_subroutine(p.returns()));
  EXPECT_EQ(p.ram32(kResults + 12), 0xC0FFEEu);
  EXPECT_EQ(p.md->cpu.a[7], sp);
  EXPECT_EQ(p.md->cpu.status_register() & 0xFF00, 0x2700);
  EXPECT_TRUE(p.md->cpu.stopped);
  EXPECT_EQ(p.md->z80_reset, 0);

  EXPECT_FALSE(p.md->call_subroutine(p.never_returns()));

  // Called while the game was in user mode: the routine still returns.
  p.md->cpu.set_status_register(0x0000);
  p.md->cpu.a[7] = 0x00FFF000;
  EXPECT_TRUE(p.md->call_subroutine(p.returns()));
  EXPECT_EQ(p.ram32(kResults + 16), 2u);
  EXPECT_EQ(p.md->cpu.usp, 0x00FFF000u);
}

// Only the 68000 runs, for at most 2,000,000 cycles in slices of 4000; the
// trace callback comes back and the Z80 is let go afterwards.
TEST(MachineCallSubroutine, RunsThe68000AloneAndReleasesTheZ80) {
  RoutinesProgram p;
  p.frames(1);
  p.md->z80_bus_request = 1;
  p.md->z80_reset = 1;
  const M68kPcCallback own_trace = [](void*, uint32_t) {};
  p.md->cpu.trace = own_trace;
  const int64_t cpu_position = p.md->cpu_position, z80_position = p.md->z80_position;
  const int64_t audio_position = p.md->audio_position;
  const uint64_t frame_count = p.md->frame_count, total = p.md->cpu.total_cycles;

  EXPECT_FALSE(p.md->call_subroutine(p.never_returns()));
  const uint64_t ran = p.md->cpu.total_cycles - total;
  EXPECT_GE(ran, 2000000u);
  EXPECT_LT(ran, 2000000u + 4000u + 20u);
  EXPECT_EQ(p.md->cpu_position, cpu_position);
  EXPECT_EQ(p.md->z80_position, z80_position);
  EXPECT_EQ(p.md->audio_position, audio_position);
  EXPECT_EQ(p.md->frame_count, frame_count);
  EXPECT_EQ(p.md->cpu.trace, own_trace);
  EXPECT_EQ(p.md->z80_bus_request, 0);
  EXPECT_EQ(p.md->z80_reset, 0);
  EXPECT_TRUE(p.md->cpu.stopped);
}

}  // namespace

// The frame loop's bookkeeping around the processors: vertical blanking and
// its hook, the interrupt levels and their acknowledgement, the scheduler's
// clocks, the overclock, and what construction and `reset` leave behind.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/megadrive.h"

namespace {

constexpr uint32_t kIdleSr = 0x0290;

// The idle_loop fixture: the 68000 keeps loading its status register from RAM.
std::unique_ptr<MegaDrive> idle_machine(uint16_t sr = 0x2700) {
  std::ifstream in(std::string(QC_FIXTURE_DIR) + "/idle_loop.bin", std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto md = std::make_unique<MegaDrive>();
  EXPECT_TRUE(md->load_rom(image));
  md->reset();
  md->ram[kIdleSr] = uint8_t(sr >> 8);
  md->ram[kIdleSr + 1] = uint8_t(sr);
  return md;
}

TEST(MegaDriveFrame, EndOfFrameBookkeeping) {
  auto md = idle_machine();
  const int64_t length = md->frame_cycles();
  ASSERT_EQ(length, 896040);
  struct Case {
    int64_t dma_busy_before, dma_busy_after;
  };
  for (const Case c : {Case{length + 100, 100}, Case{length - 50, 0}, Case{0, 0}}) {
    const uint8_t odd = md->vdp.odd_frame;
    const uint64_t frames = md->frame_count;
    md->vdp.dma_busy_until = c.dma_busy_before;
    md->run_frame();
    EXPECT_EQ(md->vdp.dma_busy_until, c.dma_busy_after);
    EXPECT_EQ(md->vdp.odd_frame, odd ^ 1);
    EXPECT_EQ(md->frame_count, frames + 1);
    // Each clock now counts from the start of the next frame.
    EXPECT_GE(md->cpu_position, 0);
    EXPECT_LT(md->cpu_position, 200);
    EXPECT_GE(md->z80_position, 0);
    EXPECT_LT(md->z80_position, 15);
    EXPECT_LE(md->audio_position, 0);
    EXPECT_GT(md->audio_position, -MegaDrive::kAudioDivider);
    EXPECT_TRUE(md->audio_frames == 888 || md->audio_frames == 889) << md->audio_frames;
  }
}

// Vertical blanking starts at line A (224, or 240 with register 1 bit 3): the
// flag goes up, the hook runs, then the interrupt becomes pending. The flag
// stays up until line 0 of the next frame.
TEST(MegaDriveFrame, VerticalBlankingStartsAtTheActiveLineCount) {
  for (const int active : {224, 240}) {
    SCOPED_TRACE(active);
    auto md = idle_machine();
    md->vdp.regs[1] = uint8_t(0x64 | (active == 240 ? 0x08 : 0));
    struct Seen {
      int line;
      int vblank, vint_pending, level;
    };
    std::vector<Seen> seen;
    md->vblank_hook = [&](MegaDrive& m) {
      seen.push_back({m.vdp.current_line, m.vdp.vblank, m.vdp.vint_pending, m.cpu.interrupt_level});
    };
    std::vector<std::pair<int, int>> flag_by_line;
    md->add_exec_hook(0x104, [&](MegaDrive& m) { flag_by_line.emplace_back(m.current_line, m.vdp.vblank); });
    md->run_frame();
    md->run_frame();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].line, active);
    EXPECT_EQ(seen[0].vblank, 1);
    EXPECT_EQ(seen[0].vint_pending, 0);
    EXPECT_EQ(seen[0].level, 0);
    EXPECT_EQ(md->cpu.interrupt_level, 6);  // masked by the program: still pending
    ASSERT_FALSE(flag_by_line.empty());
    for (const auto& [line, flag] : flag_by_line) EXPECT_EQ(flag, line >= active ? 1 : 0) << "line " << line;
  }
}

// The level the 68000 sees after a frame with every interrupt masked.
TEST(MegaDriveFrame, InterruptLevelFromPendingAndEnabledInterrupts) {
  struct Case {
    uint8_t reg0, reg1;
    int level;
  };
  const Case cases[] = {
      {0x14, 0x64, 6},  // both enabled: vertical wins
      {0x14, 0x44, 4},  // horizontal only (pending on every line with register 10 = 0)
      {0x04, 0x44, 0},  // neither enabled
      {0x04, 0x64, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.reg0) << " " << int(c.reg1));
    auto md = idle_machine();
    md->vdp.regs[0] = c.reg0;
    md->vdp.regs[1] = c.reg1;
    md->vdp.regs[10] = 0;
    md->run_frame();
    EXPECT_EQ(md->cpu.interrupt_level, c.level);
    EXPECT_EQ(md->vdp.vint_pending, 1);
  }
}

// Acknowledging clears the pending flag of the level taken, recomputes the
// level from what is still pending and asks for the autovector.
TEST(MegaDriveFrame, AcknowledgeClearsThePendingFlagAndRecomputes) {
  struct Case {
    int acknowledged;
    uint8_t vint, hint, reg0, reg1;
    uint8_t vint_after, hint_after;
    int level_after;
  };
  const Case cases[] = {
      {6, 1, 1, 0x14, 0x64, 0, 1, 4},                                  // the horizontal one comes next
      {6, 1, 1, 0x04, 0x64, 0, 1, 0},                                  // ...unless it is disabled
      {4, 1, 1, 0x14, 0x44, 1, 0, 0},                                  // vertical pending but disabled
      {4, 0, 1, 0x14, 0x64, 0, 0, 0}, {5, 1, 1, 0x14, 0x64, 1, 1, 6},  // another level clears nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.acknowledged);
    auto md = idle_machine();
    md->vdp.vint_pending = c.vint;
    md->vdp.hint_pending = c.hint;
    md->vdp.regs[0] = c.reg0;
    md->vdp.regs[1] = c.reg1;
    EXPECT_LT(md->cpu.bus.acknowledge(md->cpu.bus.user, c.acknowledged), 0);
    EXPECT_EQ(md->vdp.vint_pending, c.vint_after);
    EXPECT_EQ(md->vdp.hint_pending, c.hint_after);
    EXPECT_EQ(md->cpu.interrupt_level, c.level_after);
  }
}

// The scheduler accounts for every 68000 cycle in 1/256 master cycles, and the
// Z80's clock either runs in whole Z80 cycles or follows while it is held.
TEST(MegaDriveFrame, RunUntilAccountsForEveryCycle) {
  struct Case {
    int speed;
    uint8_t z80_reset, bus_request;
  };
  const Case cases[] = {{100, 1, 0}, {100, 0, 0}, {100, 0, 1}, {200, 0, 0}, {137, 1, 0}, {400, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << "% reset " << int(c.z80_reset) << " request "
                                    << int(c.bus_request));
    auto md = idle_machine();
    md->set_cpu_speed(c.speed);
    md->z80_reset = c.z80_reset;
    md->z80_bus_request = c.bus_request;  // Z80 RAM is all NOPs
    for (const int64_t target : {1, 1140, 1141, 3420, 10000}) {
      md->run_until(target);
      EXPECT_EQ(md->cpu_position * 256 + md->cpu_remainder, int64_t(md->cpu.total_cycles) * md->cpu_divider);
      EXPECT_GE(md->cpu_position, target);
      EXPECT_LT(md->cpu_position, target + 40 * md->cpu_divider / 256);  // one instruction over at most
      EXPECT_GE(md->z80_position, target);
      if (c.z80_reset || c.bus_request) {
        EXPECT_EQ(md->z80_position, target);
      } else {
        EXPECT_LT(md->z80_position, target + 15 * 4);
        EXPECT_EQ(md->z80_position % 15, 0);
      }
    }
  }
}

TEST(MegaDriveFrame, CpuSpeedSetsTheDividerForCpuAndVdp) {
  struct Case {
    int percent, divider;
  };
  for (const Case c :
       {Case{100, 1792}, Case{50, 1792}, Case{150, 1194}, Case{200, 896}, Case{400, 448}, Case{1000, 448}}) {
    MegaDrive md;
    md.set_cpu_speed(c.percent);
    EXPECT_EQ(md.cpu_divider, c.divider) << c.percent;
    EXPECT_EQ(md.vdp.cpu_divider, c.divider) << c.percent;
  }
}

// Construction and `reset`: what power-on looks like, and what a reset keeps.
TEST(MegaDriveFrame, ResetRestoresPowerOnStateButKeepsRomAndHooks) {
  auto md = idle_machine();
  EXPECT_EQ(md->cpu_divider, 1792);
  EXPECT_EQ(md->fm_gain, 1.0f);
  EXPECT_EQ(md->psg_gain, 1.0f);
  EXPECT_EQ(md->z80_int_drop_line, -1);

  ASSERT_EQ(md->apply_rom_patches({{0x8000, {}, {0x4E71}}}), 1);
  int hook_calls = 0;
  md->add_exec_hook(0x104, [&](MegaDrive&) { ++hook_calls; });
  md->vblank_hook = [](MegaDrive&) {};
  md->rom_write_hook = [](MegaDrive&, unsigned, unsigned short, int) {};
  md->set_cpu_speed(200);
  md->bus_write8(0xA11200, 1);
  md->run_frame();
  md->module_vars[3] = 7;
  md->z80_ram[5] = 1;
  md->z80_bank = 0x155;
  md->z80_bus_request = 1;
  md->io_data[1] = 0;
  md->io_control[2] = 0x40;
  md->z80.b = 0x12;
  md->z80.pc = 0x345;
  md->z80.interrupt_line = 1;
  const std::vector<uint8_t> patched = md->rom;

  md->reset();
  EXPECT_EQ(md->module_vars[3], 0u);
  EXPECT_EQ(md->ram[kIdleSr], 0);
  EXPECT_EQ(md->z80_ram[5], 0);
  EXPECT_EQ(md->z80_bank, 0);
  EXPECT_EQ(md->z80_bus_request, 0);
  EXPECT_EQ(md->z80_reset, 1);
  EXPECT_EQ(md->io_data[1], 0x7F);
  EXPECT_EQ(md->io_control[2], 0);
  EXPECT_EQ(md->frame_count, 0u);
  EXPECT_EQ(md->cpu_position, 0);
  EXPECT_EQ(md->cpu_remainder, 0);
  EXPECT_EQ(md->z80_position, 0);
  EXPECT_EQ(md->audio_position, 0);
  EXPECT_EQ(md->z80.pc, 0);
  EXPECT_EQ(md->z80.sp, 0xFFFF);
  EXPECT_EQ(md->z80.b, 0x12);            // not a register the reset touches
  EXPECT_EQ(md->z80.interrupt_line, 1);  // nor the line
  EXPECT_EQ(md->cpu.status_register(), 0x2700);
  EXPECT_EQ(md->cpu.a[7], 0x00FFFE00u);
  EXPECT_EQ(md->rom, patched);
  EXPECT_EQ(md->cpu_divider, 896);
  EXPECT_TRUE(md->vblank_hook);
  EXPECT_TRUE(md->rom_write_hook);
  const int before = hook_calls;
  md->ram[kIdleSr] = 0x27;
  md->run_frame();
  EXPECT_GT(hook_calls, before);
}

}  // namespace

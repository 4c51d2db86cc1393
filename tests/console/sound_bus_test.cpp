// The Z80's side of the console bus, with short programs put straight into
// Z80 RAM: what each region costs and returns, and that accesses through the
// bank window happen at the Z80's own time, not the 68000's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "console/megadrive.h"

namespace {

// A cartridge whose 68000 spins on one instruction, so the scheduler has a
// well-behaved partner for the Z80.
std::vector<uint8_t> spinning_rom() {
  std::vector<uint8_t> rom(0x400, 0);
  const uint8_t vectors[8] = {0x00, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x02, 0x00};  // SP 0xFFFE00, PC 0x200
  std::copy(std::begin(vectors), std::end(vectors), rom.begin());
  rom[0x200] = 0x60;  // bra.s to itself
  rom[0x201] = 0xFE;
  return rom;
}

std::unique_ptr<MegaDrive> machine_with_z80_program(const std::vector<uint8_t>& program) {
  auto md = std::make_unique<MegaDrive>();
  EXPECT_TRUE(md->load_rom(spinning_rom()));
  md->reset();
  md->ym.ladder_effect = 0;
  std::copy(program.begin(), program.end(), md->z80_ram);
  return md;
}

TEST(Z80Bus, RegionsCostAndReturn) {
  struct Case {
    const char* what;
    std::vector<uint8_t> code;
    uint16_t bank;
    int cycles;
    int a;  // expected A afterwards, or -1
  };
  const Case cases[] = {
      {"ld a,(0x1000): Z80 RAM", {0x3A, 0x00, 0x10}, 0, 13, 0x77},
      {"ld a,(0x3000): RAM mirror", {0x3A, 0x00, 0x30}, 0, 13, 0x77},
      {"ld a,(0x4000): YM2612 status", {0x3A, 0x00, 0x40}, 0, 13, 0x00},
      {"ld a,(0x6000): bank register", {0x3A, 0x00, 0x60}, 0, 13, 0xFF},
      {"ld a,(0x7F08): VDP, not on the Z80's map", {0x3A, 0x08, 0x7F}, 0, 13, 0xFF},
      {"ld a,(0x8000): window on ROM", {0x3A, 0x00, 0x80}, 0, 16, 0x00},
      {"ld a,(0x8201): window on ROM", {0x3A, 0x01, 0x82}, 0, 16, 0xFE},
      {"ld a,(0x8010): window on work RAM", {0x3A, 0x10, 0x80}, 0x1FF, 16, 0x42},
      {"ld (0x8000),a: window write", {0x32, 0x00, 0x80}, 0x1FF, 16, -1},
      {"ld hl,(0x8000): two window reads", {0x2A, 0x00, 0x80}, 0, 22, -1},
      {"ld (0x1000),a: Z80 RAM write", {0x32, 0x00, 0x10}, 0, 13, -1},
  };
  for (const Case& c : cases) {
    auto md = machine_with_z80_program(c.code);
    md->z80_ram[0x1000] = 0x77;
    md->ram[0x8010] = 0x42;  // 68000 0xFF8010
    md->z80_bank = c.bank;
    md->z80.a = 0x3C;
    EXPECT_EQ(md->z80.run(1), c.cycles) << c.what;
    EXPECT_EQ(md->z80.extra_cycles, 0) << c.what << ": wait cycles folded into the count";
    if (c.a >= 0) {
      EXPECT_EQ(md->z80.a, c.a) << c.what;
    }
  }
}

TEST(Z80Bus, WindowOntoTheZ80AreaReachesZ80RamAndTheBankRegister) {
  // Bank 0x140 puts 0xA00000-0xA07FFF at 0x8000: the Z80 writes its own RAM
  // and the bank register through the 68000's view of the Z80 area.
  auto md = machine_with_z80_program({0x32, 0x34, 0x92,    // ld (0x9234),a -> 0xA01234
                                      0x32, 0x00, 0xE0});  // ld (0xE000),a -> 0xA06000
  md->z80_bank = 0x140;
  md->z80.a = 0x01;
  md->z80.run(1);
  EXPECT_EQ(md->z80_ram[0x1234], 0x01);
  md->z80.run(1);
  EXPECT_EQ(md->z80_bank, 0x1A0) << "a bank write through the window shifts in bit 0";
}

// The Z80 spins in a counted loop, then makes one access through the bank
// window and halts. The access happens at Z80 cycle 7 + 13 * 7 - 5 + 3 = 96
// (the last 3 are its wait cycles), master cycle 1440, in the Z80's second
// slice, whatever the 68000 is doing.
std::vector<uint8_t> late_access(std::vector<uint8_t> access) {
  std::vector<uint8_t> code = {0x06, 0x07,   // ld b,7
                               0x10, 0xFE};  // djnz $
  code.insert(code.end(), access.begin(), access.end());
  code.push_back(0x76);  // halt
  return code;
}
constexpr int64_t kAccessTime = 15 * (7 + 13 * 7 - 5 + 3);

TEST(Z80Bus, WindowAccessesUseTheZ80sTime) {
  struct Access {
    const char* what;
    std::vector<uint8_t> access;
    uint16_t bank;
    bool sound;  // the access synchronises the audio
  };
  const Access accesses[] = {
      {"YM2612 status read at 0xA04000", {0x3A, 0x00, 0xC0}, 0x140, true},
      {"YM2612 port write at 0xA04000", {0x32, 0x00, 0xC0}, 0x140, true},
      {"PSG write at 0xC00011", {0x32, 0x11, 0x80}, 0x180, true},
      {"H counter read at 0xC00009", {0x3A, 0x09, 0x80}, 0x180, false},
      {"V counter read at 0xC00008", {0x3A, 0x08, 0x80}, 0x180, false},
  };
  // Where the 68000 stands while the Z80 runs: it runs first to the end of
  // each slice (2280 for the access's slice), or it is already far ahead.
  const int64_t cpu_leads[] = {0, 3000};

  for (const Access& a : accesses) {
    // What the 68000 itself reads at the access's master cycle.
    auto reference = machine_with_z80_program({});
    reference->cpu_position = kAccessTime;
    const uint8_t expected_read = reference->bus_read8(0xC00000 | (uint32_t(a.access[1]) & 0x1F));

    for (const int64_t lead : cpu_leads) {
      SCOPED_TRACE(testing::Message() << a.what << ", 68000 at " << lead);
      auto md = machine_with_z80_program(late_access(a.access));
      md->z80_bank = a.bank;
      md->z80.a = 0x9F;
      md->z80_reset = 0;
      md->cpu_position = lead;
      md->run_until(2 * MegaDrive::kSliceCycles);
      EXPECT_EQ(md->z80.halted, 1);
      if (a.sound) {
        EXPECT_EQ(md->audio_frames, kAccessTime / MegaDrive::kAudioDivider);
        EXPECT_EQ(md->audio_position, kAccessTime / MegaDrive::kAudioDivider * MegaDrive::kAudioDivider);
      } else {
        EXPECT_EQ(md->z80.a, expected_read);
      }
    }
  }
}

TEST(Z80Bus, CountersReadThroughTheWindowAdvanceWithinASlice) {
  // hv_probe.s reads the H counter every 36 Z80 cycles (540 master cycles);
  // the 68000 only moves at slice ends, so reads timed by it would repeat.
  std::vector<uint8_t> image;
  {
    std::FILE* f = std::fopen(QC_FIXTURE_DIR "/hv_probe.z80", "rb");
    ASSERT_NE(f, nullptr);
    int ch;
    while ((ch = std::fgetc(f)) != EOF) image.push_back(uint8_t(ch));
    std::fclose(f);
  }
  auto md = machine_with_z80_program(image);
  md->vdp.regs[12] = 0x81;  // 320 pixels: 210 counts per line
  md->z80_reset = 0;
  md->run_frame();
  constexpr uint16_t kResults = 0x1F10;
  ASSERT_EQ(md->z80_ram[kResults + 64], 0x5A) << "the probe finished";
  int repeats = 0, steps = 0;
  for (int i = 1; i < 64; ++i) {
    const int before = md->z80_ram[kResults + i - 1], after = md->z80_ram[kResults + i];
    repeats += before == after;
    // 540 master cycles are 33 or 34 counts (210 per 3420 cycles), except
    // where the count jumps or the line wraps, about twice a line.
    steps += after - before == 33 || after - before == 34;
  }
  EXPECT_EQ(repeats, 0);
  EXPECT_GE(steps, 35);
}

}  // namespace

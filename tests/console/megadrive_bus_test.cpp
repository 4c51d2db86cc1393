// The machine's memory map, I/O ports and Z80 control, driven through the
// 68000's bus entry points without running any code.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "console/megadrive.h"

namespace {

std::unique_ptr<MegaDrive> machine_with_rom(size_t size, uint8_t fill = 0x00) {
  auto md = std::make_unique<MegaDrive>();
  std::vector<uint8_t> rom(size, fill);
  EXPECT_TRUE(md->load_rom(rom));
  md->reset();
  return md;
}

TEST(MegaDriveLoadRom, RefusesImagesOutsideTheAcceptedSizes) {
  MegaDrive md;
  EXPECT_FALSE(md.load_rom(std::vector<uint8_t>(300, 0)));
  EXPECT_FALSE(md.load_rom(std::vector<uint8_t>(MegaDrive::kMaxRomBytes + 2, 0)));
  EXPECT_TRUE(md.rom.empty());
  EXPECT_TRUE(md.load_rom(std::vector<uint8_t>(512, 0x11)));
}

TEST(MegaDriveLoadRom, PadsToAPowerOfTwoAndMirrors) {
  auto md = machine_with_rom(512, 0x11);
  ASSERT_EQ(md->rom.size(), 0x10000u);
  EXPECT_EQ(md->bus_read8(0x000000), 0x11);
  EXPECT_EQ(md->bus_read8(0x0001FF), 0x11);
  EXPECT_EQ(md->bus_read8(0x000200), 0xFF);  // padding
  EXPECT_EQ(md->bus_read8(0x010000), 0x11);  // mirrored
  EXPECT_EQ(md->bus_read16(0x3F0000), 0x1111);
  EXPECT_EQ(md->rom, md->rom_pristine);
  // The page tables point at the same bytes as the decode path.
  EXPECT_EQ(md->cpu.read_pages[0x3F][0], 0x11);

  // A larger ROM that follows a smaller one is padded with 0xFF again.
  std::vector<uint8_t> big(0x30000, 0x22);
  ASSERT_TRUE(md->load_rom(big));
  EXPECT_EQ(md->rom.size(), 0x40000u);
  EXPECT_EQ(md->bus_read8(0x030000), 0xFF);
}

TEST(MegaDriveBus, UnmappedAndMirroredAreas) {
  auto md = machine_with_rom(0x10000);
  struct Case {
    uint32_t address;
    uint16_t word;
  };
  const Case cases[] = {
      {0x400000, 0xFFFF}, {0x9FFFFE, 0xFFFF}, {0xA06000, 0xFFFF}, {0xA07F10, 0xFFFF},
      {0xB00000, 0xFFFF}, {0xC10000, 0xFFFF}, {0xC00010, 0xFFFF}, {0xC0001E, 0xFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(md->bus_read16(c.address), c.word) << std::hex << c.address;

  md->bus_write16(0xFF1234, 0xBEEF);
  EXPECT_EQ(md->bus_read16(0xE01234), 0xBEEF);  // work RAM mirrors from 0xE00000
  EXPECT_EQ(md->bus_read8(0xFF1235), 0xEF);
  EXPECT_EQ(md->bus_read16(0xFF1235), 0xBEEF);  // odd word address reads the even word
}

TEST(MegaDriveBus, Z80AreaFromThe68000) {
  auto md = machine_with_rom(0x10000);
  md->bus_write8(0xA00010, 0x5A);
  EXPECT_EQ(md->z80_ram[0x10], 0x5A);
  EXPECT_EQ(md->bus_read16(0xA00010), 0x5A5A);  // byte in both halves
  md->bus_write16(0xA02000, 0x1234);           // mirrored, high byte stored
  EXPECT_EQ(md->z80_ram[0], 0x12);
  EXPECT_EQ(md->bus_read8(0xA08000), 0x12);  // 0xA08000 mirrors 0xA00000

  // Bank register: nine writes of bit 0 shift a 9-bit value in from the top.
  for (int i = 0; i < 9; ++i) md->bus_write8(0xA06000, 1);
  EXPECT_EQ(md->z80_bank, 0x1FF);
  md->bus_write8(0xA06000, 0);
  EXPECT_EQ(md->z80_bank, 0x0FF);
}

TEST(MegaDriveBus, Z80BusRequestAndReset) {
  auto md = machine_with_rom(0x10000);
  EXPECT_EQ(md->bus_read8(0xA11100), 1);  // not requested after reset
  EXPECT_EQ(md->bus_read16(0xA11100), 0x0100);
  md->bus_write16(0xA11100, 0x0100);
  EXPECT_EQ(md->bus_read8(0xA11100), 0);
  EXPECT_EQ(md->bus_read8(0xA11101), 0);
  md->bus_write8(0xA11101, 0);  // only the exact address requests
  EXPECT_EQ(md->z80_bus_request, 1);
  md->bus_write8(0xA11100, 0);
  EXPECT_EQ(md->z80_bus_request, 0);

  EXPECT_EQ(md->z80_reset, 1);
  md->bus_write16(0xA11200, 0x0100);
  EXPECT_EQ(md->z80_reset, 0);
  md->z80.pc = 0x1234;
  md->z80.b = 0x56;
  md->bus_write8(0xA11200, 0);
  EXPECT_EQ(md->z80_reset, 1);
  EXPECT_EQ(md->z80.pc, 0);     // registers reset by the falling line
  EXPECT_EQ(md->z80.b, 0x56);   // ...but not all of them
  md->z80.pc = 0x1234;
  md->bus_write8(0xA11200, 0);  // already held: nothing more happens
  EXPECT_EQ(md->z80.pc, 0x1234);
}

TEST(MegaDriveBus, VersionAndControlRegisters) {
  auto md = machine_with_rom(0x10000);
  EXPECT_EQ(md->bus_read8(0xA10001), 0xA0);  // overseas NTSC
  md->pal = 1;
  EXPECT_EQ(md->bus_read8(0xA10001), 0xE0);
  md->pal = 0;
  md->bus_write16(0xA10008, 0x0040);  // word write lands on the odd byte
  EXPECT_EQ(md->io_control[0], 0x40);
  EXPECT_EQ(md->bus_read16(0xA10008), 0x4040);
  EXPECT_EQ(md->bus_read8(0xA10000), 0x00);
  EXPECT_EQ(md->bus_read8(0xA1000F), 0xFF);
  EXPECT_EQ(md->bus_read8(0xA10007), 0x7F);
}

TEST(MegaDriveBus, PadReadsWithThHighAndLow) {
  auto md = machine_with_rom(0x10000);
  // Held: Up (bit 0), B (bit 4), A (bit 6), Start (bit 7).
  md->pads[0] = 0x00D1;
  md->bus_write8(0xA10009, 0x40);  // TH is an output

  md->bus_write8(0xA10003, 0x40);  // TH high: C B R L D U
  EXPECT_EQ(md->bus_read8(0xA10003), 0x40 | 0x2E);  // pressed buttons read 0
  md->bus_write8(0xA10003, 0x00);  // TH low: Start A 0 0 D U
  EXPECT_EQ(md->bus_read8(0xA10003), 0x02);

  // TH as an input reads high; bit 7 comes from the data byte.
  md->bus_write8(0xA10009, 0x00);
  md->bus_write8(0xA10003, 0x80);
  EXPECT_EQ(md->bus_read8(0xA10003), 0x80 | 0x40 | 0x2E);

  // Port 2 with nothing held.
  md->bus_write8(0xA1000B, 0x40);
  md->bus_write8(0xA10005, 0x40);
  EXPECT_EQ(md->bus_read8(0xA10005), 0x7F);
}

TEST(MegaDriveBus, CartridgeWritesReachTheHook) {
  auto md = machine_with_rom(0x10000);
  std::vector<std::tuple<unsigned, unsigned, int>> seen;
  md->rom_write_hook = [&](MegaDrive&, unsigned address, unsigned short value, int size) {
    seen.emplace_back(address, value, size);
  };
  md->bus_write8(0x3FFFFF, 0xAB);
  md->bus_write16(0x200001, 0xCAFE);
  md->bus_write16(0x400000, 0x1111);  // outside the cartridge area
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], std::make_tuple(0x3FFFFFu, 0xABu, 1));
  EXPECT_EQ(seen[1], std::make_tuple(0x200000u, 0xCAFEu, 2));
  EXPECT_EQ(md->bus_read8(0x3FFFFF), 0x00);  // the ROM itself never changes
}

}  // namespace

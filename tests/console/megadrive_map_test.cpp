// Every row of the 68000 memory map, byte and word, read and write, as tables:
// what each address returns, where each write lands, and which accesses bring
// the sound output up to the accessing processor's time first.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "console/megadrive.h"

namespace {

constexpr size_t kRomBytes = 0x20000;  // mirrored every 128 KiB

uint8_t rom_byte(uint32_t offset) { return uint8_t(offset * 7 + (offset >> 8)); }

std::unique_ptr<MegaDrive> machine() {
  auto md = std::make_unique<MegaDrive>();
  std::vector<uint8_t> rom(kRomBytes);
  for (uint32_t i = 0; i < kRomBytes; ++i) rom[i] = rom_byte(i);
  EXPECT_TRUE(md->load_rom(rom));
  md->reset();
  for (uint32_t i = 0; i < 0x10000; ++i) md->ram[i] = uint8_t(i ^ 0x5A);
  for (uint32_t i = 0; i < 0x2000; ++i) md->z80_ram[i] = uint8_t(i * 3);
  return md;
}

constexpr int kAny = -1;  // the value belongs to another chip; not checked here

struct ReadCase {
  uint32_t address;
  int byte;  // bus_read8(address)
  int word;  // bus_read16(address)
};

uint16_t rom_word(uint32_t offset) { return uint16_t(rom_byte(offset) << 8 | rom_byte(offset + 1)); }
uint16_t ram_word(uint32_t offset) {
  return uint16_t(uint8_t(offset ^ 0x5A) << 8 | uint8_t((offset + 1) ^ 0x5A));
}
uint16_t z80_pair(uint32_t offset) { return uint16_t(uint8_t(offset * 3) * 0x101); }

TEST(MegaDriveMemoryMap, ReadsFromEveryRange) {
  const ReadCase cases[] = {
      // Cartridge: the image, mirrored over the 4 MiB window; odd word
      // addresses read the even word.
      {0x000000, rom_byte(0), rom_word(0)},
      {0x01ABCD, rom_byte(0x1ABCD), rom_word(0x1ABCC)},
      {0x02ABCD, rom_byte(0x0ABCD), rom_word(0x0ABCC)},
      {0x3FFFFF, rom_byte(0x1FFFF), rom_word(0x1FFFE)},
      {0x1000004, rom_byte(4), rom_word(4)},  // addresses wrap at 24 bits
      // Nothing between the cartridge and the Z80 area.
      {0x400000, 0xFF, 0xFFFF},
      {0x9FFFFF, 0xFF, 0xFFFF},
      // Z80 RAM: 8 KiB mirrored wherever bit 14 is clear; a word is the byte twice.
      {0xA00010, uint8_t(0x10 * 3), z80_pair(0x10)},
      {0xA02011, uint8_t(0x11 * 3), z80_pair(0x10)},
      {0xA08010, uint8_t(0x10 * 3), z80_pair(0x10)},
      {0xA0BFFF, uint8_t(0x1FFF * 3), z80_pair(0x1FFE)},
      // YM2612 status (idle after reset), bank register, PSG and the rest.
      {0xA04000, 0x00, kAny},
      {0xA0DFFF, 0x00, kAny},
      {0xA06000, 0xFF, 0xFFFF},
      {0xA060FF, 0xFF, 0xFFFF},
      {0xA07F11, 0xFF, 0xFFFF},
      {0xA06100, 0xFF, 0xFFFF},
      {0xA0FFFF, 0xFF, 0xFFFF},
      // I/O: odd addresses hold the registers, a word is the odd byte twice.
      {0xA10000, 0x00, 0xA0A0},
      {0xA10001, 0xA0, 0xA0A0},
      {0xA10003, 0x7F, 0x7F7F},
      {0xA10005, 0x7F, 0x7F7F},
      {0xA10007, 0x7F, 0x7F7F},
      {0xA10009, 0x00, 0x0000},
      {0xA1000B, 0x00, 0x0000},
      {0xA1000D, 0x00, 0x0000},
      {0xA1000F, 0xFF, 0xFFFF},
      {0xA10011, 0x00, 0x0000},
      {0xA10013, 0x00, 0x0000},
      {0xA10015, 0xFF, 0xFFFF},
      {0xA1001B, 0xFF, 0xFFFF},
      {0xA1001F, 0x00, 0x0000},
      {0xA10020, 0xFF, 0xFFFF},
      // Z80 bus request read-back over the whole 256-byte block.
      {0xA11000, 0xFF, 0xFFFF},
      {0xA11100, 0x01, 0x0100},
      {0xA11101, 0x00, 0x0100},
      {0xA111FE, 0x01, 0x0100},
      {0xA111FF, 0x00, 0x0100},
      {0xA11200, 0xFF, 0xFFFF},
      // VDP window beyond the HV counter.
      {0xC00010, 0xFF, 0xFFFF},
      {0xC00011, 0xFF, 0xFFFF},
      {0xC0001F, 0xFF, 0xFFFF},
      {0xC10004, 0xFF, 0xFFFF},  // address bit 16 set: not the VDP
      {0xDFFFFF, 0xFF, 0xFFFF},
      {0xB00000, 0xFF, 0xFFFF},
      // Work RAM, mirrored over 0xE00000-0xFFFFFF.
      {0xE00000, 0x5A, ram_word(0)},
      {0xE81235, uint8_t(0x35 ^ 0x5A), ram_word(0x1234)},
      {0xFFFFFF, uint8_t(0xFF ^ 0x5A), ram_word(0xFFFE)},
  };
  auto md = machine();
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address);
    if (c.byte != kAny) {
      EXPECT_EQ(md->bus_read8(c.address), c.byte);
    }
    if (c.word != kAny) {
      EXPECT_EQ(md->bus_read16(c.address), c.word);
    }
  }
}

// The status and HV ports, at every mirror of the VDP window: byte reads give
// the high byte at even and the low byte at odd addresses.
TEST(MegaDriveMemoryMap, VdpReadsThroughEveryMirror) {
  auto md = machine();
  const uint16_t status = md->vdp.read_status();
  const uint16_t hv = md->vdp.read_hv();
  for (uint32_t base : {0xC00000u, 0xC0FFE0u, 0xC80000u, 0xD00000u, 0xD80000u}) {
    SCOPED_TRACE(testing::Message() << std::hex << base);
    for (uint32_t port : {4u, 6u}) {
      EXPECT_EQ(md->bus_read16(base + port), status);
      EXPECT_EQ(md->bus_read8(base + port), status >> 8);
      EXPECT_EQ(md->bus_read8(base + port + 1), status & 0xFF);
    }
    for (uint32_t port : {8u, 0xAu, 0xCu, 0xEu}) {
      EXPECT_EQ(md->bus_read16(base + port), hv);
      EXPECT_EQ(md->bus_read8(base + port + 1), hv & 0xFF);
    }
  }
}

struct WriteCase {
  const char* name;
  uint32_t address;
  int size;  // 1 byte, 2 word
  uint16_t value;
  std::function<bool(const MegaDrive&)> landed;
};

uint8_t psg_attenuation(const MegaDrive& md) { return md.psg.state().attenuations[0]; }

TEST(MegaDriveMemoryMap, WritesLandWhereTheMapSays) {
  const WriteCase cases[] = {
      {"RAM byte", 0xFF1235, 1, 0xAB, [](const MegaDrive& m) { return m.ram[0x1235] == 0xAB; }},
      {"RAM word, odd address", 0xE01235, 2, 0xBEEF,
       [](const MegaDrive& m) { return m.ram[0x1234] == 0xBE && m.ram[0x1235] == 0xEF; }},
      {"Z80 RAM byte", 0xA0A010, 1, 0x42, [](const MegaDrive& m) { return m.z80_ram[0x10] == 0x42; }},
      {"Z80 RAM word keeps its high byte", 0xA00010, 2, 0x4321,
       [](const MegaDrive& m) { return m.z80_ram[0x10] == 0x43 && m.z80_ram[0x11] == uint8_t(0x11 * 3); }},
      {"YM2612 address, part I", 0xA04000, 1, 0x2B,
       [](const MegaDrive& m) { return m.ym.latched_register() == 0x02B; }},
      {"YM2612 address, part II", 0xA0C002, 1, 0x30,
       [](const MegaDrive& m) { return m.ym.latched_register() == 0x130; }},
      {"YM2612 word uses its high byte", 0xA05FFE, 2, 0x4455,
       [](const MegaDrive& m) { return m.ym.latched_register() == 0x144; }},
      {"bank register byte", 0xA06000, 1, 0x01, [](const MegaDrive& m) { return m.z80_bank == 0x100; }},
      {"bank register word uses its high byte", 0xA060FE, 2, 0x0100,
       [](const MegaDrive& m) { return m.z80_bank == 0x100; }},
      {"bank register takes bit 0 only", 0xA06000, 1, 0xFE,
       [](const MegaDrive& m) { return m.z80_bank == 0; }},
      {"PSG from the Z80 area", 0xA07F11, 1, 0x93,
       [](const MegaDrive& m) { return psg_attenuation(m) == 3; }},
      {"PSG from a Z80-area mirror", 0xA0FF17, 1, 0x94,
       [](const MegaDrive& m) { return psg_attenuation(m) == 4; }},
      {"PSG byte in the VDP window", 0xC00011, 1, 0x95,
       [](const MegaDrive& m) { return psg_attenuation(m) == 5; }},
      {"PSG word in the VDP window sends its low byte", 0xC00016, 2, 0x1196,
       [](const MegaDrive& m) { return psg_attenuation(m) == 6; }},
      {"VDP even byte at 0x10 is not the PSG", 0xC00010, 1, 0x97,
       [](const MegaDrive& m) { return psg_attenuation(m) == 15; }},
      {"VDP word at 0x18 is not the PSG", 0xC00018, 2, 0x0097,
       [](const MegaDrive& m) { return psg_attenuation(m) == 15; }},
      {"VDP register write", 0xC00004, 2, 0x8F02, [](const MegaDrive& m) { return m.vdp.regs[15] == 2; }},
      {"VDP register write through a mirror", 0xD8FFE6, 2, 0x8F04,
       [](const MegaDrive& m) { return m.vdp.regs[15] == 4; }},
      {"VDP control byte is doubled into a word", 0xC00005, 1, 0x8A,
       [](const MegaDrive& m) { return m.vdp.regs[10] == 0x8A; }},
      {"I/O data port 1", 0xA10003, 1, 0x40, [](const MegaDrive& m) { return m.io_data[0] == 0x40; }},
      {"I/O word lands its low byte", 0xA10004, 2, 0x1234,
       [](const MegaDrive& m) { return m.io_data[1] == 0x34; }},
      {"I/O data port 3", 0xA10007, 1, 0x12, [](const MegaDrive& m) { return m.io_data[2] == 0x12; }},
      {"I/O control port 3", 0xA1000D, 1, 0x40, [](const MegaDrive& m) { return m.io_control[2] == 0x40; }},
      {"I/O even byte is ignored", 0xA10002, 1, 0x00,
       [](const MegaDrive& m) { return m.io_data[0] == 0x7F; }},
      {"bus request byte", 0xA11100, 1, 0x01, [](const MegaDrive& m) { return m.z80_bus_request == 1; }},
      {"bus request word uses bit 8", 0xA11100, 2, 0x0100,
       [](const MegaDrive& m) { return m.z80_bus_request == 1; }},
      {"bus request word, bit 0 alone", 0xA11100, 2, 0x0001,
       [](const MegaDrive& m) { return m.z80_bus_request == 0; }},
      {"bus request only at the exact address", 0xA11101, 1, 0x01,
       [](const MegaDrive& m) { return m.z80_bus_request == 0; }},
      {"bus request block elsewhere", 0xA11102, 2, 0x0100,
       [](const MegaDrive& m) { return m.z80_bus_request == 0; }},
      {"reset line byte", 0xA11200, 1, 0x01, [](const MegaDrive& m) { return m.z80_reset == 0; }},
      {"reset line word uses its high byte", 0xA11200, 2, 0x0100,
       [](const MegaDrive& m) { return m.z80_reset == 0; }},
      {"reset line only at the exact address", 0xA11201, 1, 0x01,
       [](const MegaDrive& m) { return m.z80_reset == 1; }},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto md = machine();
    if (c.size == 1) {
      md->bus_write8(c.address, uint8_t(c.value));
    } else {
      md->bus_write16(c.address, c.value);
    }
    EXPECT_TRUE(c.landed(*md));
  }
}

// Writes that nothing may see: memory other than RAM and Z80 RAM stays as it
// was, and the cartridge hook hears only cartridge writes.
TEST(MegaDriveMemoryMap, IgnoredWritesChangeNothing) {
  const uint32_t addresses[] = {0x000100, 0x3FFFFE, 0x400000, 0x9FFFFE, 0xA06100, 0xA07F00, 0xA10000,
                                0xA10010, 0xA10020, 0xA11000, 0xA11202, 0xB00000, 0xC00008, 0xC10000};
  for (uint32_t address : addresses) {
    SCOPED_TRACE(testing::Message() << std::hex << address);
    auto md = machine();
    int hook_calls = 0;
    md->rom_write_hook = [&](MegaDrive&, unsigned, unsigned short, int) { ++hook_calls; };
    const std::vector<uint8_t> ram(md->ram, md->ram + sizeof md->ram);
    const std::vector<uint8_t> z80_ram(md->z80_ram, md->z80_ram + sizeof md->z80_ram);
    const std::vector<uint8_t> rom = md->rom;
    const uint8_t vdp_regs[2] = {md->vdp.regs[0], md->vdp.regs[1]};
    md->bus_write8(address, 0x81);
    md->bus_write8(address + 1, 0x81);
    md->bus_write16(address, 0x8181);
    EXPECT_EQ(hook_calls, address < 0x400000 ? 3 : 0);
    EXPECT_EQ(std::vector<uint8_t>(md->ram, md->ram + sizeof md->ram), ram);
    EXPECT_EQ(std::vector<uint8_t>(md->z80_ram, md->z80_ram + sizeof md->z80_ram), z80_ram);
    EXPECT_EQ(md->rom, rom);
    EXPECT_EQ(md->io_data[0], 0x7F);
    EXPECT_EQ(md->io_control[0], 0);
    EXPECT_EQ(md->z80_bus_request, 0);
    EXPECT_EQ(md->z80_reset, 1);
    EXPECT_EQ(md->z80_bank, 0);
    EXPECT_EQ(md->vdp.regs[0], vdp_regs[0]);
    EXPECT_EQ(md->vdp.regs[1], vdp_regs[1]);
  }
}

// Sound-chip accesses first bring the audio up to the accessing processor's
// time; nothing else does.
struct SyncCase {
  const char* name;
  std::function<void(MegaDrive&)> access;
  bool syncs;
};

TEST(MegaDriveMemoryMap, SoundAccessesSynchroniseTheAudioFirst) {
  const SyncCase cases[] = {
      {"YM2612 status byte", [](MegaDrive& m) { m.bus_read8(0xA04000); }, true},
      {"YM2612 status word", [](MegaDrive& m) { m.bus_read16(0xA04002); }, true},
      {"YM2612 write byte", [](MegaDrive& m) { m.bus_write8(0xA04001, 0); }, true},
      {"YM2612 write word", [](MegaDrive& m) { m.bus_write16(0xA04000, 0x2200); }, true},
      {"PSG in the Z80 area", [](MegaDrive& m) { m.bus_write8(0xA07F11, 0x9F); }, true},
      {"PSG byte in the VDP window", [](MegaDrive& m) { m.bus_write8(0xC00011, 0x9F); }, true},
      {"PSG word in the VDP window", [](MegaDrive& m) { m.bus_write16(0xC00010, 0x9F); }, true},
      {"Z80 reset line falling",
       [](MegaDrive& m) {
         m.bus_write8(0xA11200, 1);
         m.bus_write8(0xA11200, 0);
       },
       true},
      {"Z80 reset line held", [](MegaDrive& m) { m.bus_write8(0xA11200, 0); }, false},
      {"Z80 RAM", [](MegaDrive& m) { m.bus_write8(0xA00000, 1); }, false},
      {"bank register", [](MegaDrive& m) { m.bus_write8(0xA06000, 1); }, false},
      {"VDP control", [](MegaDrive& m) { m.bus_write16(0xC00004, 0x8F02); }, false},
  };
  for (const SyncCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto md = machine();
    md->cpu_position = 10 * MegaDrive::kAudioDivider + 500;
    c.access(*md);
    EXPECT_EQ(md->audio_frames, c.syncs ? 10 : 0);
    EXPECT_EQ(md->audio_position, c.syncs ? 10 * MegaDrive::kAudioDivider : 0);
  }
}

// The falling reset line resets the sound processor's control registers and
// the YM2612; other Z80 registers and a second falling write change nothing.
TEST(MegaDriveMemoryMap, Z80ResetLineResetsTheYm2612) {
  auto md = machine();
  md->bus_write8(0xA11200, 1);
  md->bus_write8(0xA04000, 0xB4);  // channel 1 output: neither side
  md->bus_write8(0xA04001, 0x00);
  ASSERT_EQ(md->ym.state().channels[0].left, 0);
  md->bus_write8(0xA11200, 0);
  EXPECT_EQ(md->ym.state().channels[0].left, 1);
  EXPECT_EQ(md->ym.state().channels[0].right, 1);
}

}  // namespace

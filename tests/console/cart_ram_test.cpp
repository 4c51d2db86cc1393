// Battery-backed cartridge RAM as our own cartridges declare it: odd bytes,
// words, and an image over 2 MiB that switches RAM and ROM with 0xA130F1.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/megadrive.h"

namespace {

// Offsets in work RAM: results start at kResults, and kDone holds the 32-bit marker that
// run_cartridge waits for before anything is checked.
constexpr uint32_t kResults = 0x0400;
constexpr uint32_t kDone = 0x07FC;

// A missing fixture yields an empty vector, so the failure shows up as load_rom returning false in
// run_cartridge.
std::vector<uint8_t> read_fixture(const std::string& name) {
  std::ifstream in(std::string(QC_FIXTURE_DIR) + "/" + name + ".bin", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Work RAM is read big-endian, as the 68000 stores it; ram32 joins two words, so `at + 3` must
// stay inside the RAM.
uint16_t ram16(const MegaDrive& md, uint32_t at) { return uint16_t(md.ram[at] << 8 | md.ram[at + 1]); }
uint32_t ram32(const MegaDrive& md, uint32_t at) { return uint32_t(ram16(md, at)) << 16 | ram16(md, at + 2); }

// Loads, maps the RAM the header declares, resets and runs until the
// program has finished.
std::unique_ptr<MegaDrive> run_cartridge(const std::string& name,
                                         const std::vector<uint8_t>* saved = nullptr) {
  auto md = std::make_unique<MegaDrive>();
  const std::vector<uint8_t> image = read_fixture(name);
  EXPECT_TRUE(md->load_rom(image)) << name;
  EXPECT_TRUE(md->map_cart_ram()) << name;
  // The saved bytes replace the chip after mapping and before reset, so the program starts on them
  // as on battery-kept contents.
  if (saved) md->cart_ram.data = *saved;
  md->reset();
  // At most three frames run; the loop stops as soon as the marker appears, and the EXPECT below
  // still returns the machine so later checks report too.
  for (int i = 0; i < 3 && ram32(*md, kDone) != 0x600DF00Du; ++i) md->run_frame();
  EXPECT_EQ(ram32(*md, kDone), 0x600DF00Du) << name;
  return md;
}

TEST(CartRam, OddByteChipCountsStartsAcrossPowerCycles) {
  auto md = run_cartridge("cart_ram_odd");
  // 0x2000 bytes of chip.
  EXPECT_EQ(md->cart_ram.data.size(), 0x2000u);
  EXPECT_FALSE(md->cart_ram.banked);
  EXPECT_EQ(md->ram[kResults], 0xFF) << "a blank chip";
  EXPECT_EQ(md->ram[kResults + 1], 0xFF) << "even bytes have no chip";
  // The word read gives 0xFF above the stored byte, since only the odd byte has a chip.
  EXPECT_EQ(ram16(*md, kResults + 2), 0xFF34) << "a word keeps its low byte";
  EXPECT_EQ(md->cart_ram.data[0], 1);
  EXPECT_EQ(md->cart_ram.data[1], 0x34);
  EXPECT_TRUE(md->cart_ram.dirty);

  // The battery keeps the chip through power-off; the program counts on.
  const std::vector<uint8_t> kept = md->cart_ram.data;
  // A fresh machine stands for a power cycle: the count starts at the 1 kept from the first run
  // and becomes 2.
  auto again = run_cartridge("cart_ram_odd", &kept);
  EXPECT_EQ(again->ram[kResults], 1);
  EXPECT_EQ(again->cart_ram.data[0], 2);
  // A reset is no power-off either.
  again->reset();
  // Two frames let the restarted program finish again, taking the count from 2 to 3.
  for (int i = 0; i < 2; ++i) again->run_frame();
  EXPECT_EQ(again->cart_ram.data[0], 3);
}

TEST(CartRam, WordChipStoresBothBytes) {
  auto md = run_cartridge("cart_ram_word");
  EXPECT_EQ(md->cart_ram.data.size(), 0x10000u);
  EXPECT_EQ(ram16(*md, kResults), 0xBEEF);
  EXPECT_EQ(ram16(*md, kResults + 2), 0x6677);
  EXPECT_EQ(ram32(*md, kResults + 4), 0x01020304u);
  EXPECT_EQ(md->cart_ram.data[0xFFFF], 0x04);
}

TEST(CartRam, RegisterSwitchesBetweenRomAndRamAboveTwoMegabytes) {
  auto md = run_cartridge("cart_ram_banked");
  EXPECT_TRUE(md->cart_ram.banked);
  EXPECT_EQ(ram16(*md, kResults), 0xCAFE) << "ROM after power-on";
  EXPECT_EQ(md->ram[kResults + 2], 0xFF) << "the write to ROM reached no RAM";
  EXPECT_EQ(md->ram[kResults + 3], 0x42);
  EXPECT_EQ(md->ram[kResults + 4], 0x42) << "write-protected";
  EXPECT_EQ(ram16(*md, kResults + 6), 0xCAFE);
  EXPECT_EQ(md->ram[kResults + 8], 0x42);
  // The program left the RAM mapped; a reset brings the ROM back.
  EXPECT_EQ(md->bus_read16(0x200000) & 0xFF, 0x42);
  md->reset();
  EXPECT_EQ(md->bus_read16(0x200000), 0xCAFE);
}

TEST(CartRam, HeadersWithoutUsableRamMapNothing) {
  struct Case {
    const char* name;
    uint32_t start, end;
    bool ra;
  } cases[] = {
      {"no RA", 0x200001, 0x203FFF, false},
      {"ends before it starts", 0x203FFF, 0x200001, true},
      {"beyond the cartridge area", 0x3F0001, 0x40FFFF, true},
      {"larger than any chip", 0x000000, 0x3FFFFF, true},
  };
  for (const Case& c : cases) {
    // A blank 64 KiB image with a hand-written RAM header: 'RA' at 0x1B0, then start and end
    // big-endian at 0x1B4 and 0x1B8, so 0x200001 is written as 00 20 00 01.
    std::vector<uint8_t> rom(0x10000, 0);
    if (c.ra) rom[0x1B0] = 'R', rom[0x1B1] = 'A';
    rom[0x1B2] = 0xF8;
    for (int i = 0; i < 4; ++i) {
      rom[0x1B4 + i] = uint8_t(c.start >> (24 - 8 * i));
      rom[0x1B8 + i] = uint8_t(c.end >> (24 - 8 * i));
    }
    MegaDrive md;
    ASSERT_TRUE(md.load_rom(rom));
    EXPECT_FALSE(md.map_cart_ram()) << c.name;
    EXPECT_FALSE(md.cart_ram.present()) << c.name;
    // Writes into the cartridge area still reach nothing but the hook.
    md.bus_write8(0x200001, 0x12);
    // Reading back 0 shows that no RAM took the byte.
    EXPECT_EQ(md.bus_read8(0x200001), 0) << c.name;
  }
}

TEST(CartRam, LoadingAnotherRomRemovesIt) {
  auto md = run_cartridge("cart_ram_odd");
  // Loading again without calling map_cart_ram leaves no RAM mapped.
  ASSERT_TRUE(md->load_rom(read_fixture("cart_ram_odd")));
  EXPECT_FALSE(md->cart_ram.present()) << "only an owner that asks gets the RAM";
  md->reset();
  // The expected byte masks the address by the ROM size minus one, which mirrors the image when
  // that size is a power of two.
  EXPECT_EQ(md->bus_read8(0x200001), md->rom[0x200001 & (md->rom.size() - 1)]);
}

}  // namespace

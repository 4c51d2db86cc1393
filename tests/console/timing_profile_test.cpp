// The hardware timing profile's rules, each shown by one of our own programs
// run under both profiles: the original must keep its behaviour and the
// hardware profile must show the console's.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "console/megadrive.h"

namespace {

constexpr uint32_t kResults = 0x0400;
constexpr uint32_t kDoneMark = 0x600DF00D;

std::vector<uint8_t> read_fixture(const std::string& name) {
  std::ifstream in(std::string(QC_FIXTURE_DIR) + "/" + name + ".bin", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::unique_ptr<MegaDrive> run(const std::string& fixture, TimingProfile profile, int frames) {
  auto md = std::make_unique<MegaDrive>();
  EXPECT_TRUE(md->load_rom(read_fixture(fixture))) << fixture;
  md->set_timing_profile(profile);
  md->reset();
  for (int i = 0; i < frames; ++i) md->run_frame();
  return md;
}

uint32_t ram16(const MegaDrive& md, uint32_t at) { return uint32_t(md.ram[at] << 8 | md.ram[at + 1]); }
uint32_t ram32(const MegaDrive& md, uint32_t at) { return ram16(md, at) << 16 | ram16(md, at + 2); }
bool finished(const MegaDrive& md) { return ram32(md, 0x07FC) == kDoneMark; }

TEST(TimingProfile, HorizontalInterruptWritesShowFromTheNextLine) {
  // The handler of line L's interrupt writes L (mod 8) into the backdrop
  // early in line L + 1: the hardware draws that line after the write, the
  // original drew it before.
  for (TimingProfile profile : {TimingProfile::Original, TimingProfile::Hardware}) {
    const auto md = run("hint_colour", profile, 4);
    const int late = profile == TimingProfile::Hardware ? 1 : 2;
    for (int line = 8; line < 220; ++line) {
      const int red = md->vdp.picture_row(0, line)[100] & 7;
      ASSERT_EQ(red, (line - late) & 7) << "line " << line << " profile " << int(profile);
    }
  }
}

TEST(TimingProfile, DmaLeavesTheDrawnLinesAtTheBlankingRate) {
  // 4,000 bytes from line 100 in H40: 18 bytes a line would take 222 lines;
  // the 124 drawn lines left carry 2,232 and blanking the rest at 205 a line.
  const auto original = run("dma_rate", TimingProfile::Original, 3);
  const auto hardware = run("dma_rate", TimingProfile::Hardware, 3);
  ASSERT_TRUE(finished(*original));
  ASSERT_TRUE(finished(*hardware));
  for (const auto* md : {original.get(), hardware.get()}) EXPECT_EQ(ram16(*md, kResults) >> 8, 100u);
  const int hardware_end = int(ram16(*hardware, kResults + 2) >> 8);
  EXPECT_GE(hardware_end, 232);
  EXPECT_LE(hardware_end, 234);
  // The original rate carries the transfer deep into the next frame.
  EXPECT_EQ(ram16(*original, kResults + 2) >> 8, (100u + 222u) - 262u);
}

TEST(TimingProfile, RefreshZ80AreaAndFifoWaitsSlowThe68000) {
  const auto original = run("bus_waits", TimingProfile::Original, 8);
  const auto hardware = run("bus_waits", TimingProfile::Hardware, 8);
  ASSERT_TRUE(finished(*original));
  ASSERT_TRUE(finished(*hardware));
  const double plain = double(ram32(*hardware, kResults)) / double(ram32(*original, kResults));
  // Refresh: 2 of every 128 clocks.
  EXPECT_NEAR(plain, 126.0 / 128.0, 0.002);
  // A 60-cycle pass with one Z80 RAM read: one more cycle, then refresh.
  const double z80 = double(ram32(*hardware, kResults + 4)) / double(ram32(*original, kResults + 4));
  EXPECT_NEAR(z80, 60.0 / 61.0 * 126.0 / 128.0, 0.002);
  // Eight VRAM words a pass: the original never waits; the hardware lets
  // nine words a line through (18 slots, two a word), plus the four queued.
  EXPECT_GT(ram32(*original, kResults + 8), 900u);
  const uint32_t passes = ram32(*hardware, kResults + 8);
  EXPECT_GE(passes, 224u * 9u / 8u - 3u);
  EXPECT_LE(passes, 224u * 9u / 8u + 3u);
  // Right after eight words on a drawn line the FIFO is full and not empty.
  EXPECT_EQ(ram16(*hardware, kResults + 12) & 0x0300, 0x0100u);
  EXPECT_EQ(ram16(*original, kResults + 12) & 0x0300, 0x0200u);
}

TEST(TimingProfile, Z80BusNeedsTheRequestAndTheZ80OutOfReset) {
  const auto original = run("z80_bus", TimingProfile::Original, 2);
  const auto hardware = run("z80_bus", TimingProfile::Hardware, 2);
  ASSERT_TRUE(finished(*original));
  ASSERT_TRUE(finished(*hardware));
  auto byte = [](const MegaDrive& md, uint32_t offset) { return md.ram[kResults + offset]; };
  struct Case {
    const char* what;
    uint32_t offset;
    uint32_t mask;
    uint32_t original;
    uint32_t hardware;
  };
  // BUSACK (bit 8) is low only while the bus is held from a running Z80.
  const Case words[] = {
      {"power-on", 0, 0x0100, 0x0100, 0x0100},
      {"requested in reset", 2, 0x0100, 0x0000, 0x0100},
      {"requested running", 6, 0x0100, 0x0000, 0x0000},
  };
  for (const Case& c : words) {
    EXPECT_EQ(ram16(*original, kResults + c.offset) & c.mask, c.original) << c.what;
    EXPECT_EQ(ram16(*hardware, kResults + c.offset) & c.mask, c.hardware) << c.what;
  }
  // Held from a Z80 in reset, the area does not answer and drops the write.
  EXPECT_EQ(byte(*original, 4), 0x11);
  EXPECT_NE(byte(*hardware, 4), 0x11);
  // Held from a running Z80 it does.
  EXPECT_EQ(byte(*original, 8), 0x5A);
  EXPECT_EQ(byte(*hardware, 8), 0x5A);
  // 0xA11200 and the odd byte of 0xA11100 drive nothing: the open bus reads
  // what the 68000 last fetched, never the original's fixed values.
  EXPECT_EQ(ram16(*original, kResults + 10), 0xFFFFu);
  EXPECT_NE(ram16(*hardware, kResults + 10), 0xFFFFu);
  EXPECT_EQ(byte(*original, 12), 0x00);
  // With the bus released, Z80 RAM is out of the 68000's reach.
  EXPECT_EQ(byte(*original, 14), 0x21);
  EXPECT_NE(byte(*hardware, 14), 0x21);
  // The Z80's bank window sees 0xFF where 68000 work RAM is.
  EXPECT_EQ(byte(*original, 16), 0xC3);
  EXPECT_EQ(byte(*hardware, 16), 0xFF);
}

TEST(TimingProfile, PowerOnFrameIsOnlyTheBlankingOfThe192LineMode) {
  const auto original = run("dma_rate", TimingProfile::Original, 0);
  const auto hardware = run("dma_rate", TimingProfile::Hardware, 0);
  EXPECT_EQ(original->cpu_position, 0);
  EXPECT_EQ(hardware->cpu_position, 192 * MegaDrive::kLineCycles);
  hardware->run_frame();
  // The first frame ran only its blanking lines; the next starts at line 0.
  EXPECT_EQ(hardware->frame_count, 1u);
  EXPECT_LT(hardware->cpu_position, MegaDrive::kSliceCycles);
}

std::unique_ptr<MegaDrive> fresh(TimingProfile profile) {
  auto md = std::make_unique<MegaDrive>();
  md->load_rom(read_fixture("bus_waits"));
  md->set_timing_profile(profile);
  md->reset();
  return md;
}

TEST(TimingProfileState, HardwareStateRidesAfterTheUnchangedBlob) {
  const auto original = run("bus_waits", TimingProfile::Original, 3);
  const auto hardware = run("bus_waits", TimingProfile::Hardware, 3);
  const std::vector<uint8_t> plain = original->save_state();
  const std::vector<uint8_t> extended = hardware->save_state();
  ASSERT_EQ(plain.size(), 140834u);
  ASSERT_EQ(extended.size(), 140834u + 48u);
  EXPECT_EQ(std::string(extended.begin() + 140834, extended.begin() + 140838), "QTMX");
  EXPECT_EQ(extended[140838], 1);  // version
  EXPECT_EQ(extended[140842], 1);  // the profile

  // A hardware machine continues exactly from its own state...
  auto copy = fresh(TimingProfile::Hardware);
  ASSERT_TRUE(copy->load_state(extended));
  EXPECT_EQ(copy->save_state(), extended);
  for (int i = 0; i < 5; ++i) {
    copy->run_frame();
    hardware->run_frame();
  }
  EXPECT_EQ(copy->save_state(), hardware->save_state());
  // ...and takes a plain blob with nothing queued; the original refuses the
  // hardware's state and keeps running unchanged.
  EXPECT_TRUE(fresh(TimingProfile::Hardware)->load_state(plain));
  auto keeps = fresh(TimingProfile::Original);
  const std::vector<uint8_t> before = keeps->save_state();
  EXPECT_FALSE(keeps->load_state(extended));
  EXPECT_EQ(keeps->save_state(), before);
}

TEST(TimingProfileState, DamagedExtensionIsRefused) {
  const std::vector<uint8_t> good = run("bus_waits", TimingProfile::Hardware, 2)->save_state();
  struct Damage {
    const char* what;
    size_t offset;  // from the end of the blob
    uint8_t value;
  };
  const Damage cases[] = {
      {"magic", 0, 'X'},         {"version", 4, 2},          {"profile", 8, 2},
      {"padding", 9, 1},         {"refresh counter", 12, 126}, {"refresh sign", 15, 0x80},
      {"FIFO entry sign", 23, 0x80},
  };
  for (const Damage& d : cases) {
    std::vector<uint8_t> bad = good;
    bad[140834 + d.offset] = d.value;
    EXPECT_FALSE(fresh(TimingProfile::Hardware)->load_state(bad)) << d.what;
  }
  std::vector<uint8_t> short_one(good.begin(), good.end() - 1);
  EXPECT_FALSE(fresh(TimingProfile::Hardware)->load_state(short_one));
}

}  // namespace

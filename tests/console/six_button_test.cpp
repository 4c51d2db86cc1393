// Six-button pads: the TH edge count and its time-out, the extra buttons'
// reads, and a three-button pad left exactly as it was (reads and states).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/megadrive.h"

namespace {

constexpr uint16_t kUp = 0x01, kB = 0x10, kC = 0x20, kA = 0x40, kStart = 0x80;

// Four rounds of TH high then low on port 1, as six-button games read, with
// TH left high; the eight values read.
std::vector<uint8_t> read_rounds(MegaDrive& md) {
  std::vector<uint8_t> reads;
  md.bus_write8(0xA10009, 0x40);
  for (int round = 0; round < 4; ++round) {
    md.bus_write8(0xA10003, 0x40);
    reads.push_back(md.bus_read8(0xA10003));
    md.bus_write8(0xA10003, 0x00);
    reads.push_back(md.bus_read8(0xA10003));
  }
  md.bus_write8(0xA10003, 0x40);
  return reads;
}

struct Machine {
  Machine() {
    EXPECT_TRUE(md.load_rom(std::vector<uint8_t>(0x10000, 0)));
    md.reset();
  }
  MegaDrive md;
};

TEST(SixButton, ReadsFollowTheEdgeCount) {
  struct Case {
    const char* name;
    bool six;
    uint16_t held;
    std::vector<uint8_t> reads;
  } cases[] = {
      // ?1CBRLDU and ?0SA00DU, over and over.
      {"three-button, nothing held", false, 0, {0x7F, 0x33, 0x7F, 0x33, 0x7F, 0x33, 0x7F, 0x33}},
      {"three-button ignores X Y Z Mode",
       false,
       MegaDrive::kPadX | MegaDrive::kPadMode,
       {0x7F, 0x33, 0x7F, 0x33, 0x7F, 0x33, 0x7F, 0x33}},
      // The third low reads ?0SA0000, the fourth high ?1CBMXYZ, the fourth low ?0SA1111.
      {"six-button, nothing held", true, 0, {0x7F, 0x33, 0x7F, 0x33, 0x7F, 0x30, 0x7F, 0x3F}},
      {"six-button, X and Z",
       true,
       MegaDrive::kPadX | MegaDrive::kPadZ,
       {0x7F, 0x33, 0x7F, 0x33, 0x7F, 0x30, 0x7A, 0x3F}},
      {"six-button, Y and Mode",
       true,
       MegaDrive::kPadY | MegaDrive::kPadMode,
       {0x7F, 0x33, 0x7F, 0x33, 0x7F, 0x30, 0x75, 0x3F}},
      {"six-button, Up A Start B C",
       true,
       uint16_t(kUp | kA | kStart | kB | kC),
       {0x4E, 0x02, 0x4E, 0x02, 0x4E, 0x00, 0x4F, 0x0F}},
  };
  for (const Case& c : cases) {
    Machine m;
    m.md.six_button[0] = c.six;
    m.md.pads[0] = c.held;
    EXPECT_EQ(read_rounds(m.md), c.reads) << c.name;
    // TH rests long enough between frames: the next frame reads the same.
    m.md.current_line += MegaDrive::kSixButtonTimeoutLines;
    EXPECT_EQ(read_rounds(m.md), c.reads) << c.name << ", after the time-out";
  }
}

TEST(SixButton, CountLapsesWhenThRests) {
  Machine m;
  m.md.six_button[0] = 1;
  m.md.bus_write8(0xA10009, 0x40);
  m.md.bus_write8(0xA10003, 0x40);
  for (int edge = 0; edge < 2; ++edge) {
    m.md.bus_write8(0xA10003, 0x00);
    m.md.bus_write8(0xA10003, 0x40);
  }
  m.md.bus_write8(0xA10003, 0x00);
  EXPECT_EQ(m.md.bus_read8(0xA10003) & 0x0F, 0x00) << "third low within the time-out";
  m.md.current_line += MegaDrive::kSixButtonTimeoutLines - 1;
  EXPECT_EQ(m.md.bus_read8(0xA10003) & 0x0F, 0x00) << "one line before it lapses";
  m.md.current_line += 1;
  EXPECT_EQ(m.md.bus_read8(0xA10003) & 0x0F, 0x03) << "lapsed: a plain low read";
  // The controller switched to a three-button pad forgets its count at the frame's end.
  m.md.bus_write8(0xA10003, 0x40);
  m.md.six_button[0] = 0;
  m.md.run_frame();
  EXPECT_EQ(m.md.pad_th_count[0], 0);
  EXPECT_EQ(m.md.pad_th_timeout[0], 0);
}

TEST(SixButton, CountAndTimeOutLiveInTheStateWithoutChangingItsSize) {
  Machine m;
  m.md.six_button[1] = 1;
  const std::vector<uint8_t> before = m.md.save_state();
  // Two edges late in a frame: 12 lines of the time-out are left for the next one.
  m.md.current_line = 250;
  m.md.bus_write8(0xA1000B, 0x40);
  for (int edge = 0; edge < 2; ++edge) {
    m.md.bus_write8(0xA10005, 0x00);
    m.md.bus_write8(0xA10005, 0x40);
  }
  m.md.run_frame();
  ASSERT_EQ(m.md.pad_th_count[1], 2);
  EXPECT_EQ(m.md.pad_th_timeout[1], 250 + MegaDrive::kSixButtonTimeoutLines - MegaDrive::kLinesNtsc);
  const std::vector<uint8_t> blob = m.md.save_state();
  ASSERT_EQ(blob.size(), before.size());
  EXPECT_EQ(blob[11], 0x20);
  EXPECT_EQ(blob[23], 12);

  Machine other;
  other.md.six_button[1] = 1;
  ASSERT_TRUE(other.md.load_state(blob));
  EXPECT_EQ(other.md.save_state(), blob);
  m.md.bus_write8(0xA10005, 0x00);
  other.md.bus_write8(0xA10005, 0x00);
  m.md.current_line = other.md.current_line = 5;
  EXPECT_EQ(other.md.bus_read8(0xA10005), m.md.bus_read8(0xA10005));
  EXPECT_EQ(other.md.bus_read8(0xA10005) & 0x0F, 0x00) << "the third low, carried over";

  // Counts beyond 3 or more lines left than a time-out are damage.
  std::vector<uint8_t> bad = blob;
  bad[11] = 0x04;
  EXPECT_FALSE(other.md.load_state(bad));
  bad = blob;
  bad[22] = MegaDrive::kSixButtonTimeoutLines + 1;
  EXPECT_FALSE(other.md.load_state(bad));
}

}  // namespace

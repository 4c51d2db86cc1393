// Ports, status, timers, CSM, channel 3 special mode, the LFO and the saved
// record.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "console/sound/ym2612.h"

namespace {

void render(Ym2612& ym, int samples) {
  std::vector<int32_t> out(2 * samples);
  ym.render(samples, out.data());
}

// Samples rendered until the status shows `flag`, or -1 within `limit`.
int samples_until_flag(Ym2612& ym, uint8_t flag, int limit) {
  for (int i = 1; i <= limit; ++i) {
    render(ym, 1);
    if (ym.read_status() & flag) return i;
  }
  return -1;
}

}  // namespace

TEST(Ym2612Registers, BusyAfterDataWrite) {
  Ym2612 ym;
  ym.write_port(0, 0x30);
  EXPECT_EQ(ym.read_status(), 0x00);  // latching an address is not a write
  ym.write_port(1, 0x71);
  EXPECT_EQ(ym.read_status(), 0x80);
  EXPECT_EQ(ym.state().channels[0].ops[0].multiple, 1);
  EXPECT_EQ(ym.state().channels[0].ops[0].detune, 7);
  render(ym, 1);
  EXPECT_EQ(ym.read_status(), 0x80);  // 32 - 24
  render(ym, 1);
  EXPECT_EQ(ym.read_status(), 0x00);
  // Either data port writes whatever was latched last, in either part.
  ym.write_port(2, 0x32);
  ym.write_port(1, 0x05);
  EXPECT_EQ(ym.state().channels[5].ops[0].multiple, 5);
  render(ym, 100);
  EXPECT_EQ(ym.state().g.busy, 0);
}

TEST(Ym2612Registers, TimerOverflowPeriods) {
  struct Case {
    int reg27, period_a, period_b;
    uint8_t flag;
    int first, second;
  } cases[] = {
      {0x05, 1023, 0, 0x01, 1, 1},  // overflows every sample
      {0x05, 0, 0, 0x01, 1024, 1024}, {0x05, 1000, 0, 0x01, 24, 24},
      {0x0A, 0, 255, 0x02, 16, 16},                                     // prescaler of 16 samples
      {0x0A, 0, 250, 0x02, 96, 96},   {0x03, 1023, 255, 0x03, -1, -1},  // running without flag enables
  };
  for (const Case& c : cases) {
    Ym2612 ym;
    ym.write_register(0x24, static_cast<uint8_t>(c.period_a >> 2));
    ym.write_register(0x25, static_cast<uint8_t>(c.period_a & 3));
    ym.write_register(0x26, static_cast<uint8_t>(c.period_b));
    ym.write_register(0x27, static_cast<uint8_t>(c.reg27));
    EXPECT_EQ(samples_until_flag(ym, c.flag, 5000), c.first) << c.reg27 << "/" << c.period_a;
    ym.write_register(0x27, static_cast<uint8_t>(c.reg27 | 0x30));  // clear both flags, keep running
    EXPECT_EQ(ym.read_status() & 3, 0);
    EXPECT_EQ(samples_until_flag(ym, c.flag, 5000), c.second) << c.reg27 << "/" << c.period_a;
  }
}

TEST(Ym2612Registers, TimerFlagsStayUntilCleared) {
  Ym2612 ym;
  ym.write_register(0x24, 0xFF);
  ym.write_register(0x25, 0x03);
  ym.write_register(0x27, 0x05);
  render(ym, 2);
  ym.write_register(0x27, 0x04);  // stop the timer: the flag stays
  render(ym, 10);
  EXPECT_EQ(ym.read_status(), 0x01);
  ym.write_register(0x27, 0x10);
  EXPECT_EQ(ym.read_status(), 0x00);
}

TEST(Ym2612Registers, CsmKeysChannelThreeOnEachOverflow) {
  Ym2612 ym;
  for (int slot = 0; slot < 4; ++slot) ym.write_register(0x52 + 4 * slot, 0xDF);  // instant attack
  ym.write_register(0x24, 0xFF);
  ym.write_register(0x25, 0x02);  // period 1022: overflow every second sample
  ym.write_register(0x27, 0x81);
  const YmChannel& ch3 = ym.state().channels[2];
  render(ym, 1);
  EXPECT_EQ(ch3.ops[0].env_state, kEnvOff);
  render(ym, 1);
  for (const YmOperator& op : ch3.ops) EXPECT_EQ(op.env_state, kEnvSustain);
  EXPECT_EQ(ym.state().g.csm_key_on, 1);
  render(ym, 1);  // no overflow: released
  for (const YmOperator& op : ch3.ops) EXPECT_EQ(op.env_state, kEnvRelease);
  EXPECT_EQ(ym.state().g.csm_key_on, 0);
  render(ym, 1);
  // A register key-on is not released by CSM; leaving CSM releases the rest.
  ym.write_register(0x28, 0x12);  // channel 3, operator 1
  ym.write_register(0x27, 0x01);
  EXPECT_EQ(ch3.ops[0].env_state, kEnvSustain);
  for (int slot = 1; slot < 4; ++slot) EXPECT_EQ(ch3.ops[slot].env_state, kEnvRelease);
  EXPECT_EQ(ym.state().g.csm_key_on, 0);
}

TEST(Ym2612Registers, ChannelThreeSpecialFrequencies) {
  Ym2612 ym;
  ym.write_register(0xA6, 0x22);  // block 4, fnum high 2
  ym.write_register(0xA2, 0x11);
  ym.write_register(0xAC, 0x09);
  ym.write_register(0xA8, 0x33);  // operator 3
  ym.write_register(0xAD, 0x12);
  ym.write_register(0xA9, 0x44);  // operator 1
  ym.write_register(0xAE, 0x1B);
  ym.write_register(0xAA, 0x55);  // operator 2
  ym.write_register(0x27, 0x40);
  render(ym, 1);
  const YmChannel& ch3 = ym.state().channels[2];
  // Slots are op1, op3, op2, op4.
  EXPECT_EQ(ch3.ops[0].fnum, 0x244);
  EXPECT_EQ(ch3.ops[0].block, 2);
  EXPECT_EQ(ch3.ops[1].fnum, 0x133);
  EXPECT_EQ(ch3.ops[1].block, 1);
  EXPECT_EQ(ch3.ops[2].fnum, 0x355);
  EXPECT_EQ(ch3.ops[2].block, 3);
  EXPECT_EQ(ch3.ops[3].fnum, 0x211);
  EXPECT_EQ(ch3.ops[3].block, 4);
  // fnum 0x244 << 2 >> 1 with multiple 0 (factor 1, halved again).
  EXPECT_EQ(ch3.ops[0].increment, ((0x244u * 2) << 2 >> 2) * 1 >> 1);
  ym.write_register(0x27, 0x00);
  render(ym, 1);
  for (const YmOperator& op : ch3.ops) EXPECT_EQ(op.fnum, 0x211);
}

TEST(Ym2612Registers, LfoStepsAndDisableRestoresAm) {
  Ym2612 ym;
  EXPECT_EQ(ym.state().g.am_value, 126);
  ym.write_register(0x22, 0x0F);  // enabled, rate 7: a step every 5 samples
  render(ym, 5);
  EXPECT_EQ(ym.state().g.lfo_step, 1);
  EXPECT_EQ(ym.state().g.am_value, (1 ^ 0x3F) * 2);
  render(ym, 5 * 69);
  EXPECT_EQ(ym.state().g.lfo_step, 70);
  EXPECT_EQ(ym.state().g.pm_step, 17);
  EXPECT_EQ(ym.state().g.am_value, (70 & 0x3F) * 2);
  ym.write_register(0x22, 0x07);
  EXPECT_EQ(ym.state().g.lfo_step, 0);
  EXPECT_EQ(ym.state().g.pm_step, 0);
  EXPECT_EQ(ym.state().g.am_value, 126);
  render(ym, 50);
  EXPECT_EQ(ym.state().g.lfo_step, 0);
}

TEST(Ym2612Registers, RegistersOutsideTheMapAreIgnored) {
  Ym2612 ym;
  std::vector<uint8_t> before(Ym2612::kRecordBytes), after(Ym2612::kRecordBytes);
  ym.save_record(before.data());
  for (int reg : {0x21, 0x23, 0x29, 0x2C,  0x33,  0x43,  0x9F,  0xA3,  0xA7,  0xAB,  0xAF,   0xB3,
                  0xB7, 0xB8, 0xFF, 0x122, 0x127, 0x128, 0x12A, 0x1A8, 0x1AC, 0x1FF, 0x7FFF, -1}) {
    ym.write_register(reg, 0xFF);
  }
  ym.write_register(0x28, 0xF3);  // channel index 3 does not exist
  ym.write_register(0x28, 0xF7);
  ym.save_record(after.data());
  EXPECT_EQ(before, after);
}

TEST(Ym2612Registers, RecordRoundTripAndLayout) {
  Ym2612 a;
  a.write_register(0x30, 0x71);
  a.write_register(0xA4, 0x22);
  a.write_register(0xA0, 0x69);
  a.write_register(0xB4, 0x80);
  a.write_register(0x28, 0xF0);
  a.write_register(0x24, 0xAB);
  render(a, 37);
  std::vector<uint8_t> record(Ym2612::kRecordBytes);
  a.save_record(record.data());
  EXPECT_EQ(record.size(), 968u);
  EXPECT_EQ(record[19], 7);                          // channel 1, operator 1 detune
  EXPECT_EQ(record[128] | record[129] << 8, 0x269);  // channel 1 frequency number
  EXPECT_EQ(record[133], 1);                         // left
  EXPECT_EQ(record[134], 0);                         // right
  EXPECT_EQ(record[912 + 18] | record[912 + 19] << 8, 0xAB << 2);

  Ym2612 b;
  b.load_record(record.data());
  std::vector<int32_t> out_a(200), out_b(200);
  a.render(100, out_a.data());
  b.render(100, out_b.data());
  EXPECT_EQ(out_a, out_b);
}

TEST(Ym2612Registers, AnyRestoredRecordIsSafeToRun) {
  // Garbage in every field must not reach outside a table or overflow; the
  // sanitizer build turns either into a failure.
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    std::vector<uint8_t> record(Ym2612::kRecordBytes);
    for (uint8_t& b : record) b = static_cast<uint8_t>(rng());
    if (round % 4 == 0) std::memset(record.data(), 0xFF, record.size());
    Ym2612 ym;
    ym.load_record(record.data());
    std::vector<int32_t> out(2 * 300);
    ym.render(300, out.data());
    for (int32_t s : out) {
      EXPECT_GE(s, -6 * 8192 - 6 * 128);
      EXPECT_LE(s, 6 * 8192 + 6 * 128);
    }
    ym.read_status();
  }
}

// Envelope phases worked out step by step from the rate tables: envelope
// clocks fall on every third sample, counter 1, 2, 3, ...
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/sound/ym2612.h"
#include "console/sound/ym2612_envelope.h"

namespace {

struct Envelope {
  int attack, decay, sustain_rate, sustain_level, release, rate_scaling, ssg = 0;
};

// Channel 1, operator 1 only, at fnum 1083 block 4 (key code 18).
void key_on(Ym2612& ym, const Envelope& e) {
  ym.write_register(0x30, 0x01);
  ym.write_register(0x40, 0);
  ym.write_register(0x50, static_cast<uint8_t>(e.rate_scaling << 6 | e.attack));
  ym.write_register(0x60, static_cast<uint8_t>(e.decay));
  ym.write_register(0x70, static_cast<uint8_t>(e.sustain_rate));
  ym.write_register(0x80, static_cast<uint8_t>(e.sustain_level << 4 | e.release));
  ym.write_register(0x90, static_cast<uint8_t>(e.ssg));
  ym.write_register(0xA4, 4 << 3 | 1083 >> 8);
  ym.write_register(0xA0, 1083 & 0xFF);
  ym.write_register(0x28, 0x10);
}

struct Step {
  int attenuation, state, inversion;
};

// Renders one sample at a time and records operator 1 after each.
std::vector<Step> trace(Ym2612& ym, int samples, int key_off_at = -1) {
  std::vector<Step> steps;
  int32_t out[2];
  const YmOperator& op = ym.state().channels[0].ops[0];
  for (int i = 0; i < samples; ++i) {
    if (i == key_off_at) ym.write_register(0x28, 0x00);
    ym.render(1, out);
    steps.push_back({op.attenuation, op.env_state, op.ssg_inversion});
  }
  return steps;
}

}  // namespace

TEST(Ym2612Envelope, AttackDecaySustainRelease) {
  Ym2612 ym;
  // Attack rate 2*20+2 = 42 (shift 1), decay 42, sustain 2*5+2 = 12, release
  // 4*12+2+2 = 52; sustain level 4 = attenuation 128.
  key_on(ym, {20, 20, 5, 4, 12, 0});
  EXPECT_EQ(ym.state().channels[0].ops[0].env_state, kEnvAttack);
  auto steps = trace(ym, 6000, 4000);
  struct Point {
    int sample, attenuation, state;
  } points[] = {
      {2, 1023, kEnvAttack},    {5, 959, kEnvAttack},     {59, 607, kEnvAttack},    {200, 195, kEnvAttack},
      {580, 1, kEnvAttack},     {581, 0, kEnvDecay},      {1000, 52, kEnvDecay},    {1601, 128, kEnvSustain},
      {3999, 130, kEnvSustain}, {4000, 130, kEnvRelease}, {4100, 198, kEnvRelease}, {5339, 1023, kEnvOff},
  };
  for (const Point& p : points) {
    EXPECT_EQ(steps[p.sample].attenuation, p.attenuation) << p.sample;
    EXPECT_EQ(steps[p.sample].state, p.state) << p.sample;
  }
  EXPECT_EQ(steps[1600].state, kEnvDecay);
  EXPECT_EQ(steps[5338].state, kEnvRelease);
}

TEST(Ym2612Envelope, FastAttackIsInstant) {
  // Key code 18 is only known once a sample has recomputed the channel.
  struct Case {
    int attack, rate_scaling, sustain_level;
    bool key_code_known;
    int attenuation, state;
  } cases[] = {
      {31, 3, 0, false, 0, kEnvSustain},                                    // 62 > 61
      {31, 0, 5, false, 0, kEnvDecay},     {30, 3, 5, true, 0, kEnvDecay},  // 60 + 18, capped at 63
      {30, 0, 5, true, 0, kEnvDecay},                                       // 60 + (18 >> 3)
      {30, 0, 5, false, 1023, kEnvAttack},                                  // 60 + 0
      {0, 3, 5, true, 1023, kEnvAttack},                                    // rate 0 never attacks
  };
  for (const Case& c : cases) {
    Ym2612 ym;
    key_on(ym, {c.attack, 0, 0, c.sustain_level, 0, c.rate_scaling});
    if (c.key_code_known) {
      int32_t out[2];
      ym.render(1, out);
      ym.write_register(0x28, 0x00);
      ym.state().channels[0].ops[0].attenuation = 1023;
      ym.write_register(0x28, 0x10);
    }
    const YmOperator& op = ym.state().channels[0].ops[0];
    EXPECT_EQ(op.attenuation, c.attenuation) << c.attack << "/" << c.rate_scaling;
    EXPECT_EQ(op.env_state, c.state) << c.attack << "/" << c.rate_scaling;
  }
  Ym2612 ym;
  key_on(ym, {0, 0, 0, 5, 0, 3});
  auto steps = trace(ym, 3000);
  EXPECT_EQ(steps.back().attenuation, 1023);
  EXPECT_EQ(steps.back().state, kEnvAttack);
}

TEST(Ym2612Envelope, SsgRepeatAlternateAndHold) {
  // Instant attack, decay rate 28 (+ key scale 18 → 63): 8 per clock, 32 per
  // clock while SSG-EG is on, so 512 is passed after 16 clocks (48 samples).
  struct Point {
    int sample, attenuation, inversion;
  };
  struct Case {
    int ssg;
    std::vector<Point> points;
    int state_at_end;
  } cases[] = {
      // Repeat: restarts the envelope (and the phase) whenever 512 is reached.
      {0x08, {{3, 32, 0}, {45, 480, 0}, {48, 0, 0}, {57, 96, 0}}, kEnvDecay},
      // Alternate: the inversion toggles at each restart.
      {0x0A, {{42, 448, 0}, {48, 0, 4}, {90, 448, 4}, {96, 0, 0}}, kEnvDecay},
      // Hold: stays silent after the first pass.
      {0x09, {{42, 448, 0}, {48, 1023, 0}, {54, 1023, 0}}, kEnvSustain},
  };
  for (const Case& c : cases) {
    Ym2612 ym;
    key_on(ym, {31, 28, 0, 15, 15, 3, c.ssg});
    auto steps = trace(ym, 120);
    for (const Point& p : c.points) {
      EXPECT_EQ(steps[p.sample].attenuation, p.attenuation) << c.ssg << " @" << p.sample;
      EXPECT_EQ(steps[p.sample].inversion, p.inversion) << c.ssg << " @" << p.sample;
    }
    EXPECT_EQ(steps.back().state, c.state_at_end) << c.ssg;
  }
}

TEST(Ym2612Envelope, SsgInversionShowsInTheOutputAndOnKeyOff) {
  YmOperator op{};
  op.ssg_mode = 0x0A;
  op.ssg_inversion = 4;
  op.env_state = kEnvDecay;
  op.attenuation = 64;
  EXPECT_EQ(ym_envelope_output(op), 448);  // (-64 - 512) & 0x3FF
  op.ssg_mode = 0x0E;                      // attack bit matches the inversion
  EXPECT_EQ(ym_envelope_output(op), 64);
  op.ssg_mode = 0x0A;
  ym_key_off(op);
  EXPECT_EQ(op.env_state, kEnvRelease);
  EXPECT_EQ(op.attenuation, 448);
  op.env_state = kEnvDecay;
  op.attenuation = 0;  // inverts to 512: released straight to silence
  ym_key_off(op);
  EXPECT_EQ(op.env_state, kEnvOff);
  EXPECT_EQ(op.attenuation, 1023);
}

namespace {

// A restored record can hold any attenuation; releasing an inverted SSG-EG
// note must stay within the 10-bit range instead of overflowing.
TEST(Ym2612Envelope, KeyOffOfAnInvertedNoteToleratesAnyStoredAttenuation) {
  for (const int32_t stored : {INT32_MIN, -1, 0, 100, 1023, INT32_MAX}) {
    YmOperator op{};
    op.attenuation = stored;
    op.env_state = 3;      // decay
    op.ssg_mode = 8;       // SSG-EG on, not alternating
    op.ssg_inversion = 4;  // output currently inverted
    ym_key_off(op);
    EXPECT_GE(op.attenuation, 0) << stored;
    EXPECT_LE(op.attenuation, 1023) << stored;
  }
}

}  // namespace

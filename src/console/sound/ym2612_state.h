/*
 * Holds the whole chip as plain structs: six channels of four operators, plus one set of globals.
 * The register writers, envelope, phase generator, LFO and timers all read and write these fields
 * directly. dirty_channels ties register writes to the increment recomputation that each
 * operator's fnum, block, key_code and increment come from. The asserts fix every offset and the
 * totals (32, 152, 56 and 968 bytes), and require a little-endian host because multi-byte fields
 * are stored as they sit in memory.
 */
#pragma once
// The YM2612's complete state as one fixed-layout record. The machine state
// stores these bytes verbatim, so every field keeps its offset; the asserts
// below pin the layout the save files depend on.

#include <bit>
#include <cstddef>
#include <cstdint>

// The order matters: `<= kEnvRelease` means released or off, `> kEnvAttack` is no valid state, and
// off being 0 means a zeroed record starts with every operator off.
enum YmEnvelopeState : uint8_t {
  kEnvOff = 0,
  kEnvRelease = 1,
  kEnvSustain = 2,
  kEnvDecay = 3,
  kEnvAttack = 4
};

struct YmOperator {
  // Masked to 20 bits after each advance, and reset to 0 on key-on.
  uint32_t phase;       // 20-bit accumulator
  uint32_t increment;   // 20-bit step per sample, without vibrato
  // Signed 32-bit, so a restored value outside 0-1023 survives to be clamped where it is read.
  int32_t attenuation;  // 10 bits, 0 loudest, 1023 silent
  // fnum and block are copied by ym_update_increments, so after a register write they lag the
  // channel's values until the dirty channel is rebuilt.
  uint16_t fnum;        // frequency number in use
  uint8_t block;
  uint8_t key_code;  // block << 2 | note
  // Holds a YmEnvelopeState value.
  uint8_t env_state;
  // Set and cleared only by register 0x28. CSM key-ons leave it at 0, which is how the CSM release
  // tells the two apart.
  uint8_t key_on;
  uint8_t ssg_inversion;  // 0 or 4
  uint8_t detune;
  uint8_t multiple;
  uint8_t total_level;
  uint8_t rate_scaling;
  // The rate fields hold raw register bits and are masked again wherever they are read.
  uint8_t attack_rate;
  uint8_t am_enable;
  uint8_t decay_rate;
  uint8_t sustain_rate;
  uint8_t sustain_level;
  uint8_t release_rate;
  uint8_t ssg_mode;
  // Padding that keeps the operator at 32 bytes.
  uint8_t unused[2];
};

// Operators are kept in register-slot order: 1, 3, 2, 4 (which is also the
// order they are evaluated in).
struct YmChannel {
  YmOperator ops[4];
  // The channel's own frequency registers: an 11-bit number and a 3-bit block.
  uint16_t fnum;
  uint8_t block;
  uint8_t algorithm;
  uint8_t feedback;
  // left and right are 1 after reset, so both outputs start on.
  uint8_t left;
  uint8_t right;
  uint8_t am_sensitivity;
  uint8_t pm_sensitivity;
  uint8_t unused[3];
  int32_t op1_previous;
  int32_t op1_current;
  int32_t delayed;  // modulation carried to the next sample
};

struct YmGlobals {
  uint8_t unused0[2];
  // Each latch holds a 6-bit value whose bits 0-2 become fnum bits 8-10 and whose bits 3-5 become
  // the block when the low register is written.
  uint8_t fnum_latch;      // 0xA4-0xA6
  uint8_t ch3_fnum_latch;  // 0xAC-0xAE
  uint16_t ch3_fnum[3];    // registers 0xA8, 0xA9, 0xAA (operators 3, 1, 2)
  uint8_t ch3_block[3];
  // Bits 0-1 enable the timers, bits 2-3 let them raise flags, bits 4-5 clear the flags when
  // written, and bits 6-7 select channel 3's mode.
  uint8_t reg27;
  uint8_t timer_flags;  // bit 0 A, bit 1 B
  // Set from a timer A overflow in CSM until the next run_timers call without one, or until CSM is
  // left.
  uint8_t csm_key_on;
  uint8_t dac_enable;
  // Bit i stands for channel i; reset sets all six.
  uint8_t dirty_channels;  // bit per channel whose increments are stale
  uint16_t timer_a_period;
  uint16_t timer_a_counter;
  uint16_t timer_b_counter;
  uint8_t timer_b_period;
  // Counts calls 0-15; timer B ticks when it wraps to 0.
  uint8_t timer_b_prescaler;
  uint8_t unused1[2];
  int32_t busy;
  // Signed DAC sample from -8192 to 8128.
  int32_t dac_value;
  uint32_t env_counter;
  uint32_t env_prescaler;
  uint32_t lfo_counter;
  uint8_t lfo_enable;
  uint8_t lfo_rate;
  uint8_t lfo_step;
  // Even value from 0 to 126, and 126 while the LFO is disabled.
  uint8_t am_value;
  // lfo_step >> 2, so 0-31.
  uint8_t pm_step;
  uint8_t unused2[3];
};

struct YmState {
  YmChannel channels[6];
  YmGlobals g;
};

static_assert(std::endian::native == std::endian::little, "the record is stored in host order");

static_assert(sizeof(YmOperator) == 32);
static_assert(offsetof(YmOperator, increment) == 4);
static_assert(offsetof(YmOperator, attenuation) == 8);
static_assert(offsetof(YmOperator, fnum) == 12);
static_assert(offsetof(YmOperator, block) == 14);
static_assert(offsetof(YmOperator, key_code) == 15);
static_assert(offsetof(YmOperator, env_state) == 16);
static_assert(offsetof(YmOperator, key_on) == 17);
static_assert(offsetof(YmOperator, ssg_inversion) == 18);
static_assert(offsetof(YmOperator, detune) == 19);
static_assert(offsetof(YmOperator, multiple) == 20);
static_assert(offsetof(YmOperator, total_level) == 21);
static_assert(offsetof(YmOperator, rate_scaling) == 22);
static_assert(offsetof(YmOperator, attack_rate) == 23);
static_assert(offsetof(YmOperator, am_enable) == 24);
static_assert(offsetof(YmOperator, decay_rate) == 25);
static_assert(offsetof(YmOperator, sustain_rate) == 26);
static_assert(offsetof(YmOperator, sustain_level) == 27);
static_assert(offsetof(YmOperator, release_rate) == 28);
static_assert(offsetof(YmOperator, ssg_mode) == 29);

static_assert(sizeof(YmChannel) == 152);
static_assert(offsetof(YmChannel, fnum) == 128);
static_assert(offsetof(YmChannel, block) == 130);
static_assert(offsetof(YmChannel, algorithm) == 131);
static_assert(offsetof(YmChannel, feedback) == 132);
static_assert(offsetof(YmChannel, left) == 133);
static_assert(offsetof(YmChannel, right) == 134);
static_assert(offsetof(YmChannel, am_sensitivity) == 135);
static_assert(offsetof(YmChannel, pm_sensitivity) == 136);
static_assert(offsetof(YmChannel, op1_previous) == 140);
static_assert(offsetof(YmChannel, op1_current) == 144);
static_assert(offsetof(YmChannel, delayed) == 148);

static_assert(sizeof(YmGlobals) == 56);
static_assert(offsetof(YmGlobals, fnum_latch) == 2);
static_assert(offsetof(YmGlobals, ch3_fnum_latch) == 3);
static_assert(offsetof(YmGlobals, ch3_fnum) == 4);
static_assert(offsetof(YmGlobals, ch3_block) == 10);
static_assert(offsetof(YmGlobals, reg27) == 13);
static_assert(offsetof(YmGlobals, timer_flags) == 14);
static_assert(offsetof(YmGlobals, csm_key_on) == 15);
static_assert(offsetof(YmGlobals, dac_enable) == 16);
static_assert(offsetof(YmGlobals, dirty_channels) == 17);
static_assert(offsetof(YmGlobals, timer_a_period) == 18);
static_assert(offsetof(YmGlobals, timer_a_counter) == 20);
static_assert(offsetof(YmGlobals, timer_b_counter) == 22);
static_assert(offsetof(YmGlobals, timer_b_period) == 24);
static_assert(offsetof(YmGlobals, timer_b_prescaler) == 25);
static_assert(offsetof(YmGlobals, busy) == 28);
static_assert(offsetof(YmGlobals, dac_value) == 32);
static_assert(offsetof(YmGlobals, env_counter) == 36);
static_assert(offsetof(YmGlobals, env_prescaler) == 40);
static_assert(offsetof(YmGlobals, lfo_counter) == 44);
static_assert(offsetof(YmGlobals, lfo_enable) == 48);
static_assert(offsetof(YmGlobals, lfo_rate) == 49);
static_assert(offsetof(YmGlobals, lfo_step) == 50);
static_assert(offsetof(YmGlobals, am_value) == 51);
static_assert(offsetof(YmGlobals, pm_step) == 52);

// Six channels of 152 bytes end at 912, where the 56-byte globals begin.
static_assert(sizeof(YmState) == 968);
static_assert(offsetof(YmState, g) == 912);

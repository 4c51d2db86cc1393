/*
 * Computes phase increments. ym_update_increments gives each operator a frequency number and
 * block, taken from its channel or, for channel 3's first three slots in special or CSM mode, from
 * the per-operator registers; it then derives the key code and calls ym_phase_step. ym_lfo_step
 * advances the shared LFO position that vibrato and tremolo read.
 */
#include "console/sound/ym2612_phase.h"

#include "console/sound/ym2612_tables.h"

namespace {

constexpr int kChannel3 = 2;
// Register order 0xA8, 0xA9, 0xAA holds operators 3, 1, 2; these are the
// entries used by slots op1, op3, op2 respectively.
constexpr int kSpecialIndexForSlot[3] = {1, 0, 2};

}  // namespace

uint32_t ym_phase_step(int fnum_doubled, const YmOperator& op) {
  const YmTables& t = ym_tables();
  // For example, fnum 0x400 doubled is 0x800, and at block 4 gives (0x800 << 4) >> 2 = 0x2000.
  int base = ((fnum_doubled & 0xFFF) << (op.block & 7)) >> 2;
  int detuned = (base + t.detune[op.key_code & 31][op.detune & 7]) & 0x1FFFF;
  int multiple = op.multiple & 15;
  // Multiple 0 uses factor 1, and the shift that follows halves the step.
  int factor = multiple ? 2 * multiple : 1;
  return static_cast<uint32_t>((detuned * factor) >> 1) & 0xFFFFF;
}

void ym_update_increments(YmChannel& channel, int index, const YmGlobals& g) {
  const YmTables& t = ym_tables();
  // Either bit of reg27's top pair switches on the per-operator frequencies, so both special and
  // CSM mode use them.
  bool special = index == kChannel3 && (g.reg27 & 0xC0) != 0;
  for (int slot = 0; slot < 4; ++slot) {
    YmOperator& op = channel.ops[slot];
    uint16_t fnum = channel.fnum;
    uint8_t block = channel.block;
    if (special && slot < 3) {
      fnum = g.ch3_fnum[kSpecialIndexForSlot[slot]];
      block = g.ch3_block[kSpecialIndexForSlot[slot]];
    }
    op.fnum = fnum & 0x7FF;
    op.block = block & 7;
    op.key_code = static_cast<uint8_t>(op.block << 2 | t.note[(op.fnum >> 7) & 15]);
    op.increment = ym_phase_step(op.fnum * 2, op);
  }
}

void ym_lfo_step(YmGlobals& g) {
  if (!g.lfo_enable) return;
  if (++g.lfo_counter < ym_tables().lfo_period[g.lfo_rate & 7]) return;
  g.lfo_counter = 0;
  g.lfo_step = (g.lfo_step + 1) & 0x7F;
  g.pm_step = g.lfo_step >> 2;
  // lfo_step 0-63 gives (step ^ 63) * 2, falling from 126 to 0, and 64-127 gives (step & 63) * 2,
  // rising from 0 to 126. Step 0 therefore matches the reset value 126.
  g.am_value = static_cast<uint8_t>((g.lfo_step > 63 ? g.lfo_step & 0x3F : g.lfo_step ^ 0x3F) * 2);
}

#pragma once
// Phase generator (frequency number, block, detune, multiple, vibrato) and
// the LFO that drives vibrato and tremolo.

#include <cstdint>

#include "console/sound/ym2612_state.h"
#include "console/sound/ym2612_tables.h"

// Recomputes the four operators' frequencies, key codes and increments of
// channel `index` (0-5); channel 3 takes its per-operator frequencies in the
// special and CSM modes.
void ym_update_increments(YmChannel& channel, int index, const YmGlobals& g);
// Phase step for a doubled frequency number (12 bits) at the operator's
// block, key code, detune and multiple.
uint32_t ym_phase_step(int fnum_doubled, const YmOperator& op);
// Advances the phase by one sample, with vibrato when the channel uses it.
// Inline: it runs for all 24 operators on every sample.
inline void ym_advance_phase(YmOperator& op, int pm_sensitivity, int pm_step) {
  uint32_t step = op.increment;
  int depth = pm_sensitivity & 7;
  if (depth != 0) {
    int vibrato = ym_tables().vibrato[(op.fnum >> 4) & 0x7F][depth][pm_step & 31];
    if (vibrato != 0) step = ym_phase_step(op.fnum * 2 + vibrato, op);
  }
  op.phase = (op.phase + step) & 0xFFFFF;
}
// One sample of the LFO.
void ym_lfo_step(YmGlobals& g);

#pragma once
// Phase generator (frequency number, block, detune, multiple, vibrato) and
// the LFO that drives vibrato and tremolo.

#include <cstdint>

#include "console/sound/ym2612_state.h"

// Recomputes the four operators' frequencies, key codes and increments of
// channel `index` (0-5); channel 3 takes its per-operator frequencies in the
// special and CSM modes.
void ym_update_increments(YmChannel& channel, int index, const YmGlobals& g);
// Phase step for a doubled frequency number (12 bits) at the operator's
// block, key code, detune and multiple.
uint32_t ym_phase_step(int fnum_doubled, const YmOperator& op);
// Advances the phase by one sample, with vibrato when the channel uses it.
void ym_advance_phase(YmOperator& op, int pm_sensitivity, int pm_step);
// One sample of the LFO.
void ym_lfo_step(YmGlobals& g);

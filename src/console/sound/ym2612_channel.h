#pragma once
// Operator output through the log-sine and exponent tables, and the eight
// ways four operators connect into one channel sample.

#include <cstdint>

#include "console/sound/ym2612_state.h"

// Attenuation of the output stage (0-1023): envelope, tremolo and total
// level together.
int ym_total_attenuation(const YmOperator& op, const YmChannel& channel, const YmGlobals& g);
// One operator sample (about -8188..8188) at `attenuation` (0-1023, 4 units
// per 1/64 octave of the tables) with `modulation` added to the phase index.
int ym_operator_output(uint32_t phase, int modulation, int attenuation);
// Computes the channel's sample (-8192..8191) and advances its phases.
int ym_channel_output(YmChannel& channel, const YmGlobals& g);
// True when none of the four operators can be heard until one is keyed on:
// each is released or off, and its attenuation (which a release only
// raises) with the total level already reaches the silent range whatever
// the tremolo adds.
bool ym_channel_is_quiet(const YmChannel& channel);
// ym_channel_output for a quiet channel: every operator outputs 0, so only
// the feedback history, the carried modulation and the phases move.
int ym_quiet_channel_output(YmChannel& channel, const YmGlobals& g);
// The same as `samples` calls of ym_quiet_channel_output on a channel
// without vibrato.
void ym_quiet_channel_skip(YmChannel& channel, int samples);

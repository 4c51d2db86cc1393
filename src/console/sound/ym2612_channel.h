#pragma once
// Operator output through the log-sine and exponent tables, and the eight
// ways four operators connect into one channel sample.

#include <cstdint>

#include "console/sound/ym2612_state.h"

// One operator sample (about -8188..8188) at `attenuation` (0-1023, 4 units
// per 1/64 octave of the tables) with `modulation` added to the phase index.
int ym_operator_output(uint32_t phase, int modulation, int attenuation);
// Computes the channel's sample (-8192..8191) and advances its phases.
int ym_channel_output(YmChannel& channel, const YmGlobals& g);

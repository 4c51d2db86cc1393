#pragma once
// Envelope generator of one operator: key on/off, the SSG-EG envelope
// repeats and the rate-driven attenuation steps.

#include <algorithm>
#include <cstdint>

#include "console/sound/ym2612_state.h"

// Starts the attack: resets the phase and the SSG inversion first.
void ym_key_on(YmOperator& op);
void ym_key_off(YmOperator& op);
// Applies the SSG-EG end-of-cycle behaviour once per sample.
void ym_ssg_update(YmOperator& op);
// Advances the attenuation by one envelope clock at envelope counter `counter`.
void ym_envelope_step(YmOperator& op, uint32_t counter);
// log2 of the envelope-counter period at which the operator's current state
// steps (its counter must be a multiple of 2^shift), or -1 when it does not
// step at all.
int ym_envelope_shift(const YmOperator& op);
// The attenuation the output stage sees, before AM and total level. Inline:
// the sample loop asks for it for every operator of every sounding channel.
inline int ym_envelope_output(const YmOperator& op) {
  int a = std::clamp(static_cast<int>(op.attenuation), 0, 1023);
  bool inverted = (op.ssg_inversion & 4) != (op.ssg_mode & 4);
  if ((op.ssg_mode & 8) && op.env_state > kEnvRelease && inverted) a = (-a - 512) & 0x3FF;
  return a;
}

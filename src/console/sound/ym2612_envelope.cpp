/*
 * Drives each operator's envelope. Key-on and key-off move the operator between the states of
 * YmEnvelopeState. ym_envelope_step moves the attenuation one envelope clock toward the current
 * state's target. ym_ssg_update handles the SSG-EG repeat once the attenuation passes the half-way
 * mark. A state's rate comes from its register rate plus the key scale, and the shared tables turn
 * that rate into a counter shift and an increment row.
 */
#include "console/sound/ym2612_envelope.h"

#include <algorithm>

#include "console/sound/ym2612_tables.h"

namespace {

constexpr int kMaxAttenuation = 1023;
constexpr int kSsgThreshold = 512;

bool ssg_enabled(const YmOperator& op) { return (op.ssg_mode & 8) != 0; }
// The output is inverted while the current inversion disagrees with the
// mode's attack bit.
bool ssg_inverted(const YmOperator& op) { return (op.ssg_inversion & 4) != (op.ssg_mode & 4); }

// Key code (0-31) shifted right by 3 minus the rate scaling. For example, key code 20 at rate
// scaling 1 gives 20 >> 2 = 5, and rate scaling 3 passes the key code through unchanged.
int key_scale(const YmOperator& op) { return (op.key_code & 31) >> (3 - (op.rate_scaling & 3)); }

// A zero register rate stays 0 whatever the key scale, so that state never steps. Otherwise, for
// example, rate 31 with key scale 5 gives min(67, 63) = 63.
int effective_rate(int rate, int ks) { return rate != 0 ? std::min(2 * rate + ks, 63) : 0; }

int sustain_threshold(const YmOperator& op) {
  int level = op.sustain_level & 15;
  // Level 15 maps to 31 * 32 = 992 instead of 480; level 4, for example, gives 128.
  return (level == 15 ? 31 : level) * 32;
}

// SSG-EG runs four times faster but stops at the half-way mark, where the
// per-sample SSG update takes over.
int decay_step(bool ssg, int attenuation, int inc) {
  if (!ssg) return inc;
  return attenuation < kSsgThreshold ? 4 * inc : 0;
}

YmEnvelopeState state_after_attack(const YmOperator& op) {
  // With sustain level 0 the decay target is already met at attenuation 0, so the attack goes
  // straight to sustain.
  return (op.sustain_level & 15) != 0 ? kEnvDecay : kEnvSustain;
}

// Enters the attack phase; rates high enough skip straight to full volume.
void begin_attack(YmOperator& op) {
  int ar = op.attack_rate & 31;
  // An attack rate of 31 gives at least 62 here, so the fastest rates never run the attack phase.
  if (ar != 0 && std::min(key_scale(op) + 2 * ar, 63) > 61) op.attenuation = 0;
  op.env_state = op.attenuation == 0 ? state_after_attack(op) : kEnvAttack;
}

// Rate of the current envelope state (0-63); only for states release to
// attack.
int current_rate(const YmOperator& op) {
  int ks = key_scale(op);
  switch (op.env_state) {
    case kEnvRelease:
      // Release uses 4 * rr + 2, so even release rate 0 still moves. Release rate 15 reaches 63
      // once the key scale is at least 1.
      return std::min(4 * (op.release_rate & 15) + 2 + ks, 63);
    case kEnvSustain:
      return effective_rate(op.sustain_rate & 31, ks);
    case kEnvDecay:
      return effective_rate(op.decay_rate & 31, ks);
    default:
      return effective_rate(op.attack_rate & 31, ks);
  }
}

}  // namespace


void ym_key_on(YmOperator& op) {
  op.phase = 0;
  op.ssg_inversion = 0;
  begin_attack(op);
}

void ym_key_off(YmOperator& op) {
  // Released or off operators are left alone, so a repeated key-off changes nothing.
  if (op.env_state <= kEnvRelease) return;
  op.env_state = kEnvRelease;
  if (!ssg_enabled(op)) return;
  if (ssg_inverted(op)) {
    // A restored record may hold any value; negate only the 10-bit range.
    const int attenuation = std::clamp(static_cast<int>(op.attenuation), 0, kMaxAttenuation);
    // For example, attenuation 100 becomes (-612) & 1023 = 412. This is the level
    // ym_envelope_output showed while inverted, so the output keeps its level once the released
    // state stops the inversion.
    op.attenuation = (-attenuation - kSsgThreshold) & 0x3FF;
  }
  // An SSG release at or past the mark goes silent at once, the same way the release branch of
  // ym_envelope_step ends.
  if (op.attenuation >= kSsgThreshold) {
    op.attenuation = kMaxAttenuation;
    op.env_state = kEnvOff;
  }
}

void ym_ssg_update(YmOperator& op) {
  // Acts only while the operator is in decay, sustain or attack and its attenuation has reached
  // 512.
  if (!ssg_enabled(op) || op.attenuation < kSsgThreshold || op.env_state <= kEnvRelease) return;
  bool attacking = op.env_state == kEnvAttack;
  // With mode bit 0 set the envelope holds. Bit 1 pins the inversion at 4, and outside attack the
  // level is parked at 512 or 1023, depending on whether mode bit 2 and the inversion differ.
  if (op.ssg_mode & 1) {
    if (op.ssg_mode & 2) op.ssg_inversion = 4;
    if (!attacking) op.attenuation = ((op.ssg_mode ^ op.ssg_inversion) & 4) ? kSsgThreshold : kMaxAttenuation;
    return;
  }
  // Otherwise the envelope repeats. Bit 1 toggles the inversion, or else the phase restarts, and a
  // fresh attack begins unless one is already running.
  if (op.ssg_mode & 2) {
    op.ssg_inversion ^= 4;
  } else {
    op.phase = 0;
  }
  if (!attacking) begin_attack(op);
}

int ym_envelope_shift(const YmOperator& op) {
  // Off, and any value above attack such as one from a restored record, gives -1.
  if (op.env_state == kEnvOff || op.env_state > kEnvAttack) return -1;
  return ym_tables().env_shift[current_rate(op)];
}

void ym_envelope_step(YmOperator& op, uint32_t counter) {
  if (op.env_state == kEnvOff || op.env_state > kEnvAttack) return;
  const YmTables& t = ym_tables();
  int rate = current_rate(op);
  int shift = t.env_shift[rate];
  // Steps only when the counter is a multiple of 2^shift; shift 6, for example, needs the low 6
  // bits clear, while shift 0 steps on every call.
  if (counter & ((1u << shift) - 1)) return;
  // The counter bits just above the shift pick one of the row's eight increments, so successive
  // steps cycle through the row's pattern.
  int inc = t.env_increment[t.env_row[rate]][(counter >> shift) & 7];
  // A restored state may carry any value; the arithmetic below assumes 0-1023.
  int a = std::clamp(static_cast<int>(op.attenuation), 0, kMaxAttenuation);
  bool ssg = ssg_enabled(op);
  switch (op.env_state) {
    case kEnvAttack:
      // ~a is -(a + 1), and the right shift rounds toward minus infinity, so each step with a
      // non-zero increment lowers a by at least 1. For example, a = 1023 with inc 1 gives -1024 >>
      // 4 = -64, so a becomes 959.
      a += (~a * inc) >> 4;
      if (a <= 0) {
        a = 0;
        op.env_state = state_after_attack(op);
      }
      break;
    case kEnvDecay:
      a += decay_step(ssg, a, inc);
      // The threshold is tested before the clamp, so reaching exactly the sustain threshold is
      // enough to switch to sustain.
      if (a >= sustain_threshold(op)) op.env_state = kEnvSustain;
      a = std::min(a, kMaxAttenuation);
      break;
    case kEnvSustain:
      a += decay_step(ssg, a, inc);
      a = std::min(a, kMaxAttenuation);
      break;
    default:  // release
      if (ssg) {
        // SSG release runs four times faster and, like decay_step, ends at the mark instead of at
        // 1023.
        if (a < kSsgThreshold) a += 4 * inc;
        if (a >= kSsgThreshold) {
          a = kMaxAttenuation;
          op.env_state = kEnvOff;
        }
      } else {
        a += inc;
        if (a >= kMaxAttenuation) {
          a = kMaxAttenuation;
          op.env_state = kEnvOff;
        }
      }
      break;
  }
  op.attenuation = a;
}

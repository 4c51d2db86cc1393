/*
 * Works out one channel's output for one sample. Each operator's total attenuation goes through
 * the log-sine and exponent tables, and the algorithm switch routes operator outputs into one
 * another. Op1 feeds back from its last two outputs, and `delayed` carries a modulation into the
 * next sample. The quiet-channel paths skip the table work but keep the feedback history,
 * `delayed` and phases as the full path would leave them, and ym_quiet_channel_skip does the same
 * for many samples at once.
 */
#include "console/sound/ym2612_channel.h"

#include <algorithm>

#include "console/sound/ym2612_envelope.h"
#include "console/sound/ym2612_phase.h"
#include "console/sound/ym2612_tables.h"

namespace {

// At attenuation 832 the term 4 * 832 = 3328 already passes kLogCutoff, so with a non-negative
// log_sine entry the output would be 0 anyway.
constexpr int kSilentFrom = 832;
constexpr int kLogCutoff = 3327;

// Index into `ops`, which holds the operators in the order op1, op3, op2, op4.
enum Slot { kOp1 = 0, kOp3 = 1, kOp2 = 2, kOp4 = 3 };

// Stored operator outputs are bounded by the tables; a restored state may
// hold anything, and sums of such values must not overflow.
int bounded(int32_t stored) { return std::clamp(stored, -32768, 32767); }

// The algorithms that carry a modulation to the next sample; for a quiet
// channel it is a sum of silent operators.
bool carries_modulation(const YmChannel& channel) {
  // Algorithms 0, 1, 2, 3 and 5 write `delayed` in ym_channel_output; 4, 6 and 7 leave it alone.
  constexpr uint8_t kCarries = 1 << 0 | 1 << 1 | 1 << 2 | 1 << 3 | 1 << 5;
  return (kCarries >> (channel.algorithm & 7)) & 1;
}

}  // namespace

// Envelope, AM and total level add in units of the 10-bit scale: envelope 100 with total level 10
// gives 100 + 80 = 180, capped at 1023.
int ym_total_attenuation(const YmOperator& op, const YmChannel& channel, const YmGlobals& g) {
  int a = ym_envelope_output(op);
  if (op.am_enable) a += g.am_value >> ym_tables().am_shift[channel.am_sensitivity & 3];
  a += 8 * (op.total_level & 0x7F);
  return std::min(a, 1023);
}

int ym_operator_output(uint32_t phase, int modulation, int attenuation) {
  const YmTables& t = ym_tables();
  // The top 10 bits of the 20-bit phase, plus the modulation: bit 8 mirrors the quarter wave, and
  // bit 9 gives the sign.
  int i = static_cast<int>((phase >> 10) & 0x3FF) + modulation;
  int l = t.log_sine[((i & 0x100) ? ~i : i) & 0xFF] + 4 * std::clamp(attenuation, 0, 1023);
  if (l > kLogCutoff) return 0;
  // The 0x400 is the implicit leading bit, and l >> 8 is the octave shift; l = 0 gives
  // (exponent[255] | 0x400) * 4.
  int magnitude = ((t.exponent[~l & 0xFF] | 0x400) * 4) >> (l >> 8);
  return (i & 0x200) ? -magnitude : magnitude;
}

int ym_channel_output(YmChannel& channel, const YmGlobals& g) {
  int att[4];
  for (int slot = 0; slot < 4; ++slot) att[slot] = ym_total_attenuation(channel.ops[slot], channel, g);
  auto op_out = [&](int slot, int modulation) {
    return att[slot] < kSilentFrom ? ym_operator_output(channel.ops[slot].phase, modulation, att[slot]) : 0;
  };

  int feedback = channel.feedback & 7;
  // Feedback uses the sum of op1's last two outputs; feedback 7 shifts it right by 3, and 0 turns
  // it off.
  int op1_mod =
      feedback ? (bounded(channel.op1_previous) + bounded(channel.op1_current)) >> (10 - feedback) : 0;
  int op1 = op_out(kOp1, op1_mod);
  channel.op1_previous = channel.op1_current;
  channel.op1_current = op1;

  // Read before the switch overwrites it, so each algorithm sees last sample's value.
  int delayed = bounded(channel.delayed);
  int op2, op3, op4, sum;
  switch (channel.algorithm & 7) {
    case 0:
      op3 = op_out(kOp3, delayed >> 1);
      op2 = op_out(kOp2, op1 >> 1);
      op4 = op_out(kOp4, op3 >> 1);
      channel.delayed = op2;
      sum = op4;
      break;
    case 1:
      op3 = op_out(kOp3, delayed >> 1);
      op2 = op_out(kOp2, 0);
      op4 = op_out(kOp4, op3 >> 1);
      channel.delayed = op1 + op2;
      sum = op4;
      break;
    case 2:
      op3 = op_out(kOp3, delayed >> 1);
      op2 = op_out(kOp2, 0);
      op4 = op_out(kOp4, (op1 + op3) >> 1);
      channel.delayed = op2;
      sum = op4;
      break;
    case 3:
      op3 = op_out(kOp3, 0);
      op2 = op_out(kOp2, op1 >> 1);
      op4 = op_out(kOp4, (delayed + op3) >> 1);
      channel.delayed = op2;
      sum = op4;
      break;
    case 4:
      op3 = op_out(kOp3, 0);
      op2 = op_out(kOp2, op1 >> 1);
      op4 = op_out(kOp4, op3 >> 1);
      sum = op2 + op4;
      break;
    case 5:
      op3 = op_out(kOp3, delayed >> 1);
      op2 = op_out(kOp2, op1 >> 1);
      op4 = op_out(kOp4, op1 >> 1);
      channel.delayed = op1;
      sum = op2 + op3 + op4;
      break;
    case 6:
      op3 = op_out(kOp3, 0);
      op2 = op_out(kOp2, op1 >> 1);
      op4 = op_out(kOp4, 0);
      sum = op2 + op3 + op4;
      break;
    default:
      op3 = op_out(kOp3, 0);
      op2 = op_out(kOp2, 0);
      op4 = op_out(kOp4, 0);
      sum = op1 + op2 + op3 + op4;
      break;
  }

  int pms = channel.pm_sensitivity & 7;
  // Phases move only after every operator has used this sample's phase.
  for (YmOperator& op : channel.ops) ym_advance_phase(op, pms, g.pm_step);
  return std::clamp(sum, -8192, 8191);
}

bool ym_channel_is_quiet(const YmChannel& channel) {
  for (const YmOperator& op : channel.ops) {
    if (op.env_state > kEnvRelease) return false;
    // Only the stored attenuation and total level count here.
    int floor = std::clamp(static_cast<int>(op.attenuation), 0, 1023) + 8 * (op.total_level & 0x7F);
    if (floor < kSilentFrom) return false;
  }
  return true;
}

int ym_quiet_channel_output(YmChannel& channel, const YmGlobals& g) {
  channel.op1_previous = channel.op1_current;
  channel.op1_current = 0;
  if (carries_modulation(channel)) channel.delayed = 0;
  int pms = channel.pm_sensitivity & 7;
  if (pms == 0) {
    for (YmOperator& op : channel.ops) op.phase = (op.phase + op.increment) & 0xFFFFF;
  } else {
    for (YmOperator& op : channel.ops) ym_advance_phase(op, pms, g.pm_step);
  }
  return 0;
}

void ym_quiet_channel_skip(YmChannel& channel, int samples) {
  if (samples <= 0) return;
  // After one sample `previous` takes `current`; after two or more both are 0, as repeated quiet
  // samples would leave them.
  channel.op1_previous = samples >= 2 ? 0 : channel.op1_current;
  channel.op1_current = 0;
  if (carries_modulation(channel)) channel.delayed = 0;
  // Phases wrap at 20 bits, which divide the 32 of the product.
  auto count = static_cast<uint32_t>(samples);
  // The 32-bit product wraps modulo 2^32, a multiple of 2^20, so the masked sum matches adding the
  // increment `samples` times.
  for (YmOperator& op : channel.ops) op.phase = (op.phase + count * op.increment) & 0xFFFFF;
}

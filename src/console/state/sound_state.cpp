// The sound chips' sections of the state blob. Each chip writes and restores
// its own record; what is checked here is that a record read from a file
// holds only values the chip itself can produce.
#include <cmath>

#include "console/sound/psg.h"
#include "console/sound/ym2612.h"
#include "console/state/chip_state.h"
#include "console/state/state_layout.h"

namespace {

// One operator's output, from the log-sine and exponent tables: at most
// (1018 | 0x400) * 4 in magnitude. The delayed modulation of algorithm 1 is
// the sum of two of them.
constexpr int32_t kMaxOperatorOutput = 8192;
constexpr int32_t kMaxDelayed = 2 * kMaxOperatorOutput;
constexpr int32_t kBusyAfterWrite = 32;
// The LFO counter is cleared when it reaches the period of its rate, the
// longest of which is 108 samples.
constexpr uint32_t kMaxLfoCounter = 107;

void check_operator(StateReader& r) {
  r.u32_max(0xFFFFF);  // phase
  r.u32_max(0xFFFFF);  // increment
  r.s32_in(0, 1023);   // attenuation
  r.u16_max(0x7FF);    // frequency number in use
  r.u8_max(7);         // block in use
  r.u8_max(31);        // key code
  r.u8_max(4);         // envelope state
  r.flag();            // key on
  const uint8_t inversion = r.u8();
  r.require(inversion == 0 || inversion == 4);
  r.u8_max(7);    // detune
  r.u8_max(15);   // multiple
  r.u8_max(127);  // total level
  r.u8_max(3);    // rate scaling
  r.u8_max(31);   // attack rate
  r.flag();       // AM enable
  r.u8_max(31);   // decay rate
  r.u8_max(31);   // sustain rate
  r.u8_max(15);   // sustain level
  r.u8_max(15);   // release rate
  r.u8_max(15);   // SSG-EG mode
  r.zeros(2);
}

void check_channel(StateReader& r) {
  for (int op = 0; op < 4; ++op) check_operator(r);
  r.u16_max(0x7FF);  // frequency number
  r.u8_max(7);       // block
  r.u8_max(7);       // algorithm
  r.u8_max(7);       // feedback
  r.flag();          // left
  r.flag();          // right
  r.u8_max(3);       // AM sensitivity
  r.u8_max(7);       // PM sensitivity
  r.zeros(3);
  r.s32_in(-kMaxOperatorOutput, kMaxOperatorOutput);  // operator 1, previous sample
  r.s32_in(-kMaxOperatorOutput, kMaxOperatorOutput);  // operator 1, this sample
  r.s32_in(-kMaxDelayed, kMaxDelayed);                // delayed modulation
}

// Returns the port latch kept in the global part's first two bytes.
uint16_t check_globals(StateReader& r) {
  const uint16_t latch = r.u16_max(0x1FF);
  r.u8_max(0x3F);                                // 0xA4-0xA6 latch
  r.u8_max(0x3F);                                // 0xAC-0xAE latch
  for (int i = 0; i < 3; ++i) r.u16_max(0x7FF);  // channel-3 frequency numbers
  for (int i = 0; i < 3; ++i) r.u8_max(7);       // their blocks
  r.u8();                                        // register 0x27
  r.u8_max(3);                                   // timer flags
  r.flag();                                      // CSM key-on
  r.flag();                                      // DAC enable
  r.u8_max(0x3F);                                // channels to recompute
  r.u16_max(1023);                               // timer A period
  r.u16_max(1023);                               // timer A counter
  r.u16_max(255);                                // timer B counter
  r.u8();                                        // timer B period
  r.u8_max(15);                                  // timer B prescaler
  r.zeros(2);
  r.s32_in(0, kBusyAfterWrite);
  const int32_t dac = r.s32_in(-8192, 127 * 64);
  r.require(dac % 64 == 0);
  r.u32_max(4095);  // envelope counter
  r.u32_max(2);     // envelope prescaler
  r.u32_max(kMaxLfoCounter);
  r.flag();       // LFO enable
  r.u8_max(7);    // LFO rate
  r.u8_max(127);  // LFO step
  const uint8_t am = r.u8_max(126);
  r.require(am % 2 == 0);
  r.u8_max(31);  // PM step
  r.zeros(3);
  return latch;
}

}  // namespace

// The chip's port latch is not part of its record, yet a driver that streams
// DAC samples latches register 0x2A once and then only writes data: without
// the latch a loaded game would send its samples to register 0. The record's
// two unused bytes at the start of the global part carry it; a blob with 0
// there loads with the latch a reset leaves.
void write_ym(StateWriter& w, const Ym2612& ym) {
  uint8_t* record = w.reserve(state_layout::kYmBytes);
  if (!record) return;
  ym.save_record(record);
  StateWriter latch(record + state_layout::kYmLatchOffset, 2);
  latch.u16(ym.latched_register());
}

void write_psg(StateWriter& w, const Psg& psg) {
  uint8_t* record = w.reserve(state_layout::kPsgBytes);
  if (record) psg.save_record(record);
}

void read_ym(StateReader& r, SoundFields& out) {
  out.ym_record = r.take(state_layout::kYmBytes);
  if (!out.ym_record) return;
  StateReader record(out.ym_record, state_layout::kYmBytes);
  for (int channel = 0; channel < 6; ++channel) check_channel(record);
  out.ym_latch = check_globals(record);
  r.require(record.ok() && record.offset() == state_layout::kYmBytes);
}

void read_psg(StateReader& r, SoundFields& out) {
  out.psg_record = r.take(state_layout::kPsgBytes);
  if (!out.psg_record) return;
  StateReader record(out.psg_record, state_layout::kPsgBytes);
  for (int i = 0; i < 3; ++i) record.u16_max(0x3FF);  // tone periods
  for (int i = 0; i < 4; ++i) record.u8_max(15);      // attenuations
  record.u8_max(7);                                   // noise control
  record.u8_max(7);                                   // latched register
  // A counter is reloaded as soon as it reaches 0: tones with their period
  // (0 meaning 1024), the noise with 16, 32 or 64.
  for (int i = 0; i < 3; ++i) record.s32_in(0, 1024);
  record.s32_in(0, 64);
  for (int i = 0; i < 4; ++i) {
    const int32_t output = record.s32();
    record.require(output == 1 || output == -1);
  }
  record.require(record.u16() != 0);  // the shift register never empties
  const double phase = record.f64();
  record.require(std::isfinite(phase) && phase >= 0.0 && phase < 1.0);
  r.require(record.ok() && record.offset() == state_layout::kPsgBytes);
}

void apply_sound(const SoundFields& in, Ym2612& ym, Psg& psg) {
  ym.load_record(in.ym_record);
  ym.state().g.unused0[0] = 0;
  ym.state().g.unused0[1] = 0;
  ym.write_port(in.ym_latch & 0x100 ? 2 : 0, uint8_t(in.ym_latch));
  psg.load_record(in.psg_record);
}

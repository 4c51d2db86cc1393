/*
 * Models a three-tone, one-noise sound generator. write() decodes latch and data bytes into the
 * periods, attenuations and noise control. tick() advances every counter by one step, flipping
 * square outputs and shifting the noise LFSR. advance_ticks() computes the same result for many
 * steps arithmetically. save_record and load_record copy state_ field by field in one fixed order,
 * and load_record clamps the result through sanitize.
 */
#include "console/sound/psg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// The LFSR is reloaded with this value on reset and on every noise-control write.
constexpr uint16_t kLfsrSeed = 0x8000;
constexpr int kNoiseRegister = 6;

template <typename T>
void put(uint8_t*& out, T value) {
  // Values are copied in native byte order, with no alignment requirement on the buffer.
  std::memcpy(out, &value, sizeof(T));
  out += sizeof(T);
}

template <typename T>
T get(const uint8_t*& in) {
  T value;
  std::memcpy(&value, in, sizeof(T));
  in += sizeof(T);
  return value;
}

}  // namespace

const std::array<int32_t, 16>& Psg::volume_table() {
  // 2 dB per step, the last step silent.
  static const std::array<int32_t, 16> table = [] {
    std::array<int32_t, 16> t{};
    // Entry 0 is 2600, entry 1 is 2065 and entry 14 is 104; entry 15 stays 0, which is silence.
    for (int i = 0; i < 15; ++i) t[i] = static_cast<int32_t>(std::lround(2600.0 * std::pow(10.0, -i / 10.0)));
    return t;
  }();
  return table;
}

Psg::Psg() { reset_psg(); }

void Psg::reset_psg() {
  std::memset(&state_, 0, sizeof(state_));
  for (uint8_t& a : state_.attenuations) a = 15;
  for (int32_t& o : state_.outputs) o = 1;
  state_.lfsr = kLfsrSeed;
  state_.tick_phase = 0.0;
}

void Psg::write(uint8_t value) {
  // A latch byte (bit 7 set) selects the register in bits 6-4 and carries 4 data bits; a data byte
  // carries 6 bits for the last latched register.
  bool latch = value & 0x80;
  if (latch) state_.latched = (value >> 4) & 7;
  int reg = state_.latched & 7;
  int data = latch ? value & 0x0F : value & 0x3F;
  if (reg & 1) {
    state_.attenuations[reg >> 1] = data & 0x0F;
  } else if (reg == kNoiseRegister) {
    state_.noise_control = data & 7;
    state_.lfsr = kLfsrSeed;
  } else {
    uint16_t& period = state_.periods[reg >> 1];
    // Latch 0x8A sets the low nibble of period 0 to 0xA; a following 0x05 sets bits 4-9, giving
    // 0x5A.
    period = static_cast<uint16_t>(latch ? (period & 0x3F0) | data : (period & 0x0F) | data << 4);
  }
}

void Psg::shift_lfsr() {
  // With control bit 2 set (white noise), bit 0 is xored with bit 3; otherwise bit 0 alone is fed
  // back into bit 15.
  int feedback = (state_.lfsr & 1) ^ ((state_.noise_control & 4) ? (state_.lfsr >> 3) & 1 : 0);
  state_.lfsr = static_cast<uint16_t>(feedback << 15 | state_.lfsr >> 1);
}

void Psg::tick() {
  bool tone2_rose = false;
  for (int c = 0; c < 3; ++c) {
    if (--state_.counters[c] <= 0) {
      state_.counters[c] = period_ticks(state_.periods[c]);
      // Tone 2's rising edge is kept because noise rate 3 clocks the LFSR from it.
      state_.outputs[c] = state_.outputs[c] > 0 ? -1 : 1;
      if (c == 2 && state_.outputs[c] > 0) tone2_rose = true;
    }
  }
  int rate = state_.noise_control & 3;
  if (rate == 3) {
    if (tone2_rose) shift_lfsr();
  } else if (--state_.counters[3] <= 0) {
    // Rates 0-2 reload after 16, 32 or 64 ticks, and the LFSR shifts only on the rising half of
    // that square.
    state_.counters[3] = 16 << rate;
    state_.outputs[3] = state_.outputs[3] > 0 ? -1 : 1;
    if (state_.outputs[3] > 0) shift_lfsr();
  }
}

// A restored record may hold any bytes; keep the counters and the phase in
// the ranges the tick walk relies on (no overflow, no endless loop).
void Psg::sanitize() {
  for (int c = 0; c < 3; ++c) state_.counters[c] = std::clamp(state_.counters[c], 0, 1024);
  state_.counters[3] = std::clamp(state_.counters[3], 0, 128);
  // The negated comparison also replaces a NaN phase.
  if (!(state_.tick_phase >= 0.0 && state_.tick_phase < 1.0)) state_.tick_phase = 0.0;
}

// `ticks` calls of tick() at once. A counter at v (0 counts as 1) first
// reloads on tick v and then every period; the outputs flip at each reload.
void Psg::advance_ticks(int64_t ticks) {
  if (ticks <= 0) return;
  int64_t tone2_rises = 0;
  for (int c = 0; c < 3; ++c) {
    int64_t rises = advance_counter(c, period_ticks(state_.periods[c]), ticks);
    if (c == 2) tone2_rises = rises;
  }
  int rate = state_.noise_control & 3;
  shift_lfsr_times(rate == 3 ? tone2_rises : advance_counter(3, 16 << rate, ticks));
}

void Psg::shift_lfsr_times(int64_t shifts) {
  if (!(state_.noise_control & 4)) {
    // Periodic noise feeds bit 0 back into bit 15: a 16-bit rotation.
    int n = static_cast<int>(shifts % 16);
    // n = 0 leaves the value unchanged, because the left shift count masks to 0.
    state_.lfsr = static_cast<uint16_t>(state_.lfsr >> n | state_.lfsr << ((16 - n) & 15));
    return;
  }
  // White noise has no closed form here, so it costs one step per shift.
  for (int64_t i = 0; i < shifts; ++i) shift_lfsr();
}

// Advances counter `c` by `ticks` and flips its output at every reload;
// returns how many flips went from -1 to +1.
int64_t Psg::advance_counter(int c, int period, int64_t ticks) {
  int32_t& counter = state_.counters[c];
  // Example: counter 3, period 10, 25 ticks. Reloads happen at ticks 3, 13 and 23, so flips = 3
  // and the counter ends at 8. A high output ends low after one rise.
  int64_t first = std::max(counter, 1);
  if (ticks < first) {
    counter -= static_cast<int32_t>(ticks);
    return 0;
  }
  int64_t after = ticks - first;
  int64_t flips = 1 + after / period;
  counter = static_cast<int32_t>(period - after % period);
  bool was_high = state_.outputs[c] > 0;
  state_.outputs[c] = was_high != ((flips & 1) != 0) ? 1 : -1;
  return was_high ? flips / 2 : (flips + 1) / 2;
}

void Psg::save_record(uint8_t* out) const {
  for (uint16_t p : state_.periods) put(out, p);
  for (uint8_t a : state_.attenuations) put(out, a);
  put(out, state_.noise_control);
  put(out, state_.latched);
  for (int32_t c : state_.counters) put(out, c);
  for (int32_t o : state_.outputs) put(out, o);
  put(out, state_.lfsr);
  // load_record reads fields back in exactly this order and width.
  put(out, state_.tick_phase);
}

void Psg::load_record(const uint8_t* in) {
  // Fields are masked to their register widths and outputs are forced to ±1 before sanitize clamps
  // the counters and the phase.
  for (uint16_t& p : state_.periods) p = get<uint16_t>(in) & 0x3FF;
  for (uint8_t& a : state_.attenuations) a = get<uint8_t>(in) & 15;
  state_.noise_control = get<uint8_t>(in) & 7;
  state_.latched = get<uint8_t>(in) & 7;
  for (int32_t& c : state_.counters) c = get<int32_t>(in);
  for (int32_t& o : state_.outputs) o = get<int32_t>(in) > 0 ? 1 : -1;
  state_.lfsr = get<uint16_t>(in);
  state_.tick_phase = get<double>(in);
  sanitize();
}

void Psg::take_channel_peaks(int32_t peaks[4]) {
  // Hands out the peaks gathered since the previous call and zeroes them for the next interval.
  std::memcpy(peaks, channel_peaks_, sizeof(channel_peaks_));
  std::memset(channel_peaks_, 0, sizeof(channel_peaks_));
}

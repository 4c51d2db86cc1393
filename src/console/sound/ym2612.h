#pragma once
// Yamaha YM2612 (OPN2) FM synthesiser. Produces one stereo sample per 144 YM
// clocks into a caller buffer; it knows nothing of the console.

#include <cstddef>
#include <cstdint>

#include "console/sound/ym2612_state.h"
#include "console/sound/ym2612_voice.h"

class Ym2612 {
 public:
  static constexpr size_t kRecordBytes = sizeof(YmState);

  Ym2612();

  void reset_ym();
  // Port 0/2 latch a register address of part I/II, port 1/3 write data to the
  // latched register and start the busy counter.
  void write_port(int port, uint8_t value);
  void write_register(int reg, uint8_t value);
  // 0x80 while busy, OR the timer overflow flags.
  uint8_t read_status() const;
  // Renders `samples` stereo pairs (left, right) into `out`.
  void render(int samples, int32_t* out);

  // The chip record exactly as the machine state stores it.
  void save_record(uint8_t* out) const;
  void load_record(const uint8_t* in);
  // Register number (0x000-0x1FF) the next data-port write goes to.
  uint16_t latched_register() const { return latched_register_; }

  // Largest absolute output of each channel since the last call, for level
  // meters; clears the peaks.
  void take_channel_peaks(int32_t peaks[6]);

  const YmState& state() const { return state_; }
  // Whoever changes the record directly also makes the voices stale.
  YmState& state() {
    voices_valid_ = false;
    return state_;
  }

  uint8_t ladder_effect = 1;

 private:
  void write_operator_register(YmChannel& channel, int channel_index, int slot, int reg, uint8_t value);
  void write_channel_register(int reg, int channel_index, uint8_t value);
  void write_mode_register(uint8_t value);
  void write_key_register(uint8_t value);
  void find_shortcuts();
  void become_quiet(int channel_index, int from);
  void unpark(int channel_index, int until);
  void update_parked_mix();
  void render_sample(int32_t* out);
  void render_per_sample(int samples, int32_t* out);
  void prepare_voices();
  void build_voice(int channel_index);
  int span_length(int limit) const;
  void render_span(int samples, int32_t* out);
  unsigned advance_span(int samples);
  void advance_timers(int samples);
  void run_envelopes();
  void run_timers();

  YmState state_;
  uint16_t latched_register_ = 0;
  int32_t channel_peaks_[6] = {};
  // Worked out afresh for every batch from the record, so they never travel
  // in the machine state: the operators with SSG-EG switched on (bit 4 *
  // channel + slot) and the channels whose four operators are all silent.
  uint32_t ssg_operators_ = 0;
  uint8_t quiet_channels_ = 0;
  // Quiet channels whose phases are caught up in one step (see unpark), the
  // batch sample each was parked from, and what they add to each side.
  uint8_t parked_channels_ = 0;
  int parked_from_[6] = {};
  int32_t parked_mix_ = 0;
  int position_ = 0;  // sample of the batch being rendered
  // The channels' output stages as worked out from the record (see
  // ym2612_voice.h), kept from batch to batch until a register write or a
  // change of the record from outside. Stretches without envelope or LFO
  // steps are rendered channel by channel from them; a record with SSG-EG,
  // CSM or out-of-range restored values is rendered sample by sample.
  YmVoice voices_[6] = {};
  bool voices_valid_ = false;
  bool by_voices_ = false;
  uint8_t voices_ladder_ = 0;
  uint8_t lfo_channels_ = 0;  // channels whose voice follows the LFO
  int8_t env_shift_[6] = {};  // smallest envelope shift of a stepping operator, -1 none
  int env_shift_min_ = -1;
  static constexpr int kSpanLimit = 256;
  YmPackedPair span_mix_[kSpanLimit] = {};
};

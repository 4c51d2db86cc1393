#pragma once
// SN76489-compatible programmable sound generator: three tones and a noise
// channel, box-filtered down to the output rate.

#include <array>
#include <cstddef>
#include <cstdint>

struct PsgState {
  uint16_t periods[3];      // 10 bits; 0 acts as 1024
  uint8_t attenuations[4];  // tone 0-2, noise; 15 silent
  uint8_t noise_control;    // bit 2 white noise, bits 1-0 rate
  uint8_t latched;          // register of the last latch byte (0-7)
  int32_t counters[4];      // ticks left: tone 0-2, noise
  int32_t outputs[4];       // +1/-1: tone 0-2, noise flip-flop
  uint16_t lfsr;
  double tick_phase;  // part of the current tick already consumed (0 <= x < 1)
};

class Psg {
 public:
  // Size of the record in the machine state (packed, little-endian).
  static constexpr size_t kRecordBytes = 54;

  Psg();

  void reset_psg();
  void write(uint8_t value);
  void write_psg(uint8_t value) { write(value); }
  // Renders `samples` mono samples at `output_rate` from a chip clocked at
  // `clock` (the machine passes master / 15 and master / 1008).
  void render(int samples, double clock, double output_rate, int32_t* out);

  void save_record(uint8_t* out) const;
  void load_record(const uint8_t* in);

  // Largest absolute output of tone 0-2 and noise since the last call, for
  // level meters; clears the peaks.
  void take_channel_peaks(int32_t peaks[4]);

  const PsgState& state() const { return state_; }
  PsgState& state() { return state_; }

  static const std::array<int32_t, 16>& volume_table();

 private:
  // Samples spanning this many ticks or more, or less than one, are walked
  // tick by tick.
  static constexpr int kMaxWalkTicks = 16;

  // One sample's way through the ticks: the tick boundaries it crosses and
  // the pieces of time between them, `first` up to the first boundary,
  // whole ticks, and `last` after the last boundary.
  struct Walk {
    int ticks = 0;
    double first = 0.0;
    double last = 0.0;
    double piece(int j) const { return j == ticks ? last : j == 0 ? first : 1.0; }
  };

  // A period of 0 acts as 1024.
  static int period_ticks(uint16_t period) {
    const int p = period & 0x3FF;
    return p ? p : 1024;
  }

  void tick();
  int ticks_before_change(unsigned watched) const;
  bool count_noise(int ticks);
  int32_t held_sum(const int32_t steady[4]) const;
  void end_stretch(int passed, bool any_sample, const int32_t steady[4], unsigned watched);
  int32_t render_sample(const Walk& walk, double ticks_per_sample, const int32_t steady[4]);
  void render_by_ticks(int samples, double ticks_per_sample, unsigned heard, int32_t* out);
  static Walk walk_sample(double& phase, double ticks_per_sample);
  double run_tone(int c, const Walk& walk, unsigned* rises);
  double run_noise(const Walk& walk, unsigned tone2_rises);
  int64_t count_ticks(int samples, double ticks_per_sample);
  void advance_ticks(int64_t ticks);
  int64_t advance_counter(int counter_index, int period, int64_t ticks);
  void shift_lfsr();
  void shift_lfsr_times(int64_t shifts);
  void sanitize();

  PsgState state_;
  int32_t channel_peaks_[4] = {};

};

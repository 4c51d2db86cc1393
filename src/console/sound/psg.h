#pragma once
// SN76489-compatible programmable sound generator: three tones and a noise
// channel, box-filtered down to the output rate.

#include <cstdint>

class Psg {
 public:
  Psg();

  void reset_psg();
  void write(uint8_t value);
  // Renders `samples` mono samples at `output_rate` from a chip clocked at
  // `clock` (the machine passes master / 15 and master / 1008).
  void render(int samples, double clock, double output_rate, int32_t* out);
};

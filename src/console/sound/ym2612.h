#pragma once
// Yamaha YM2612 (OPN2) FM synthesiser. Produces one stereo sample per 144 YM
// clocks into a caller buffer; it knows nothing of the console.

#include <cstdint>

class Ym2612 {
 public:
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

  uint8_t ladder_effect = 1;
};

// Status word, HV counter and the position within the line they depend on.
#include "console/vdp/vdp.h"

int Vdp::line_cycles() const {
  int64_t p =
      bus.line_cycles ? bus.line_cycles(bus.user) : current_time - int64_t(current_line) * kLineCycles;
  if (p < 0) return 0;
  if (p >= kLineCycles) return kLineCycles - 1;
  return int(p);
}

uint16_t Vdp::read_status() {
  int p = line_cycles();
  bool hblank = p < 36 || p > 2559;
  uint16_t status = 0x3600;
  if (vint_pending) status |= 0x80;
  if (sprite_overflow) status |= 0x40;
  if (sprite_collision) status |= 0x20;
  if (odd_frame) status |= 0x10;
  if (vblank || !display_enabled()) status |= 0x08;
  if (hblank) status |= 0x04;
  if (current_time < dma_busy_until) status |= 0x02;
  if (pal) status |= 0x01;
  if (hardware_timing) [[unlikely]] status = fifo_status(status);
  command_pending = 0;
  sprite_overflow = 0;
  sprite_collision = 0;
  return status;
}

uint16_t Vdp::hv_counter() const {
  int p = line_cycles();
  int h;
  if (h40()) {
    h = p * 210 / kLineCycles;
    if (p >= 2981) h += 45;  // the count skips from 0xB6 to 0xE4
  } else {
    h = p * 171 / kLineCycles;
    if (h > 147) h += 85;  // the count skips from 0x93 to 0xE9
  }
  int v = current_line;
  if (!pal && v >= 235) v -= 6;
  if (pal && v > 258) v -= 57;
  return uint16_t((v & 0xFF) << 8 | (h & 0xFF));
}

uint16_t Vdp::read_hv() { return hv_latch_active ? hv_latched : hv_counter(); }

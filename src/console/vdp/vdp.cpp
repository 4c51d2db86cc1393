// Stand-in until the full VDP lands: registers and interrupt level only.
#include "console/vdp/vdp.h"

#include <cstring>

Vdp::Vdp() { reset_vdp(); }

// Clears the memories, registers, main picture and the interrupt and pending-command flags; code,
// address, odd_frame and the FIFO keep their values.
void Vdp::reset_vdp() {
  std::memset(vram, 0, sizeof vram);
  std::memset(cram, 0, sizeof cram);
  std::memset(vsram, 0, sizeof vsram);
  std::memset(regs, 0, sizeof regs);
  std::memset(picture, 0, sizeof picture);
  command_pending = fill_armed = sprite_collision = 0;
  vint_pending = hint_pending = 0;
  hint_counter = 0;
  hv_latch_active = 0;
  dma_busy_until = 0;
}

int Vdp::interrupt_level() const {
  // Vertical beats horizontal: with both pending and enabled the level is 6.
  if (vint_pending && (regs[1] & 0x20)) return 6;
  if (hint_pending && (regs[0] & 0x10)) return 4;
  return 0;
}

void Vdp::write_control(uint16_t word) {
  if (command_pending) {
    command_pending = 0;
    return;
  }
  // Top bits 10 select a register write: bits 8-12 give the register, the low byte its value, so
  // 0x8174 sets register 1 to 0x74; numbers 24-31 are dropped.
  if ((word & 0xC000) == 0x8000) {
    int r = (word >> 8) & 0x1F;
    if (r < 24) regs[r] = word & 0xFF;
    // Only registers 0 and 1 hold interrupt enables, so only they re-signal the level.
    if ((r == 0 || r == 1) && bus.set_interrupt_level) bus.set_interrupt_level(bus.user, interrupt_level());
  } else {
    command_pending = 1;
  }
}

void Vdp::write_data(uint16_t) { command_pending = 0; }
uint16_t Vdp::read_data() {
  command_pending = 0;
  return 0;
}
uint16_t Vdp::read_status() {
  command_pending = 0;
  return 0x3600 | (vint_pending ? 0x80 : 0) | (vblank ? 0x08 : 0);
}
// The line's low eight bits go in the high byte; the horizontal byte is always 0.
uint16_t Vdp::read_hv() { return uint16_t((current_line & 0xFF) << 8); }
void Vdp::render_line(int) {}

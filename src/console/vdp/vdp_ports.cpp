// Memories, registers and the control/data ports with their two-word command
// protocol.
#include <cstring>

#include "console/vdp/vdp.h"

// Construction is just a reset, so a new VDP starts with memories, registers and flags zeroed.
Vdp::Vdp() { reset_vdp(); }

void Vdp::reset_vdp() {
  std::memset(vram, 0, sizeof vram);
  std::memset(cram, 0, sizeof cram);
  std::memset(vsram, 0, sizeof vsram);
  std::memset(regs, 0, sizeof regs);
  std::memset(picture, 0, sizeof picture);
  command_pending = 0;
  fill_armed = 0;
  sprite_collision = 0;
  vint_pending = hint_pending = 0;
  hint_counter = 0;
  hv_latch_active = 0;
  dma_busy_until = 0;
  for (int64_t& done : fifo_done) done = 0;
  // The overflow flag deliberately survives: a reset does not clear it.
  clear_inbetween_history();
}

// Vertical interrupt (level 6) takes priority over horizontal (level 4); each counts only when
// pending and enabled by its register bit.
int Vdp::interrupt_level() const {
  if (vint_pending && (regs[1] & 0x20)) return 6;
  if (hint_pending && (regs[0] & 0x10)) return 4;
  return 0;
}

void Vdp::update_interrupt_level() {
  if (bus.set_interrupt_level) bus.set_interrupt_level(bus.user, interrupt_level());
}

void Vdp::write_control(uint16_t word) {
  if (command_pending) {
    command_pending = 0;
    // The second word supplies code bits 2-5 from its bits 4-7 and address bits 14-15 from its
    // bits 0-1; DMA starts only if register 1 bit 4 allows it.
    code = uint8_t((code & 0x03) | (((word >> 4) << 2) & 0x3C));
    address = uint16_t((address & 0x3FFF) | ((word & 0x03) << 14));
    if ((word & 0x80) && (regs[1] & 0x10)) start_dma();
    return;
  }
  // Words whose top two bits are binary 10 write the register named in bits 8-12; register numbers
  // 24 and up are dropped.
  if ((word & 0xC000) == 0x8000) {
    int reg = (word >> 8) & 0x1F;
    if (reg < 24) write_register(reg, uint8_t(word & 0xFF));
  } else {
    command_pending = 1;
  }
  // A register write also loads the first half of a command.
  code = uint8_t((code & 0x3C) | (word >> 14));
  address = uint16_t((address & 0xC000) | (word & 0x3FFF));
}

void Vdp::write_register(int reg, uint8_t value) {
  uint8_t old = regs[reg];
  regs[reg] = value;
  if (reg == 0) {
    // The HV counter latches on the rising edge of register 0 bit 1 and is released when the bit
    // clears.
    if (!(value & 0x02)) {
      hv_latch_active = 0;
    } else if (!(old & 0x02)) {
      hv_latched = hv_counter();
      hv_latch_active = 1;
    }
  }
  if (reg == 0 || reg == 1) update_interrupt_level();
}

// Stores one data word at the current address according to the code; the
// address itself is advanced by the caller.
void Vdp::store_data_word(uint16_t word) {
  switch (code & 0x0F) {
    case 1: {
      unsigned at = address & 0xFFFE;
      bool odd = address & 1;
      vram[at] = uint8_t(odd ? word : word >> 8);
      vram[at + 1] = uint8_t(odd ? word >> 8 : word);
      break;
    }
    case 3:
      // Keeps three bits from each nibble, so 0x0EEE stores 0x1FF.
      cram[(address >> 1) & 0x3F] =
          uint16_t(((word >> 1) & 7) | (((word >> 5) & 7) << 3) | (((word >> 9) & 7) << 6));
      break;
    case 5:
      // Writes beyond the 40 VSRAM words are dropped.
      if ((address & 0x7E) < 80) vsram[(address >> 1) & 0x3F] = word & 0x7FF;
      break;
    default:
      break;
  }
}

void Vdp::write_data(uint16_t word) {
  command_pending = 0;
  store_data_word(word);
  address = uint16_t(address + regs[15]);
  // A fill armed by start_dma repeats this word, after it was stored normally once.
  if (fill_armed) {
    fill_armed = 0;
    dma_fill(word);
  }
}

uint16_t Vdp::read_data() {
  command_pending = 0;
  uint16_t value = 0;
  switch (code & 0x0F) {
    case 0: {
      unsigned at = address & 0xFFFE;
      value = uint16_t(vram[at] << 8 | vram[at + 1]);
      break;
    }
    case 4:
      if ((address & 0x7E) < 80) value = vsram[(address >> 1) & 0x3F];
      break;
    case 8: {
      uint16_t c = cram[(address >> 1) & 0x3F];
      // Reverses the packing of the write, so 0x1FF reads back as 0x0EEE.
      value = uint16_t((c & 7) << 1 | ((c >> 3) & 7) << 5 | ((c >> 6) & 7) << 9);
      break;
    }
    case 12:
      value = vram[(address ^ 1) & 0xFFFF];
      break;
    default:
      break;
  }
  // Reads advance the address by register 15 just as writes do.
  address = uint16_t(address + regs[15]);
  return value;
}

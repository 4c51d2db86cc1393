#pragma once
// Zilog Z80 interpreter. Memory and ports go through callbacks whose user
// pointer is the machine; on the console the port callbacks stay empty.

#include <cstdint>

struct Z80Bus {
  void* user = nullptr;
  uint8_t (*read)(void* user, uint16_t address) = nullptr;
  void (*write)(void* user, uint16_t address, uint8_t value) = nullptr;
  uint8_t (*in)(void* user, uint16_t port) = nullptr;   // empty: reads 0xFF
  void (*out)(void* user, uint16_t port, uint8_t value) = nullptr;  // empty: ignored
};

class Z80 {
 public:
  // Runs until `cycles` have been executed or a stop was requested. Returns
  // the cycles executed (including extra wait cycles).
  int run(int cycles);
  // AF = SP = 0xFFFF, PC = WZ = 0, I = R = 0, IM 0, IFF1 = IFF2 = 0, not
  // halted, no NMI, EI shield clear. Other registers and the interrupt line stay.
  void reset_registers();

  Z80Bus bus;

  // Registers, in the order the machine state stores them.
  uint8_t f = 0, a = 0, c = 0, b = 0, e = 0, d = 0, l = 0, h = 0;
  uint8_t f_ = 0, a_ = 0, c_ = 0, b_ = 0, e_ = 0, d_ = 0, l_ = 0, h_ = 0;
  uint16_t ix = 0, iy = 0, sp = 0, pc = 0, wz = 0;
  uint8_t i = 0, r = 0, interrupt_mode = 0, iff1 = 0, iff2 = 0, halted = 0;

  uint8_t interrupt_line = 0;  // level, held high by the machine
  uint8_t nmi_request = 0;     // edge, cleared when taken
  uint8_t ei_shield = 0;       // set by EI; no maskable interrupt while set
  int32_t extra_cycles = 0;    // wait cycles added by the machine mid-instruction
  int32_t slice_cycles = 0;    // executed in the running slice
  uint8_t running = 0;
  uint8_t stop_request = 0;
};

#pragma once
// Zilog Z80 interpreter. Memory and ports go through callbacks whose user
// pointer is the machine; on the console the port callbacks stay empty.

#include <cstdint>

struct Z80Bus {
  void* user = nullptr;
  uint8_t (*read)(void* user, uint16_t address) = nullptr;
  void (*write)(void* user, uint16_t address, uint8_t value) = nullptr;
  uint8_t (*in)(void* user, uint16_t port) = nullptr;               // empty: reads 0xFF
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
  // One pointer per 8 KiB page of the Z80's space, for reads and writes that
  // need no more than plain memory; null sends the access to the callbacks.
  // A page pointer addresses the page's first byte.
  uint8_t* pages[8] = {};

  // Registers, in the order the machine state stores them.
  uint8_t f = 0, a = 0, c = 0, b = 0, e = 0, d = 0, l = 0, h = 0;
  uint8_t f_ = 0, a_ = 0, c_ = 0, b_ = 0, e_ = 0, d_ = 0, l_ = 0, h_ = 0;
  uint16_t ix = 0, iy = 0, sp = 0, pc = 0, wz = 0;
  uint8_t i = 0, r = 0, interrupt_mode = 0, iff1 = 0, iff2 = 0, halted = 0;

  uint8_t interrupt_line = 0;  // level, held high by the machine
  uint8_t nmi_request = 0;     // edge, cleared when taken
  uint8_t ei_shield = 0;       // set by EI; no maskable interrupt while set
  int32_t extra_cycles = 0;    // wait cycles added by the machine mid-instruction
  int32_t slice_cycles = 0;    // executed in the running slice, before the current instruction
  uint8_t running = 0;
  uint8_t stop_request = 0;  // honoured after the current instruction, then cleared

  // The flags the last instruction produced, or 0 when it left F alone. SCF and
  // CCF take bits 3 and 5 from it, so a save state that drops it only blurs those
  // two bits for one instruction.
  uint8_t q = 0;

  uint16_t af() const { return uint16_t(a << 8 | f); }
  uint16_t bc() const { return uint16_t(b << 8 | c); }
  uint16_t de() const { return uint16_t(d << 8 | e); }
  uint16_t hl() const { return uint16_t(h << 8 | l); }
  void set_af(uint16_t v) { a = uint8_t(v >> 8), f = uint8_t(v); }
  void set_bc(uint16_t v) { b = uint8_t(v >> 8), c = uint8_t(v); }
  void set_de(uint16_t v) { d = uint8_t(v >> 8), e = uint8_t(v); }
  void set_hl(uint16_t v) { h = uint8_t(v >> 8), l = uint8_t(v); }

  // Executes one whole instruction (a prefix chain included) without looking at
  // interrupts or the halted state; returns its cycles. For single-step checks.
  int step();

 private:
  // Index register selected by a DD/FD prefix: HL (none), IX or IY.
  enum Index { kHL = 0, kIX = 1, kIY = 2 };

  int take_interrupt();
  // The body of step(), inlined into the slice loop.
  int execute_one();
  // Cycles of one pass when the PC holds a jump to itself in plain memory
  // (the usual idle loop of a sound driver waiting for its interrupt), else 0.
  int idle_jump_cycles() const;
  // Called after one pass of an instruction that left the PC where it was:
  // when that is such a loop and nothing can interrupt it, runs it for as many
  // further passes as `remaining` (> 0) cycles need, exactly as executing them
  // one by one would, and returns their cycles; else 0.
  int skip_idle_jumps(int remaining);
  // A slice of `cycles` (> 0) that starts in such a loop with nothing to end
  // it early: runs it whole and returns its cycles; else 0.
  int idle_slice(int cycles);
  // A chain of DD/FD prefixes starting with `op` and the instruction after it.
  int execute_prefixed(uint8_t op);

  template <int I>
  int execute_main(uint8_t op);
  int execute_cb();
  int execute_indexed_cb(uint16_t address);
  int execute_ed();

  // ---- bus ----
  uint8_t read8(uint16_t address) {
    if (const uint8_t* page = pages[address >> 13]) return page[address & 0x1FFF];
    return bus.read(bus.user, address);
  }
  void write8(uint16_t address, uint8_t value) {
    if (uint8_t* page = pages[address >> 13]) {
      page[address & 0x1FFF] = value;
      return;
    }
    bus.write(bus.user, address, value);
  }
  uint16_t read16(uint16_t address) {
    const uint8_t lo = read8(address);
    return uint16_t(read8(uint16_t(address + 1)) << 8 | lo);
  }
  void write16(uint16_t address, uint16_t value) {
    write8(address, uint8_t(value));
    write8(uint16_t(address + 1), uint8_t(value >> 8));
  }
  uint8_t port_in(uint16_t port) { return bus.in ? bus.in(bus.user, port) : 0xFF; }
  void port_out(uint16_t port, uint8_t value) {
    if (bus.out) bus.out(bus.user, port, value);
  }
  uint8_t fetch8() { return read8(pc++); }
  uint16_t fetch16() {
    const uint16_t v = read16(pc);
    pc = uint16_t(pc + 2);
    return v;
  }
  uint8_t fetch_opcode() {
    r = uint8_t((r & 0x80) | ((r + 1) & 0x7F));
    return read8(pc++);
  }
  void push16(uint16_t v) {
    write8(--sp, uint8_t(v >> 8));
    write8(--sp, uint8_t(v));
  }
  uint16_t pop16() {
    const uint16_t v = read16(sp);
    sp = uint16_t(sp + 2);
    return v;
  }

  // Register by its 3-bit code in an opcode (B C D E H L - A); 6 names memory
  // and never reaches these.
  uint8_t reg8(int code) const {
    switch (code & 7) {
      case 0:
        return b;
      case 1:
        return c;
      case 2:
        return d;
      case 3:
        return e;
      case 4:
        return h;
      case 5:
        return l;
      default:
        return a;
    }
  }
  void set_reg8(int code, uint8_t v) {
    switch (code & 7) {
      case 0:
        b = v;
        break;
      case 1:
        c = v;
        break;
      case 2:
        d = v;
        break;
      case 3:
        e = v;
        break;
      case 4:
        h = v;
        break;
      case 5:
        l = v;
        break;
      case 7:
        a = v;
        break;
      default:
        break;
    }
  }

  // ---- flags and arithmetic (z80_alu.h) ----
  void set_flags(uint8_t v) { f = q = v; }
  bool condition(int code) const;
  void add8(uint8_t v, uint8_t carry);
  void sub8(uint8_t v, uint8_t carry);
  void compare8(uint8_t v);
  void and8(uint8_t v);
  void xor8(uint8_t v);
  void or8(uint8_t v);
  void alu8(int operation, uint8_t v);
  uint8_t inc8(uint8_t v);
  uint8_t dec8(uint8_t v);
  uint16_t add16(uint16_t x, uint16_t y);
  void adc_hl(uint16_t v);
  void sbc_hl(uint16_t v);
  uint8_t rotate_shift(int operation, uint8_t v);
  void bit_test(int bit, uint8_t v, uint8_t xy_source);
  void daa();

  // Bits 3 and 5 of F after SCF/CCF come from (Q ^ F) | A, with Q taken from the
  // instruction before.
  uint8_t previous_q_ = 0;
};

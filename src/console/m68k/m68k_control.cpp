// Program control: branches, DBcc, Scc, jumps, returns, traps, STOP, RESET,
// NOP, TAS and the illegal-instruction, line-A and line-F exceptions.
#include "console/m68k/m68k_internal.h"

namespace m68k {

// Bcc/BRA/BSR with an 8-bit or (when that is 0) 16-bit displacement from the
// word after the opcode. Taken 10, not taken 8 (byte) or 12 (word); BSR 18.
template <int code>
void op_bcc(M68k& c, uint32_t op) {
  uint32_t base = c.pc;
  uint32_t displacement = uint32_t(int32_t(int8_t(op)));
  bool word = (op & 0xFF) == 0;
  if (word) displacement = uint32_t(int32_t(int16_t(fetch16(c))));
  if constexpr (code == 1) {
    push32(c, c.pc);
    c.pc = base + displacement;
    c.slice_cycles += 18;
  } else if (condition_is<code>(c)) {
    c.pc = base + displacement;
    c.slice_cycles += 10;
  } else {
    c.slice_cycles += word ? 12 : 8;
  }
}

// DBcc: condition true 12; otherwise the low word of Dn counts down and the
// branch is taken (10) unless it reached -1 (14).
template <int code>
void op_dbcc(M68k& c, uint32_t op) {
  uint32_t base = c.pc;
  uint32_t displacement = uint32_t(int32_t(int16_t(fetch16(c))));
  if (condition_is<code>(c)) {
    c.slice_cycles += 12;
    return;
  }
  uint32_t counter = (c.d[op & 7] - 1) & 0xFFFF;
  set_data_register(c, op & 7, 1, counter);
  if (counter != 0xFFFF) {
    c.pc = base + displacement;
    c.slice_cycles += 10;
  } else {
    c.slice_cycles += 14;
  }
}

// Scc: Dn 4 (false) or 6 (true); memory 8 + ea.
template <int kind>
void op_scc(M68k& c, uint32_t op) {
  bool set = condition(c, op >> 8);
  write_operand(c, decode_operand(c, kind, op & 7, 0), 0, set ? 0xFF : 0);
  c.slice_cycles += kind == kDataReg ? (set ? 6 : 4) : 8 + ea_time(kind, 0);
}

// JMP: 4 + address time.
template <int kind>
void op_jmp(M68k& c, uint32_t op) {
  c.pc = ea_address(c, kind, op & 7, 4);
  c.slice_cycles += 4 + ea_time(kind, 1);
}

// JSR: 12 + address time.
template <int kind>
void op_jsr(M68k& c, uint32_t op) {
  uint32_t target = ea_address(c, kind, op & 7, 4);
  push32(c, c.pc);
  c.pc = target;
  c.slice_cycles += 12 + ea_time(kind, 1);
}

// RTS: 16.
void op_rts(M68k& c, uint32_t) {
  c.pc = pop32(c);
  c.slice_cycles += 16;
}

// RTE (supervisor only): status register and PC from the stack; 20.
void op_rte(M68k& c, uint32_t) {
  if (!supervisor(c)) return privilege_violation(c);
  uint32_t sr = pop16(c);
  c.pc = pop32(c);
  c.set_status_register(uint16_t(sr));
  c.slice_cycles += 20;
}

// RTR: condition codes and PC from the stack; 20.
void op_rtr(M68k& c, uint32_t) {
  uint32_t ccr = pop16(c);
  c.pc = pop32(c);
  c.set_status_register(uint16_t((c.status_register() & 0xFF00) | (ccr & 0xFF)));
  c.slice_cycles += 20;
}

// TRAP #n: 4 + exception.
void op_trap(M68k& c, uint32_t op) {
  c.slice_cycles += 4;
  c.raise_exception(kVectorTrap0 + int(op & 15), c.pc);
}

// TRAPV: 4, + exception when V is set.
void op_trapv(M68k& c, uint32_t) {
  c.slice_cycles += 4;
  if (c.flag_v) c.raise_exception(kVectorTrapv, c.pc);
}

// STOP #sr (supervisor only): loads the status register and waits for an
// interrupt above the new mask; 4.
void op_stop(M68k& c, uint32_t) {
  if (!supervisor(c)) return privilege_violation(c);
  c.set_status_register(uint16_t(fetch16(c)));
  c.stopped = 1;
  c.slice_cycles += 4;
}

// RESET (supervisor only): the devices are not reset; 132.
void op_reset(M68k& c, uint32_t) {
  if (!supervisor(c)) return privilege_violation(c);
  c.slice_cycles += 132;
}

void op_nop(M68k& c, uint32_t) { c.slice_cycles += 4; }

// TAS: tests the byte and sets its bit 7, but only in a data register: the
// console's bus never completes the write cycle, so memory is left alone.
// Dn 4, memory 14 + ea.
template <int kind>
void op_tas(M68k& c, uint32_t op) {
  if (kind == kDataReg) {
    uint32_t& dn = c.d[op & 7];
    set_logic_flags(c, dn, 0);
    dn |= 0x80;
    c.slice_cycles += 4;
    return;
  }
  set_logic_flags(c, read_ea(c, kind, op & 7, 0), 0);
  c.slice_cycles += 14 + ea_time(kind, 0);
}

void op_illegal(M68k& c, uint32_t) { c.raise_exception(kVectorIllegal, c.instruction_pc); }
void op_line_a(M68k& c, uint32_t) { c.raise_exception(kVectorLineA, c.instruction_pc); }
void op_line_f(M68k& c, uint32_t) { c.raise_exception(kVectorLineF, c.instruction_pc); }
M68K_CONDITION_TABLE(op_bcc)
M68K_CONDITION_TABLE(op_dbcc)
M68K_KIND_TABLE(op_scc)
M68K_KIND_TABLE(op_jmp)
M68K_KIND_TABLE(op_jsr)
M68K_KIND_TABLE(op_tas)

}  // namespace m68k

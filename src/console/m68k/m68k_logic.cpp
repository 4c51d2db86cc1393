// Logic and bit instructions: AND, OR, EOR in all their forms (including to
// CCR and SR) and BTST, BCHG, BCLR, BSET.
#include "console/m68k/m68k_internal.h"

namespace m68k {

namespace {

// Line 8 is OR, line C is AND, line B is EOR; for immediates the group field
// chooses (0 OR, 1 AND, 5 EOR).
uint32_t logic(uint32_t kind_bits, uint32_t a, uint32_t b) {
  switch (kind_bits) {
    case 0x8:
      return a | b;
    case 0xC:
      return a & b;
    default:
      return a ^ b;
  }
}

uint32_t immediate_line(uint32_t op) {
  switch ((op >> 9) & 7) {
    case 0:
      return 0x8;
    case 1:
      return 0xC;
    default:
      return 0xB;
  }
}

}  // namespace

// AND/OR <ea>,Dn: 4 + ea (byte, word); 6 + ea (long), 2 more from Dn or #imm.
template <int size, int kind>
void op_logic_to_reg(M68k& c, uint32_t op) {
  int reg = (op >> 9) & 7;
  uint32_t src = read_ea(c, kind, op & 7, size);
  uint32_t result = logic(op >> 12, c.d[reg], src) & kSizeMask[size];
  set_data_register(c, reg, size, result);
  set_logic_flags(c, result, size);
  if (size == 2)
    c.slice_cycles += 6 + ea_time(kind, size) + ((kind == kDataReg || kind == kImmediate) ? 2 : 0);
  else
    c.slice_cycles += 4 + ea_time(kind, size);
}

// AND/OR/EOR Dn,<ea>: Dn (EOR only) 4 (long 8); memory 8 + ea (long 12 + ea).
template <int size, int kind>
void op_logic_to_mem(M68k& c, uint32_t op) {
  Operand dest = decode_operand(c, kind, op & 7, size);
  uint32_t result = logic(op >> 12, read_operand(c, dest, size), c.d[(op >> 9) & 7]) & kSizeMask[size];
  write_operand(c, dest, size, result);
  set_logic_flags(c, result, size);
  if (kind == kDataReg)
    c.slice_cycles += size == 2 ? 8 : 4;
  else
    c.slice_cycles += (size == 2 ? 12 : 8) + ea_time(kind, size);
}

// ORI/ANDI/EORI #,<ea>: Dn 8 (long 16); memory 12 + ea (long 20 + ea).
template <int size, int kind>
void op_logic_immediate(M68k& c, uint32_t op) {
  uint32_t imm = size == 2 ? fetch32(c) : fetch16(c) & kSizeMask[size];
  Operand dest = decode_operand(c, kind, op & 7, size);
  uint32_t result = logic(immediate_line(op), read_operand(c, dest, size), imm) & kSizeMask[size];
  write_operand(c, dest, size, result);
  set_logic_flags(c, result, size);
  if (kind == kDataReg)
    c.slice_cycles += size == 2 ? 16 : 8;
  else
    c.slice_cycles += (size == 2 ? 20 : 12) + ea_time(kind, size);
}

// ORI/ANDI/EORI to CCR: 20.
void op_logic_ccr(M68k& c, uint32_t op) {
  uint32_t imm = fetch16(c) & 0xFF;
  uint16_t sr = c.status_register();
  uint32_t ccr = logic(immediate_line(op), sr & 0xFF, imm) & 0x1F;
  c.set_status_register(uint16_t((sr & 0xFF00) | ccr));
  c.slice_cycles += 20;
}

// ORI/ANDI/EORI to SR (supervisor only): 20.
void op_logic_sr(M68k& c, uint32_t op) {
  if (!supervisor(c)) return privilege_violation(c);
  uint32_t imm = fetch16(c);
  c.set_status_register(uint16_t(logic(immediate_line(op), c.status_register(), imm)));
  c.slice_cycles += 20;
}

namespace {

// The shared body of the bit instructions. Register operands use bit numbers
// modulo 32, memory operands a byte and bit numbers modulo 8. Changing a
// register bit costs 2 more when the bit number is 16 or above.
template <int kind>
[[gnu::always_inline]] inline void bit_operation(M68k& c, uint32_t op, uint32_t bit, int register_base,
                                                 int memory_base) {
  int type = (op >> 6) & 3;
  if constexpr (kind == kDataReg) {
    uint32_t& dn = c.d[op & 7];
    bit &= 31;
    c.flag_z = !((dn >> bit) & 1);
    switch (type) {
      case 0:
        c.slice_cycles += register_base;
        return;
      case 1:
        dn ^= 1u << bit;
        break;
      case 2:
        dn &= ~(1u << bit);
        break;
      case 3:
        dn |= 1u << bit;
        break;
    }
    c.slice_cycles += register_base + (type == 2 ? 2 : 0) + (bit >= 16 ? 2 : 0);
    return;
  }
  bit &= 7;
  Operand dest = decode_operand(c, kind, op & 7, 0);
  uint32_t value = read_operand(c, dest, 0);
  c.flag_z = !((value >> bit) & 1);
  if (type == 0) {
    // BTST Dn,#imm takes 10, two more than its address time suggests.
    c.slice_cycles += kind == kImmediate ? 10 : memory_base - 4 + ea_time(kind, 0);
    return;
  }
  switch (type) {
    case 1:
      value ^= 1u << bit;
      break;
    case 2:
      value &= ~(1u << bit);
      break;
    default:
      value |= 1u << bit;
      break;
  }
  write_operand(c, dest, 0, value);
  c.slice_cycles += memory_base + ea_time(kind, 0);
}

}  // namespace

// Bit number in Dn. BTST: Dn 6, memory 4 + ea, #imm 10. BCHG/BSET: Dn 6 (8), BCLR 8
// (10); memory 8 + ea.
template <int kind>
void op_bit_dynamic(M68k& c, uint32_t op) {
  bit_operation<kind>(c, op, c.d[(op >> 9) & 7], 6, 8);
}

// Immediate bit number. BTST: Dn 10, memory 8 + ea. BCHG/BSET: Dn 10 (12),
// BCLR 12 (14); memory 12 + ea.
template <int kind>
void op_bit_static(M68k& c, uint32_t op) {
  uint32_t bit = fetch16(c) & 0xFF;
  bit_operation<kind>(c, op, bit, 10, 12);
}

M68K_SIZED_KIND_TABLE(op_logic_to_reg)
M68K_SIZED_KIND_TABLE(op_logic_to_mem)
M68K_SIZED_KIND_TABLE(op_logic_immediate)
M68K_KIND_TABLE(op_bit_dynamic)
M68K_KIND_TABLE(op_bit_static)

}  // namespace m68k

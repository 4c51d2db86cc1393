// Integer arithmetic: ADD, SUB, CMP and their address, extended, quick and
// immediate forms; NEG, NEGX, CLR, NOT, TST, EXT; multiply, divide and CHK.
#include "console/m68k/m68k_internal.h"

namespace m68k {

namespace {

// Long operations on registers with a register or immediate source take two
// cycles more than with a memory source.
int long_register_extra(int kind) {
  return (kind == kDataReg || kind == kAddrReg || kind == kImmediate) ? 2 : 0;
}

bool is_add(uint32_t op) { return (op >> 12) == 0xD; }

// Number of one bits in a 16-bit value (without a library call on x86-64
// builds that lack the POPCNT instruction).
int ones16(uint32_t v) {
  v = v - ((v >> 1) & 0x5555);
  v = (v & 0x3333) + ((v >> 2) & 0x3333);
  v = (v + (v >> 4)) & 0x0F0F;
  return int((v + (v >> 8)) & 0x1F);
}

// C is cleared before the exception; the manual leaves N, Z and V undefined
// and they keep their values (the vectors have no division by zero).
void divide_by_zero(M68k& c) {
  c.flag_c = 0;
  c.raise_exception(kVectorDivideByZero, c.pc);
}

// A quotient that does not fit in 16 bits leaves the register alone.
void division_overflow(M68k& c, int cycles) {
  c.flag_n = c.flag_v = 1;
  c.flag_z = c.flag_c = 0;
  c.slice_cycles += cycles;
}

void set_division_flags(M68k& c, uint32_t quotient) {
  set_nz(c, quotient, 1);
  c.flag_v = c.flag_c = 0;
}

}  // namespace

// ADD/SUB <ea>,Dn: 4 + ea (byte, word); 6 + ea (long), 2 more from a register
// or #imm.
template <int size, int kind>
void op_add_sub_to_reg(M68k& c, uint32_t op) {
  int reg = (op >> 9) & 7;
  uint32_t src = read_ea(c, kind, op & 7, size);
  uint32_t dst = c.d[reg];
  uint32_t result =
      is_add(op) ? add_flags(c, dst, src, 0, size, false) : sub_flags(c, dst, src, 0, size, false);
  set_data_register(c, reg, size, result);
  c.slice_cycles += size == 2 ? 6 + ea_time(kind, size) + long_register_extra(kind) : 4 + ea_time(kind, size);
}

// ADD/SUB Dn,<ea>: 8 + ea (byte, word), 12 + ea (long).
template <int size, int kind>
void op_add_sub_to_mem(M68k& c, uint32_t op) {
  Operand dest = decode_operand(c, kind, op & 7, size);
  uint32_t dst = read_operand(c, dest, size);
  uint32_t src = c.d[(op >> 9) & 7];
  uint32_t result =
      is_add(op) ? add_flags(c, dst, src, 0, size, false) : sub_flags(c, dst, src, 0, size, false);
  write_operand(c, dest, size, result);
  c.slice_cycles += (size == 2 ? 12 : 8) + ea_time(kind, size);
}

// ADDA/SUBA: the source is sign-extended to 32 bits, no flags change.
// 8 + ea (word); 6 + ea (long), 2 more from a register or #imm.
template <int size, int kind>
void op_adda_suba(M68k& c, uint32_t op) {
  uint32_t src = sign_extend(read_ea(c, kind, op & 7, size), size);
  uint32_t& an = c.a[(op >> 9) & 7];
  an = is_add(op) ? an + src : an - src;
  c.slice_cycles += size == 2 ? 6 + ea_time(kind, size) + long_register_extra(kind) : 8 + ea_time(kind, size);
}

// ADDX/SUBX Dy,Dx (4, long 8) or -(Ay),-(Ax) (18, long 30).
template <int size>
void op_addx_subx(M68k& c, uint32_t op) {
  int rx = (op >> 9) & 7, ry = op & 7;
  bool add = is_add(op);
  if (op & 8) {
    uint32_t src = read_sized(c, ea_address(c, kPreDec, ry, kSizeBytes[size]), size);
    uint32_t address = ea_address(c, kPreDec, rx, kSizeBytes[size]);
    uint32_t dst = read_sized(c, address, size);
    uint32_t result =
        add ? add_flags(c, dst, src, c.flag_x, size, true) : sub_flags(c, dst, src, c.flag_x, size, true);
    write_sized(c, address, size, result);
    c.slice_cycles += size == 2 ? 30 : 18;
  } else {
    uint32_t src = c.d[ry], dst = c.d[rx];
    uint32_t result =
        add ? add_flags(c, dst, src, c.flag_x, size, true) : sub_flags(c, dst, src, c.flag_x, size, true);
    set_data_register(c, rx, size, result);
    c.slice_cycles += size == 2 ? 8 : 4;
  }
}

// CMP <ea>,Dn: 4 + ea (byte, word), 6 + ea (long).
template <int size, int kind>
void op_cmp(M68k& c, uint32_t op) {
  uint32_t src = read_ea(c, kind, op & 7, size);
  sub_flags(c, c.d[(op >> 9) & 7], src, 0, size, false, false);
  c.slice_cycles += (size == 2 ? 6 : 4) + ea_time(kind, size);
}

// CMPA: a 32-bit comparison with the sign-extended source; 6 + ea.
template <int size, int kind>
void op_cmpa(M68k& c, uint32_t op) {
  uint32_t src = sign_extend(read_ea(c, kind, op & 7, size), size);
  sub_flags(c, c.a[(op >> 9) & 7], src, 0, 2, false, false);
  c.slice_cycles += 6 + ea_time(kind, size);
}

// CMPM (Ay)+,(Ax)+: 12 (byte, word), 20 (long).
template <int size>
void op_cmpm(M68k& c, uint32_t op) {
  uint32_t src = read_sized(c, ea_address(c, kPostInc, op & 7, kSizeBytes[size]), size);
  uint32_t dst = read_sized(c, ea_address(c, kPostInc, (op >> 9) & 7, kSizeBytes[size]), size);
  sub_flags(c, dst, src, 0, size, false, false);
  c.slice_cycles += size == 2 ? 20 : 12;
}

// ADDI/SUBI/CMPI #,<ea>. Register: 8 (long 16, CMPI.L 14). Memory: 12 + ea
// (long 20 + ea); CMPI 8 + ea (long 12 + ea).
template <int size, int kind>
void op_arith_immediate(M68k& c, uint32_t op) {
  int group = (op >> 9) & 7;
  uint32_t imm = size == 2 ? fetch32(c) : fetch16(c) & kSizeMask[size];
  Operand dest = decode_operand(c, kind, op & 7, size);
  uint32_t dst = read_operand(c, dest, size);
  bool long_size = size == 2;
  if (group == 6) {
    sub_flags(c, dst, imm, 0, size, false, false);
    c.slice_cycles += kind == kDataReg ? (long_size ? 14 : 8) : (long_size ? 12 : 8) + ea_time(kind, size);
    return;
  }
  uint32_t result =
      group == 3 ? add_flags(c, dst, imm, 0, size, false) : sub_flags(c, dst, imm, 0, size, false);
  write_operand(c, dest, size, result);
  c.slice_cycles += kind == kDataReg ? (long_size ? 16 : 8) : (long_size ? 20 : 12) + ea_time(kind, size);
}

// ADDQ/SUBQ #1-8,<ea>. Dn 4 (long 8); An 8 with no flags; memory 8 + ea
// (long 12 + ea).
template <int size, int kind>
void op_addq_subq(M68k& c, uint32_t op) {
  uint32_t data = ((op >> 9) & 7) ? (op >> 9) & 7 : 8;
  bool sub = op & 0x100;
  if (kind == kAddrReg) {
    uint32_t& an = c.a[op & 7];
    an = sub ? an - data : an + data;
    c.slice_cycles += 8;
    return;
  }
  Operand dest = decode_operand(c, kind, op & 7, size);
  uint32_t dst = read_operand(c, dest, size);
  uint32_t result = sub ? sub_flags(c, dst, data, 0, size, false) : add_flags(c, dst, data, 0, size, false);
  write_operand(c, dest, size, result);
  if (kind == kDataReg)
    c.slice_cycles += size == 2 ? 8 : 4;
  else
    c.slice_cycles += (size == 2 ? 12 : 8) + ea_time(kind, size);
}

// NEGX (0x40), CLR (0x42), NEG (0x44), NOT (0x46). Dn 4 (long 6); memory
// 8 + ea (long 12 + ea).
template <int size, int kind>
void op_neg_negx_clr_not(M68k& c, uint32_t op) {
  Operand dest = decode_operand(c, kind, op & 7, size);
  uint32_t value = read_operand(c, dest, size);
  uint32_t result;
  switch ((op >> 9) & 3) {
    case 0:
      result = sub_flags(c, 0, value, c.flag_x, size, true);
      break;
    case 1:
      result = 0;
      set_logic_flags(c, 0, size);
      break;
    case 2:
      result = sub_flags(c, 0, value, 0, size, false);
      break;
    default:
      result = ~value & kSizeMask[size];
      set_logic_flags(c, result, size);
      break;
  }
  write_operand(c, dest, size, result);
  if (kind == kDataReg)
    c.slice_cycles += size == 2 ? 6 : 4;
  else
    c.slice_cycles += (size == 2 ? 12 : 8) + ea_time(kind, size);
}

// TST <ea>: 4 + ea.
template <int size, int kind>
void op_tst(M68k& c, uint32_t op) {
  set_logic_flags(c, read_ea(c, kind, op & 7, size), size);
  c.slice_cycles += 4 + ea_time(kind, size);
}

// EXT.W (byte to word) and EXT.L (word to long): 4.
void op_ext(M68k& c, uint32_t op) {
  int reg = op & 7;
  if (op & 0x40) {
    c.d[reg] = sign_extend(c.d[reg], 1);
    set_logic_flags(c, c.d[reg], 2);
  } else {
    set_data_register(c, reg, 1, sign_extend(c.d[reg], 0));
    set_logic_flags(c, c.d[reg], 1);
  }
  c.slice_cycles += 4;
}

// MULU: 38 + 2 per one bit of the source word, + ea.
template <int kind>
void op_mulu(M68k& c, uint32_t op) {
  int reg = (op >> 9) & 7;
  uint32_t src = read_ea(c, kind, op & 7, 1);
  uint32_t result = (c.d[reg] & 0xFFFF) * src;
  c.d[reg] = result;
  set_logic_flags(c, result, 2);
  c.slice_cycles += 38 + 2 * ones16(src) + ea_time(kind, 1);
}

// MULS: 38 + 2 per change between neighbouring bits of the source word with a
// zero appended below it, + ea.
template <int kind>
void op_muls(M68k& c, uint32_t op) {
  int reg = (op >> 9) & 7;
  uint32_t src = read_ea(c, kind, op & 7, 1);
  uint32_t result = uint32_t(int32_t(int16_t(c.d[reg])) * int32_t(int16_t(src)));
  c.d[reg] = result;
  set_logic_flags(c, result, 2);
  c.slice_cycles += 38 + 2 * ones16((src ^ (src << 1)) & 0xFFFF) + ea_time(kind, 1);
}

// Division takes a fixed time that does not depend on the operands: DIVU 126
// (10 on overflow), DIVS 146 (16 on overflow), each + ea. A zero divisor takes
// exception 5 (34 + ea). On overflow N and V are set, Z and C cleared and the
// register left alone.
template <int kind>
void op_divu(M68k& c, uint32_t op) {
  int reg = (op >> 9) & 7;
  uint32_t divisor = read_ea(c, kind, op & 7, 1);
  c.slice_cycles += ea_time(kind, 1);
  uint32_t dividend = c.d[reg];
  if (divisor == 0) return divide_by_zero(c);
  uint32_t quotient = dividend / divisor;
  if (quotient > 0xFFFF) return division_overflow(c, 10);
  c.d[reg] = (dividend % divisor) << 16 | quotient;
  set_division_flags(c, quotient);
  c.slice_cycles += 126;
}

template <int kind>
void op_divs(M68k& c, uint32_t op) {
  int reg = (op >> 9) & 7;
  int32_t divisor = int16_t(read_ea(c, kind, op & 7, 1));
  c.slice_cycles += ea_time(kind, 1);
  int32_t dividend = int32_t(c.d[reg]);
  if (divisor == 0) return divide_by_zero(c);
  int64_t quotient = int64_t(dividend) / divisor;  // 64 bits: 0x80000000 / -1 overflows
  if (quotient < -32768 || quotient > 32767) return division_overflow(c, 16);
  int32_t remainder = int32_t(int64_t(dividend) % divisor);
  c.d[reg] = uint32_t(remainder) << 16 | (uint32_t(quotient) & 0xFFFF);
  set_division_flags(c, uint32_t(quotient));
  c.slice_cycles += 146;
}

// CHK <ea>,Dn (word): 10 + ea; out of bounds (Dn < 0 or Dn > bound) takes
// exception 6 on top. N tells whether Dn is negative, Z whether it is zero; V
// and C are cleared.
template <int kind>
void op_chk(M68k& c, uint32_t op) {
  int32_t bound = int16_t(read_ea(c, kind, op & 7, 1));
  int32_t value = int16_t(c.d[(op >> 9) & 7]);
  c.slice_cycles += 10 + ea_time(kind, 1);
  c.flag_n = value < 0;
  c.flag_z = value == 0;
  c.flag_v = 0;
  c.flag_c = 0;
  if (value < 0 || value > bound) c.raise_exception(kVectorChk, c.pc);
}

M68K_SIZED_HANDLER(op_addx_subx)
M68K_SIZED_HANDLER(op_cmpm)
M68K_SIZED_KIND_TABLE(op_add_sub_to_reg)
M68K_SIZED_KIND_TABLE(op_add_sub_to_mem)
M68K_SIZED_KIND_TABLE(op_adda_suba)
M68K_SIZED_KIND_TABLE(op_cmp)
M68K_SIZED_KIND_TABLE(op_cmpa)
M68K_SIZED_KIND_TABLE(op_arith_immediate)
M68K_SIZED_KIND_TABLE(op_addq_subq)
M68K_SIZED_KIND_TABLE(op_neg_negx_clr_not)
M68K_SIZED_KIND_TABLE(op_tst)
M68K_KIND_TABLE(op_mulu)
M68K_KIND_TABLE(op_muls)
M68K_KIND_TABLE(op_divu)
M68K_KIND_TABLE(op_divs)
M68K_KIND_TABLE(op_chk)

}  // namespace m68k

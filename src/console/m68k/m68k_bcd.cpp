// Packed decimal arithmetic: ABCD, SBCD, NBCD. Besides the documented X, Z
// and C, N and V follow the processor: N is bit 7 of the result and V is set
// when the decimal correction turned bit 7 from 0 to 1 (ABCD) or from 1 to 0
// (SBCD, NBCD).
#include "console/m68k/m68k_internal.h"

namespace m68k {

namespace {

uint32_t bcd_flags(M68k& c, uint32_t result) {
  result &= 0xFF;
  c.flag_n = result >> 7;
  if (result) c.flag_z = 0;
  return result;
}

// The decimal correction adds or subtracts 6 per digit that produced a binary
// carry or borrow (bits 3 and 7), or, for addition, a digit above 9.
uint32_t bcd_add(M68k& c, uint32_t dst, uint32_t src) {
  uint32_t binary = dst + src + c.flag_x;
  uint32_t binary_carries = ((dst & src) | (~binary & (dst | src))) & 0x88;
  uint32_t decimal_carries = (((binary + 0x66) ^ binary) & 0x110) >> 1;
  uint32_t carries = binary_carries | decimal_carries;
  uint32_t result = binary + carries - (carries >> 2);
  c.flag_c = c.flag_x = ((carries | (binary & ~result)) >> 7) & 1;
  c.flag_v = ((~binary & result) >> 7) & 1;
  return bcd_flags(c, result);
}

uint32_t bcd_sub(M68k& c, uint32_t dst, uint32_t src) {
  uint32_t binary = dst - src - c.flag_x;
  uint32_t borrows = ((~dst & src) | (binary & ~dst) | (binary & src)) & 0x88;
  uint32_t result = binary - (borrows - (borrows >> 2));
  c.flag_c = c.flag_x = ((borrows | (~binary & result)) >> 7) & 1;
  c.flag_v = ((binary & ~result) >> 7) & 1;
  return bcd_flags(c, result);
}

}  // namespace

// ABCD (line C) / SBCD (line 8): Dy,Dx 6; -(Ay),-(Ax) 18.
void op_abcd_sbcd(M68k& c, uint32_t op) {
  int rx = (op >> 9) & 7, ry = op & 7;
  bool add = (op >> 12) == 0xC;
  if (op & 8) {
    uint32_t src = read8(c, ea_address(c, kPreDec, ry, 1));
    uint32_t address = ea_address(c, kPreDec, rx, 1);
    uint32_t dst = read8(c, address);
    write8(c, address, add ? bcd_add(c, dst, src) : bcd_sub(c, dst, src));
    c.slice_cycles += 18;
  } else {
    uint32_t dst = c.d[rx] & 0xFF, src = c.d[ry] & 0xFF;
    set_data_register(c, rx, 0, add ? bcd_add(c, dst, src) : bcd_sub(c, dst, src));
    c.slice_cycles += 6;
  }
}

// NBCD <ea>: 0 - operand - X in decimal. Dn 6, memory 8 + ea.
template <int kind>
void op_nbcd(M68k& c, uint32_t op) {
  Operand dest = decode_operand(c, kind, op & 7, 0);
  write_operand(c, dest, 0, bcd_sub(c, 0, read_operand(c, dest, 0)));
  c.slice_cycles += kind == kDataReg ? 6 : 8 + ea_time(kind, 0);
}
M68K_KIND_TABLE(op_nbcd)

}  // namespace m68k

/*
 * Builds two 256-entry flag tables at compile time and defines the condition test and the 8- and
 * 16-bit arithmetic, logic, rotate, BIT and DAA helpers that every instruction group calls. Each
 * helper computes its result from the operands and writes F through set_flags, which stores the
 * same byte in q so that a following SCF or CCF can see what the previous instruction produced.
 * Helpers that keep a flag read it from F inside the set_flags argument, before F is overwritten.
 * The 16-bit adds also set WZ to the first operand plus one.
 */
#pragma once
// Flag tables and the arithmetic shared by every instruction group. Included
// only by the interpreter's own sources.

#include <array>
#include <cstdint>

#include "console/z80/z80.h"

namespace z80_flags {

// Bit masks of F; kX (bit 3) and kY (bit 5) copy the matching bits of a result.
constexpr uint8_t kS = 0x80, kZ = 0x40, kY = 0x20, kH = 0x10, kX = 0x08, kPV = 0x04, kN = 0x02, kC = 0x01;
constexpr uint8_t kXY = kX | kY;

struct Tables {
  std::array<uint8_t, 256> sz53{};   // sign, zero, bits 3 and 5
  std::array<uint8_t, 256> sz53p{};  // the same plus even parity in P/V
};

// For each byte, sz53 keeps bits 7, 5 and 3 and adds Z for zero, and sz53p adds P/V when the count
// of set bits is even. Example: 0x28 has two set bits, so sz53p gives 0x28 | 0x04 = 0x2C, and 0x00
// gives Z plus P/V = 0x44.
constexpr Tables make_tables() {
  Tables t;
  for (int v = 0; v < 256; ++v) {
    const uint8_t base = uint8_t((v & (kS | kXY)) | (v == 0 ? kZ : 0));
    int ones = 0;
    for (int bit = 0; bit < 8; ++bit) ones += (v >> bit) & 1;
    t.sz53[v] = base;
    t.sz53p[v] = uint8_t(base | ((ones & 1) ? 0 : kPV));
  }
  return t;
}

inline constexpr Tables kTables = make_tables();

inline uint8_t sz53(uint8_t v) { return kTables.sz53[v]; }
inline uint8_t sz53p(uint8_t v) { return kTables.sz53p[v]; }
// Returns just the P/V bit, 0x04 for even parity and 0 for odd.
inline uint8_t parity(uint8_t v) { return kTables.sz53p[v] & kPV; }

}  // namespace z80_flags

// code is the 3-bit condition field: even codes test a flag clear and odd codes the same flag set,
// pairing Z, C, P/V and S in that order (NZ Z NC C PO PE P M).
inline bool Z80::condition(int code) const {
  using namespace z80_flags;
  switch (code & 7) {
    case 0:
      return !(f & kZ);
    case 1:
      return f & kZ;
    case 2:
      return !(f & kC);
    case 3:
      return f & kC;
    case 4:
      return !(f & kPV);
    case 5:
      return f & kPV;
    case 6:
      return !(f & kS);
    default:
      return f & kS;
  }
}

inline void Z80::add8(uint8_t v, uint8_t carry) {
  using namespace z80_flags;
  // H is bit 4 of a ^ v ^ sum, overflow is bit 7 of (a ^ sum) & (v ^ sum) shifted right 5 onto
  // P/V, and bit 8 of the sum is C. Example: 0x7F + 0x01 = 0x80 gives S, H and overflow, so F =
  // 0x94.
  const unsigned sum = unsigned(a) + v + carry;
  const uint8_t result = uint8_t(sum);
  set_flags(uint8_t(sz53(result) | ((a ^ v ^ sum) & kH) | (((a ^ sum) & (v ^ sum) & 0x80) >> 5) |
                    ((sum >> 8) & kC)));
  a = result;
}

inline void Z80::sub8(uint8_t v, uint8_t carry) {
  using namespace z80_flags;
  // The unsigned difference wraps, so a borrow leaves bit 8 set and it becomes C; overflow needs
  // operands of different sign and a result whose sign differs from A. Example: 0x00 - 0x01 gives
  // result 0xFF with C and H set.
  const unsigned diff = unsigned(a) - v - carry;
  const uint8_t result = uint8_t(diff);
  set_flags(uint8_t(sz53(result) | kN | ((a ^ v ^ diff) & kH) | (((a ^ v) & (a ^ diff) & 0x80) >> 5) |
                    ((diff >> 8) & kC)));
  a = result;
}

inline void Z80::compare8(uint8_t v) {
  using namespace z80_flags;
  // Same flags as sub8 without carry in, but A keeps its value.
  const unsigned diff = unsigned(a) - v;
  const uint8_t result = uint8_t(diff);
  // Bits 3 and 5 come from the operand, not from the difference.
  set_flags(uint8_t((sz53(result) & ~kXY) | (v & kXY) | kN | ((a ^ v ^ diff) & kH) |
                    (((a ^ v) & (a ^ diff) & 0x80) >> 5) | ((diff >> 8) & kC)));
}

// AND sets H; XOR and OR leave H, N and C clear, because sz53p holds only S, Z, bits 5 and 3 and
// P/V.
inline void Z80::and8(uint8_t v) {
  a &= v;
  set_flags(uint8_t(z80_flags::sz53p(a) | z80_flags::kH));
}
inline void Z80::xor8(uint8_t v) {
  a ^= v;
  set_flags(z80_flags::sz53p(a));
}
inline void Z80::or8(uint8_t v) {
  a |= v;
  set_flags(z80_flags::sz53p(a));
}

// operation: bits 3-5 of the opcode (ADD ADC SUB SBC AND XOR OR CP).
inline void Z80::alu8(int operation, uint8_t v) {
  switch (operation & 7) {
    case 0:
      add8(v, 0);
      break;
    case 1:
      add8(v, f & z80_flags::kC);
      break;
    case 2:
      sub8(v, 0);
      break;
    case 3:
      sub8(v, f & z80_flags::kC);
      break;
    case 4:
      and8(v);
      break;
    case 5:
      xor8(v);
      break;
    case 6:
      or8(v);
      break;
    default:
      compare8(v);
      break;
  }
}

inline uint8_t Z80::inc8(uint8_t v) {
  using namespace z80_flags;
  // C is kept from F; H is set when the low nibble wraps from F to 0, and P/V when 0x7F becomes
  // 0x80.
  const uint8_t result = uint8_t(v + 1);
  set_flags(uint8_t((f & kC) | sz53(result) | ((result & 0x0F) == 0 ? kH : 0) | (result == 0x80 ? kPV : 0)));
  return result;
}

inline uint8_t Z80::dec8(uint8_t v) {
  using namespace z80_flags;
  // H is set when the original low nibble was 0 (a borrow out of bit 4), and P/V when 0x80 becomes
  // 0x7F.
  const uint8_t result = uint8_t(v - 1);
  set_flags(uint8_t((f & kC) | kN | sz53(result) | ((v & 0x0F) == 0 ? kH : 0) | (result == 0x7F ? kPV : 0)));
  return result;
}

inline uint16_t Z80::add16(uint16_t x, uint16_t y) {
  using namespace z80_flags;
  // S, Z and P/V are kept; bits 3 and 5 come from the high byte of the sum and H is the carry out
  // of bit 11. Example: 0x0FFF + 0x0001 = 0x1000 sets H, and the high byte 0x10 sets neither bit 3
  // nor bit 5.
  const uint32_t sum = uint32_t(x) + y;
  wz = uint16_t(x + 1);
  set_flags(
      uint8_t((f & (kS | kZ | kPV)) | ((sum >> 8) & kXY) | (((x ^ y ^ sum) >> 8) & kH) | ((sum >> 16) & kC)));
  return uint16_t(sum);
}

inline void Z80::adc_hl(uint16_t v) {
  using namespace z80_flags;
  const uint16_t x = hl();
  // Unlike add16 every flag is recomputed: S and bits 5 and 3 from the result's high byte, Z for a
  // 16-bit zero, and overflow from bit 15 shifted right 13 onto P/V.
  const uint32_t sum = uint32_t(x) + v + (f & kC);
  const uint16_t result = uint16_t(sum);
  wz = uint16_t(x + 1);
  set_flags(uint8_t(((result >> 8) & (kS | kXY)) | (result == 0 ? kZ : 0) | (((x ^ v ^ sum) >> 8) & kH) |
                    (((x ^ sum) & (v ^ sum) & 0x8000) >> 13) | ((sum >> 16) & kC)));
  set_hl(result);
}

inline void Z80::sbc_hl(uint16_t v) {
  using namespace z80_flags;
  const uint16_t x = hl();
  // Same layout as adc_hl with N set and the borrow giving C through bit 16 of the wrapped
  // difference.
  const uint32_t diff = uint32_t(x) - v - (f & kC);
  const uint16_t result = uint16_t(diff);
  wz = uint16_t(x + 1);
  set_flags(uint8_t(((result >> 8) & (kS | kXY)) | (result == 0 ? kZ : 0) | kN |
                    (((x ^ v ^ diff) >> 8) & kH) | (((x ^ v) & (x ^ diff) & 0x8000) >> 13) |
                    ((diff >> 16) & kC)));
  set_hl(result);
}

// operation: bits 3-5 of a CB opcode (RLC RRC RL RR SLA SRA SLL SRL).
inline uint8_t Z80::rotate_shift(int operation, uint8_t v) {
  using namespace z80_flags;
  uint8_t result;
  uint8_t carry;
  // Each case forms the result and the bit shifted out: cases 2 and 3 feed the old carry in, 5
  // keeps bit 7, 6 shifts a 1 into bit 0. F becomes the result's S, Z, 5, 3 and P/V plus that bit
  // as C, with H and N clear.
  switch (operation & 7) {
    case 0:
      result = uint8_t(v << 1 | v >> 7), carry = v >> 7;
      break;
    case 1:
      result = uint8_t(v >> 1 | v << 7), carry = v & 1;
      break;
    case 2:
      result = uint8_t(v << 1 | (f & kC)), carry = v >> 7;
      break;
    case 3:
      result = uint8_t(v >> 1 | (f & kC) << 7), carry = v & 1;
      break;
    case 4:
      result = uint8_t(v << 1), carry = v >> 7;
      break;
    case 5:
      result = uint8_t((v >> 1) | (v & 0x80)), carry = v & 1;
      break;
    case 6:
      result = uint8_t(v << 1 | 1), carry = v >> 7;
      break;
    default:
      result = uint8_t(v >> 1), carry = v & 1;
      break;
  }
  set_flags(uint8_t(sz53p(result) | carry));
  return result;
}

// xy_source gives bits 3 and 5: the register itself, or for memory operands
// the high byte of the address the instruction worked out (WZ).
inline void Z80::bit_test(int bit, uint8_t v, uint8_t xy_source) {
  using namespace z80_flags;
  const uint8_t masked = uint8_t(v & (1u << (bit & 7)));
  // S, Z and P/V all come from the masked bit, so Z and P/V are set when the tested bit is 0 and S
  // only for bit 7 set; C is kept and H set.
  set_flags(uint8_t((f & kC) | kH | (sz53p(masked) & (kS | kZ | kPV)) | (xy_source & kXY)));
}

inline void Z80::daa() {
  using namespace z80_flags;
  // The correction is 0x06 when H is set or the low nibble exceeds 9, plus 0x60 and C when C is
  // set or A exceeds 0x99; N picks subtraction or addition. Example: after 0x15 + 0x27, A = 0x3C
  // with N, H and C clear, so the nibble 0xC gives correction 0x06, A becomes 0x42 and H is set.
  uint8_t correction = 0;
  uint8_t carry = f & kC;
  if ((f & kH) || (a & 0x0F) > 9) correction |= 0x06;
  if (carry || a > 0x99) {
    correction |= 0x60;
    carry = kC;
  }
  uint8_t half;
  if (f & kN) {
    half = ((f & kH) && (a & 0x0F) < 6) ? kH : 0;
    a = uint8_t(a - correction);
  } else {
    half = (a & 0x0F) > 9 ? kH : 0;
    a = uint8_t(a + correction);
  }
  set_flags(uint8_t(sz53p(a) | (f & kN) | carry | half));
}

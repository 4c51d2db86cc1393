// Unprefixed opcodes and their DD/FD forms. One template body serves HL, IX
// and IY; the returned cycles leave out the prefixes, which the caller counts.
#include "console/z80/z80.h"
#include "console/z80/z80_alu.h"

template <int I>
int Z80::execute_main(uint8_t op) {
  using namespace z80_flags;
  // (HL) becomes (IX+d): a displacement fetch and an address add.
  constexpr int kIndexCost = I == kHL ? 0 : 8;

  // Resolved at compile time, so each instantiation touches only its own register.
  auto get_hx = [this]() -> uint16_t {
    if constexpr (I == kHL)
      return hl();
    else if constexpr (I == kIX)
      return ix;
    else
      return iy;
  };
  auto set_hx = [this](uint16_t v) {
    if constexpr (I == kHL)
      set_hl(v);
    else if constexpr (I == kIX)
      ix = v;
    else
      iy = v;
  };
  // Register codes 4 and 5 name the halves of the selected index register when
  // the instruction has no memory operand.
  auto get_r = [&](int code) -> uint8_t {
    // Only the IX and IY forms remap codes 4 and 5; unprefixed, reg8 gives H and L.
    if constexpr (I != kHL) {
      if (code == 4) return uint8_t(get_hx() >> 8);
      if (code == 5) return uint8_t(get_hx());
    }
    return reg8(code);
  };
  auto set_r = [&](int code, uint8_t v) {
    if constexpr (I != kHL) {
      // Writes one half and keeps the other: with IX = 0x1234, setting code 4 to 0xAB gives
      // 0xAB34.
      if (code == 4) return set_hx(uint16_t(v << 8 | (get_hx() & 0xFF)));
      if (code == 5) return set_hx(uint16_t((get_hx() & 0xFF00) | v));
    }
    set_reg8(code, v);
  };
  // For IX/IY this fetches the signed displacement byte, so it must run before any later operand
  // fetch, and the address goes into WZ. Example: IX = 0x1000 with displacement 0xFE gives 0x0FFE.
  auto operand_address = [&]() -> uint16_t {
    if constexpr (I == kHL) {
      return hl();
    } else {
      wz = uint16_t(get_hx() + int8_t(fetch8()));
      return wz;
    }
  };
  // Pair code 2 names the selected index register, so ADD IX,IX doubles IX.
  auto pair = [this, &get_hx](int code) -> uint16_t {
    switch (code & 3) {
      case 0:
        return bc();
      case 1:
        return de();
      case 2:
        return get_hx();
      default:
        return sp;
    }
  };
  auto set_pair = [this, &set_hx](int code, uint16_t v) {
    switch (code & 3) {
      case 0:
        set_bc(v);
        break;
      case 1:
        set_de(v);
        break;
      case 2:
        set_hx(v);
        break;
      default:
        sp = v;
        break;
    }
  };
  // The displacement counts from the address after its own byte, as PC has already moved past it.
  auto relative_jump = [this](int8_t displacement) { pc = wz = uint16_t(pc + displacement); };

  const int y = (op >> 3) & 7;  // destination register, ALU operation or condition
  const int z = op & 7;         // source register
  const int p = (op >> 4) & 3;  // register pair

  switch (op) {
    case 0x00:
      return 4;
    case 0x01:
    case 0x11:
    case 0x21:
    case 0x31:
      set_pair(p, fetch16());
      return 10;
    case 0x02:
    case 0x12: {
      const uint16_t address = pair(p);
      write8(address, a);
      // WZ takes A in the high byte and the address plus one in the low byte with no carry:
      // storing A = 0x5A at 0x12FF leaves WZ = 0x5A00.
      wz = uint16_t(a << 8 | ((address + 1) & 0xFF));
      return 7;
    }
    case 0x0A:
    case 0x1A: {
      const uint16_t address = pair(p);
      a = read8(address);
      wz = uint16_t(address + 1);
      return 7;
    }
    case 0x22: {
      const uint16_t address = fetch16();
      write16(address, get_hx());
      wz = uint16_t(address + 1);
      return 16;
    }
    case 0x2A: {
      const uint16_t address = fetch16();
      set_hx(read16(address));
      wz = uint16_t(address + 1);
      return 16;
    }
    case 0x32: {
      const uint16_t address = fetch16();
      write8(address, a);
      wz = uint16_t(a << 8 | ((address + 1) & 0xFF));
      return 13;
    }
    case 0x3A: {
      const uint16_t address = fetch16();
      a = read8(address);
      wz = uint16_t(address + 1);
      return 13;
    }
    case 0x03:
    case 0x13:
    case 0x23:
    case 0x33:
      set_pair(p, uint16_t(pair(p) + 1));
      return 6;
    case 0x0B:
    case 0x1B:
    case 0x2B:
    case 0x3B:
      set_pair(p, uint16_t(pair(p) - 1));
      return 6;
    case 0x09:
    case 0x19:
    case 0x29:
    case 0x39:
      // add16 keeps S, Z and P/V and sets WZ to the index value plus one.
      set_hx(add16(get_hx(), pair(p)));
      return 11;
    case 0x04:
    case 0x0C:
    case 0x14:
    case 0x1C:
    case 0x24:
    case 0x2C:
    case 0x3C:
      set_r(y, inc8(get_r(y)));
      return 4;
    case 0x05:
    case 0x0D:
    case 0x15:
    case 0x1D:
    case 0x25:
    case 0x2D:
    case 0x3D:
      set_r(y, dec8(get_r(y)));
      return 4;
    case 0x34: {
      // The address is computed once, so the read and write go to the same (HL) or (IX+d).
      const uint16_t address = operand_address();
      write8(address, inc8(read8(address)));
      return 11 + kIndexCost;
    }
    case 0x35: {
      const uint16_t address = operand_address();
      write8(address, dec8(read8(address)));
      return 11 + kIndexCost;
    }
    case 0x06:
    case 0x0E:
    case 0x16:
    case 0x1E:
    case 0x26:
    case 0x2E:
    case 0x3E:
      set_r(y, fetch8());
      return 7;
    case 0x36: {
      // The displacement add overlaps the immediate fetch.
      const uint16_t address = operand_address();
      // The displacement is fetched before the immediate byte, following the byte order DD 36 d n.
      write8(address, fetch8());
      return I == kHL ? 10 : 15;
    }
    case 0x07:
      a = uint8_t(a << 1 | a >> 7);
      // Unlike the CB rotates, the accumulator rotates keep S, Z and P/V; here C and bits 3 and 5
      // come from the new A, whose bit 0 is the old bit 7.
      set_flags(uint8_t((f & (kS | kZ | kPV)) | (a & (kXY | kC))));
      return 4;
    case 0x0F: {
      const uint8_t carry = a & 1;
      a = uint8_t(a >> 1 | a << 7);
      set_flags(uint8_t((f & (kS | kZ | kPV)) | (a & kXY) | carry));
      return 4;
    }
    case 0x17: {
      const uint8_t carry = a >> 7;
      a = uint8_t(a << 1 | (f & kC));
      set_flags(uint8_t((f & (kS | kZ | kPV)) | (a & kXY) | carry));
      return 4;
    }
    case 0x1F: {
      const uint8_t carry = a & 1;
      a = uint8_t(a >> 1 | (f & kC) << 7);
      set_flags(uint8_t((f & (kS | kZ | kPV)) | (a & kXY) | carry));
      return 4;
    }
    case 0x08: {
      const uint8_t old_a = a, old_f = f;
      a = a_, f = f_;
      a_ = old_a, f_ = old_f;
      return 4;
    }
    case 0x10: {
      const int8_t displacement = int8_t(fetch8());
      // B is decremented before the test, so B = 1 falls through and B = 0 wraps to 0xFF and
      // jumps; no flags change.
      if (--b == 0) return 8;
      relative_jump(displacement);
      return 13;
    }
    case 0x18:
      relative_jump(int8_t(fetch8()));
      return 12;
    case 0x20:
    case 0x28:
    case 0x30:
    case 0x38: {
      const int8_t displacement = int8_t(fetch8());
      // JR cc has only NZ, Z, NC and C, condition codes 0-3, and y runs 4-7 here.
      if (!condition(y - 4)) return 7;
      relative_jump(displacement);
      return 12;
    }
    case 0x27:
      daa();
      return 4;
    case 0x2F:
      a = uint8_t(~a);
      // CPL sets H and N, keeps S, Z, P/V and C, and takes bits 3 and 5 from the new A.
      set_flags(uint8_t((f & (kS | kZ | kPV | kC)) | kH | kN | (a & kXY)));
      return 4;
    case 0x37:
      // After an instruction that changed F, Q equals F and the XOR leaves only A's bits 3 and 5;
      // after one that left F alone Q is 0, and F's own bits are ORed with A's.
      set_flags(uint8_t((f & (kS | kZ | kPV)) | kC | (((previous_q_ ^ f) | a) & kXY)));
      return 4;
    case 0x3F:
      // CCF moves the old carry into H and inverts C.
      set_flags(uint8_t((f & (kS | kZ | kPV)) | ((f & kC) ? kH : kC) | (((previous_q_ ^ f) | a) & kXY)));
      return 4;
    case 0x76:
      // HALT only sets the flag, leaving PC after the opcode.
      halted = 1;
      return 4;

    case 0xC0:
    case 0xC8:
    case 0xD0:
    case 0xD8:
    case 0xE0:
    case 0xE8:
    case 0xF0:
    case 0xF8:
      // A RET not taken costs 5 cycles, a taken one 11.
      if (!condition(y)) return 5;
      pc = wz = pop16();
      return 11;
    case 0xC9:
      pc = wz = pop16();
      return 10;
    case 0xC1:
    case 0xD1:
    case 0xE1:
      set_pair(p, pop16());
      return 10;
    case 0xF1:
      set_af(pop16());
      return 10;
    case 0xC5:
    case 0xD5:
    case 0xE5:
      push16(pair(p));
      return 11;
    case 0xF5:
      push16(af());
      return 11;
    case 0xC2:
    case 0xCA:
    case 0xD2:
    case 0xDA:
    case 0xE2:
    case 0xEA:
    case 0xF2:
    case 0xFA:
      // WZ gets the target whether or not the jump is taken, and the cost is 10 either way.
      wz = fetch16();
      if (condition(y)) pc = wz;
      return 10;
    case 0xC3:
      pc = wz = fetch16();
      return 10;
    case 0xC4:
    case 0xCC:
    case 0xD4:
    case 0xDC:
    case 0xE4:
    case 0xEC:
    case 0xF4:
    case 0xFC:
      wz = fetch16();
      if (!condition(y)) return 10;
      // PC already points past the operand, so the pushed address is the next instruction's.
      push16(pc);
      pc = wz;
      return 17;
    case 0xCD:
      wz = fetch16();
      push16(pc);
      pc = wz;
      return 17;
    case 0xC6:
    case 0xCE:
    case 0xD6:
    case 0xDE:
    case 0xE6:
    case 0xEE:
    case 0xF6:
    case 0xFE:
      alu8(y, fetch8());
      return 7;
    case 0xC7:
    case 0xCF:
    case 0xD7:
    case 0xDF:
    case 0xE7:
    case 0xEF:
    case 0xF7:
    case 0xFF:
      push16(pc);
      // The target is bits 3-5 of the opcode times 8: 0xEF jumps to 0x28.
      pc = wz = uint16_t(op & 0x38);
      return 11;
    case 0xCB:
      // With a prefix the displacement precedes the CB opcode byte, so operand_address runs before
      // execute_indexed_cb reads it.
      if constexpr (I == kHL) {
        return execute_cb();
      } else {
        return execute_indexed_cb(operand_address());
      }
    case 0xED:
      // execute_ed works on HL itself, so the prefix has no effect on it.
      return execute_ed();
    case 0xD3: {
      const uint8_t n = fetch8();
      // A also forms the high byte of the port address.
      port_out(uint16_t(a << 8 | n), a);
      wz = uint16_t(a << 8 | ((n + 1) & 0xFF));
      return 11;
    }
    case 0xDB: {
      const uint16_t port = uint16_t(a << 8 | fetch8());
      a = port_in(port);
      wz = uint16_t(port + 1);
      return 11;
    }
    case 0xD9: {
      const uint16_t old_bc = bc(), old_de = de(), old_hl = hl();
      // EXX swaps BC, DE and HL with their shadows; AF stays.
      c = c_, b = b_, e = e_, d = d_, l = l_, h = h_;
      c_ = uint8_t(old_bc), b_ = uint8_t(old_bc >> 8), e_ = uint8_t(old_de), d_ = uint8_t(old_de >> 8);
      l_ = uint8_t(old_hl), h_ = uint8_t(old_hl >> 8);
      return 4;
    }
    case 0xE3: {
      // The old stack word is read before the register is written back, and WZ takes that word.
      const uint16_t value = read16(sp);
      write16(sp, get_hx());
      set_hx(value);
      wz = value;
      return 19;
    }
    case 0xE9:
      // PC takes the register's value, not memory at it, and WZ stays.
      pc = get_hx();
      return 4;
    case 0xEB: {
      // EX DE,HL uses H and L directly, so a prefix does not reach IX or IY.
      const uint8_t old_d = d, old_e = e;
      d = h, e = l;
      h = old_d, l = old_e;
      return 4;
    }
    case 0xF3:
      iff1 = iff2 = 0;
      return 4;
    case 0xFB:
      iff1 = iff2 = 1;
      // ei_shield keeps a maskable interrupt from being taken while it is set.
      ei_shield = 1;
      return 4;
    case 0xF9:
      sp = get_hx();
      return 6;
    default:
      break;
  }

  // 0x76 is handled above, so y and z are never both 6 here.
  if (op < 0x80) {  // 0x40-0x7F without HALT: LD r, r'
    if (z == 6) {
      // With a memory operand H and L stay H and L.
      set_reg8(y, read8(operand_address()));
      return 7 + kIndexCost;
    }
    // The stored register comes from reg8, so codes 4 and 5 are H and L even with a prefix.
    if (y == 6) {
      write8(operand_address(), reg8(z));
      return 7 + kIndexCost;
    }
    set_r(y, get_r(z));
    return 4;
  }
  // 0x80-0xBF: ALU A, r
  if (z == 6) {
    // ALU with a memory operand: (HL), or (IX+d) at the extra 8 cycles.
    alu8(y, read8(operand_address()));
    return 7 + kIndexCost;
  }
  alu8(y, get_r(z));
  return 4;
}

// Explicit instantiations let other sources call execute_main with each index without seeing the
// body.
template int Z80::execute_main<Z80::kHL>(uint8_t);
template int Z80::execute_main<Z80::kIX>(uint8_t);
template int Z80::execute_main<Z80::kIY>(uint8_t);

// ED group: 16-bit arithmetic with carry, port I/O through C, interrupt
// control, RLD/RRD and the block instructions. A DD/FD prefix before ED has no
// effect on it.
#include "console/z80/z80.h"
#include "console/z80/z80_alu.h"

namespace {

// Cycles of an iteration that ends the instruction; one that steps back to repeat takes five more.
constexpr int kBlockCycles = 16;
constexpr int kRepeatCycles = 21;

}  // namespace

int Z80::execute_ed() {
  using namespace z80_flags;
  const uint8_t op = fetch_opcode();
  const int y = (op >> 3) & 7;
  // Pair code from bits 4-5 of the opcode: BC, DE, HL, SP; code 2 is HL here even after a DD/FD
  // prefix.
  auto pair = [this](int code) -> uint16_t {
    switch (code & 3) {
      case 0:
        return bc();
      case 1:
        return de();
      case 2:
        return hl();
      default:
        return sp;
    }
  };
  auto set_pair = [this](int code, uint16_t v) {
    switch (code & 3) {
      case 0:
        set_bc(v);
        break;
      case 1:
        set_de(v);
        break;
      case 2:
        set_hl(v);
        break;
      default:
        sp = v;
        break;
    }
  };
  // A repeating block instruction steps back onto itself; bits 3 and 5 then
  // show PC's high byte instead of the transfer's.
  auto repeat_block = [this]() {
    // Moving PC back by 2 points it at the ED byte, so the next step runs the same instruction
    // again; WZ becomes that address plus one.
    pc = uint16_t(pc - 2);
    wz = uint16_t(pc + 1);
    return uint8_t((pc >> 8) & kXY);
  };

  // 0x40-0x7F decode by the low three bits first; opcodes ending in 7 or F fall through to the
  // second switch.
  if (op >= 0x40 && op < 0x80) {
    switch (op & 7) {
      case 0: {  // IN r,(C); code 6 only sets the flags
        const uint8_t v = port_in(bc());
        wz = uint16_t(bc() + 1);
        set_flags(uint8_t((f & kC) | sz53p(v)));
        if (y != 6) set_reg8(y, v);
        return 12;
      }
      case 1:  // OUT (C),r; code 6 sends 0
        port_out(bc(), y == 6 ? 0 : reg8(y));
        wz = uint16_t(bc() + 1);
        return 12;
      case 2:
        // Bit 3 picks ADC HL over SBC HL, and y >> 1 is the pair code.
        if (op & 8) {
          adc_hl(pair(y >> 1));
        } else {
          sbc_hl(pair(y >> 1));
        }
        return 15;
      case 3: {
        const uint16_t address = fetch16();
        // Bit 3 set loads the pair from memory; clear stores it.
        if (op & 8) {
          set_pair(y >> 1, read16(address));
        } else {
          write16(address, pair(y >> 1));
        }
        wz = uint16_t(address + 1);
        return 20;
      }
      case 4: {  // NEG
        // Clearing A and subtracting the old value gives 0 - A with SUB's flags: 0x80 stays 0x80
        // with overflow set, and any nonzero A sets C.
        const uint8_t v = a;
        a = 0;
        sub8(v, 0);
        return 8;
      }
      case 5:  // RETN, RETI
        // Both forms copy IFF2 back into IFF1 before popping the return address.
        iff1 = iff2;
        pc = wz = pop16();
        return 14;
      case 6: {
        // Indexed by bits 3-5 of the opcode, so the eight encodings give modes 0, 0, 1, 2 twice
        // over.
        static constexpr uint8_t kModes[8] = {0, 0, 1, 2, 0, 0, 1, 2};
        interrupt_mode = kModes[y];
        return 8;
      }
      default:
        break;
    }
    switch (op) {
      case 0x47:
        i = a;
        return 9;
      case 0x4F:
        r = a;
        return 9;
      case 0x57:
      case 0x5F:
        a = op == 0x57 ? i : r;
        set_flags(uint8_t((f & kC) | sz53(a) | (iff2 ? kPV : 0)));
        return 9;
      case 0x67: {  // RRD
        // Example: A = 0x12 and (HL) = 0x34 give (HL) = 0x23 and A = 0x14.
        const uint8_t v = read8(hl());
        write8(hl(), uint8_t(a << 4 | v >> 4));
        a = uint8_t((a & 0xF0) | (v & 0x0F));
        set_flags(uint8_t((f & kC) | sz53p(a)));
        wz = uint16_t(hl() + 1);
        return 18;
      }
      case 0x6F: {  // RLD
        // Example: A = 0x12 and (HL) = 0x34 give (HL) = 0x42 and A = 0x13.
        const uint8_t v = read8(hl());
        write8(hl(), uint8_t(v << 4 | (a & 0x0F)));
        a = uint8_t((a & 0xF0) | v >> 4);
        set_flags(uint8_t((f & kC) | sz53p(a)));
        wz = uint16_t(hl() + 1);
        return 18;
      }
      default:
        return 8;  // ED 77, ED 7F: no operation
    }
  }

  // Block instructions are 0xA0-0xA3, 0xA8-0xAB, 0xB0-0xB3 and 0xB8-0xBB; any other opcode
  // reaching here takes 8 cycles and changes nothing.
  if (op < 0xA0 || op > 0xBB || (op & 7) > 3) return 8;  // no operation

  // Bit 3 selects the decrementing form and bit 4 the repeating one; adding 0xFFFF wraps to a step
  // of -1.
  const bool decrement = op & 8;
  const bool repeat = op & 0x10;
  const uint16_t step = decrement ? 0xFFFF : 1;
  switch (op & 3) {
    case 0: {  // LDI LDD LDIR LDDR
      const uint8_t v = read8(hl());
      write8(de(), v);
      set_hl(uint16_t(hl() + step));
      set_de(uint16_t(de() + step));
      set_bc(uint16_t(bc() - 1));
      // Bits 3 and 5 come from the copied byte plus A: bit 3 of n as X and bit 1 of n shifted up
      // four as Y.
      const uint8_t n = uint8_t(v + a);
      const uint8_t flags = uint8_t((f & (kS | kZ | kC)) | (bc() ? kPV : 0));
      if (repeat && bc() != 0) {
        set_flags(uint8_t(flags | repeat_block()));
        return kRepeatCycles;
      }
      set_flags(uint8_t(flags | (n & kX) | ((n << 4) & kY)));
      return kBlockCycles;
    }
    case 1: {  // CPI CPD CPIR CPDR
      const uint8_t v = read8(hl());
      const uint8_t result = uint8_t(a - v);
      const uint8_t half = (a ^ v ^ result) & kH;
      set_hl(uint16_t(hl() + step));
      set_bc(uint16_t(bc() - 1));
      wz = uint16_t(wz + step);
      // For compares n is A minus the byte, less one when H was set, and feeds bits 3 and 5 the
      // same way as for the copies.
      const uint8_t n = uint8_t(result - (half ? 1 : 0));
      const uint8_t flags = uint8_t((f & kC) | kN | (sz53(result) & (kS | kZ)) | half | (bc() ? kPV : 0));
      // Repeating stops on a match (result 0) or when BC reaches 0.
      if (repeat && bc() != 0 && result != 0) {
        set_flags(uint8_t(flags | repeat_block()));
        return kRepeatCycles;
      }
      set_flags(uint8_t(flags | (n & kX) | ((n << 4) & kY)));
      return kBlockCycles;
    }
    default: {  // INI IND INIR INDR, OUTI OUTD OTIR OTDR
      uint8_t v;
      unsigned k;
      if ((op & 3) == 2) {
        v = port_in(bc());
        wz = uint16_t(bc() + step);
        --b;
        write8(hl(), v);
        set_hl(uint16_t(hl() + step));
        // k adds the byte to C stepped by the direction for input, or to the updated L for output;
        // above 0xFF it sets H and C, and P/V is the parity of (k & 7) ^ B.
        k = unsigned(v) + uint8_t(c + step);
      } else {
        v = read8(hl());
        --b;
        wz = uint16_t(bc() + step);
        port_out(bc(), v);
        set_hl(uint16_t(hl() + step));
        k = unsigned(v) + l;
      }
      uint8_t flags = uint8_t(sz53(b) | ((v & 0x80) ? kN : 0) | (k > 0xFF ? (kH | kC) : 0) |
                              parity(uint8_t((k & 7) ^ b)));
      if (repeat && b != 0) {
        // While repeating, the half carry and parity also see the B the
        // next iteration will decrement.
        flags = uint8_t((flags & ~(kXY | kH)) | repeat_block());
        uint8_t parity_source;
        // With a carry, H follows B stepped down (byte bit 7 set, so N set) or up by one, set when
        // that step crosses a nibble, e.g. B = 0x10 stepping down.
        if (k > 0xFF) {
          if (v & 0x80) {
            parity_source = uint8_t((b - 1) & 7);
            if ((b & 0x0F) == 0x00) flags |= kH;
          } else {
            parity_source = uint8_t((b + 1) & 7);
            if ((b & 0x0F) == 0x0F) flags |= kH;
          }
        } else {
          parity_source = uint8_t(b & 7);
        }
        flags ^= uint8_t(parity(parity_source) ^ kPV);
        set_flags(flags);
        return kRepeatCycles;
      }
      set_flags(flags);
      return kBlockCycles;
    }
  }
}

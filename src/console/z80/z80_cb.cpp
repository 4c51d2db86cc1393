// CB group (rotates, shifts, BIT, RES, SET) and its DD CB d / FD CB d form.
#include "console/z80/z80.h"
#include "console/z80/z80_alu.h"

namespace {

// op: the CB-group opcode; v: the operand. Returns the new value for the
// rotate/shift, RES and SET rows.
uint8_t set_or_reset(uint8_t op, uint8_t v) {
  const uint8_t mask = uint8_t(1u << ((op >> 3) & 7));
  return op >= 0xC0 ? uint8_t(v | mask) : uint8_t(v & ~mask);
}

}  // namespace

int Z80::execute_cb() {
  const uint8_t op = fetch_opcode();
  const int code = op & 7;
  const int bit = (op >> 3) & 7;
  if (code == 6) {
    const uint16_t address = hl();
    const uint8_t v = read8(address);
    if (op >= 0x40 && op < 0x80) {
      bit_test(bit, v, uint8_t(wz >> 8));
      return 12;
    }
    write8(address, op < 0x40 ? rotate_shift(bit, v) : set_or_reset(op, v));
    return 15;
  }
  const uint8_t v = reg8(code);
  if (op < 0x40) {
    set_reg8(code, rotate_shift(bit, v));
  } else if (op < 0x80) {
    bit_test(bit, v, v);
  } else {
    set_reg8(code, set_or_reset(op, v));
  }
  return 8;
}

// The displacement was fetched and WZ holds `address`; the opcode byte that
// follows is read as data, so R does not advance for it.
int Z80::execute_indexed_cb(uint16_t address) {
  const uint8_t op = fetch8();
  const int bit = (op >> 3) & 7;
  const uint8_t v = read8(address);
  if (op >= 0x40 && op < 0x80) {
    bit_test(bit, v, uint8_t(address >> 8));
    return 16;
  }
  const uint8_t result = op < 0x40 ? rotate_shift(bit, v) : set_or_reset(op, v);
  write8(address, result);
  // Undocumented: the result is also copied into the register the low bits name.
  if ((op & 7) != 6) set_reg8(op & 7, result);
  return 19;
}

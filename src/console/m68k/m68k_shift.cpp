// Shifts and rotates: ASL/ASR, LSL/LSR, ROXL/ROXR, ROL/ROR on registers (by an
// immediate 1-8 or a register count modulo 64) and on memory words (by one).
#include "console/m68k/m68k_internal.h"

namespace m68k {

namespace {

enum ShiftType { kArithmetic = 0, kLogical = 1, kRotateExtend = 2, kRotate = 3 };

// Shifts `value` (already masked to `size`) by `count` and sets the flags.
[[gnu::always_inline]] inline uint32_t shift(M68k& c, int type, bool left, uint32_t value, uint32_t count,
                                             int size) {
  const uint32_t bits = kSizeBits[size], mask = kSizeMask[size];
  uint32_t result = value;
  c.flag_v = 0;
  switch (type) {
    case kArithmetic:
    case kLogical:
      if (count == 0) {
        c.flag_c = 0;
        break;
      }
      if (left) {
        result = count < bits ? (value << count) & mask : 0;
        c.flag_c = count <= bits ? (value >> (bits - count)) & 1 : 0;
        if (type == kArithmetic) {
          // V: the sign bit changed at some point, i.e. the top count + 1
          // bits of the operand were not all equal.
          if (count < bits) {
            uint32_t top = uint32_t(((uint64_t(1) << (count + 1)) - 1) << (bits - 1 - count)) & mask;
            c.flag_v = (value & top) != 0 && (value & top) != top;
          } else {
            c.flag_v = value != 0;
          }
        }
      } else if (type == kArithmetic) {
        uint32_t sign = sign_bit(value, size);
        if (count < bits) {
          result = uint32_t(int64_t(int32_t(sign_extend(value, size))) >> count) & mask;
          c.flag_c = (value >> (count - 1)) & 1;
        } else {
          result = sign ? mask : 0;
          c.flag_c = sign;
        }
      } else {
        result = count < bits ? value >> count : 0;
        c.flag_c = count <= bits ? (value >> (count - 1)) & 1 : 0;
      }
      c.flag_x = c.flag_c;
      break;
    case kRotateExtend:
      for (uint32_t i = count % (bits + 1); i > 0; --i) {
        uint32_t out;
        if (left) {
          out = sign_bit(result, size);
          result = ((result << 1) | c.flag_x) & mask;
        } else {
          out = result & 1;
          result = (result >> 1) | c.flag_x << (bits - 1);
        }
        c.flag_x = out;
      }
      c.flag_c = c.flag_x;
      break;
    default: {
      if (count == 0) {
        c.flag_c = 0;
        break;
      }
      uint32_t n = count & (bits - 1);
      if (n) {
        result = left ? (value << n | value >> (bits - n)) & mask : (value >> n | value << (bits - n)) & mask;
      }
      c.flag_c = left ? result & 1 : sign_bit(result, size);
      break;
    }
  }
  set_nz(c, result, size);
  return result;
}

}  // namespace

// Register shifts: 6 + 2n (byte, word), 8 + 2n (long).
template <int size>
void op_shift_register(M68k& c, uint32_t op) {
  int reg = op & 7;
  uint32_t field = (op >> 9) & 7;
  uint32_t count = (op & 0x20) ? c.d[field] & 63 : (field ? field : 8);
  uint32_t result = shift(c, (op >> 3) & 3, op & 0x100, c.d[reg] & kSizeMask[size], count, size);
  set_data_register(c, reg, size, result);
  c.slice_cycles += (size == 2 ? 8 : 6) + 2 * int(count);
}

// Memory shifts, one bit of a word: 8 + ea.
template <int kind>
void op_shift_memory(M68k& c, uint32_t op) {
  Operand dest = decode_operand(c, kind, op & 7, 1);
  uint32_t result = shift(c, (op >> 9) & 3, op & 0x100, read_operand(c, dest, 1), 1, 1);
  write_operand(c, dest, 1, result);
  c.slice_cycles += 8 + ea_time(kind, 1);
}

M68K_SIZED_HANDLER(op_shift_register)
M68K_KIND_TABLE(op_shift_memory)

}  // namespace m68k

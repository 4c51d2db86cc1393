// Data movement: MOVE, MOVEA, MOVEQ, MOVEM, MOVEP, moves to and from the
// status register and USP, LEA, PEA, EXG, SWAP, LINK, UNLK.
#include <bit>

#include "console/m68k/m68k_internal.h"

namespace m68k {

namespace {

uint32_t& register_by_index(M68k& c, int index) { return index < 8 ? c.d[index] : c.a[index - 8]; }

}  // namespace

// MOVE: 4 + source ea + destination ea, where -(An) costs what (An) costs.
template <int size, int src_kind, int dest_kind>
void op_move(M68k& c, uint32_t op) {
  uint32_t value = read_ea(c, src_kind, op & 7, size);
  int dest_reg = (op >> 9) & 7;
  write_operand(c, decode_operand(c, dest_kind, dest_reg, size), size, value);
  set_logic_flags(c, value, size);
  c.slice_cycles += 4 + ea_time(src_kind, size) + ea_time(dest_kind == kPreDec ? kIndirect : dest_kind, size);
}

// MOVEA: the source sign-extended into An, no flags; 4 + ea.
template <int size, int kind>
void op_movea(M68k& c, uint32_t op) {
  c.a[(op >> 9) & 7] = sign_extend(read_ea(c, kind, op & 7, size), size);
  c.slice_cycles += 4 + ea_time(kind, size);
}

// MOVEQ: 4.
void op_moveq(M68k& c, uint32_t op) {
  uint32_t value = sign_extend(op & 0xFF, 0);
  c.d[(op >> 9) & 7] = value;
  set_logic_flags(c, value, 2);
  c.slice_cycles += 4;
}

// MOVEM registers to memory: 4 + ea + 4 per word register (8 per long);
// -(An) stores A7 down to D0 and costs 4 + 4 (8) per register. An in the list
// of a -(An) store is stored with its value before the instruction.
template <int size, int kind>
void op_movem_to_memory(M68k& c, uint32_t op) {
  uint32_t mask = fetch16(c);
  int reg = op & 7;
  uint32_t bytes = kSizeBytes[size];
  int per_register = size == 2 ? 8 : 4;
  int count = 0;
  if (kind == kPreDec) {
    uint32_t address = c.a[reg];
    for (; mask; mask &= mask - 1, ++count) {
      address -= bytes;
      write_sized(c, address, size, register_by_index(c, 15 - std::countr_zero(mask)));
    }
    c.a[reg] = address;
    c.slice_cycles += 4 + count * per_register;
    return;
  }
  uint32_t address = ea_address(c, kind, reg, bytes);
  for (; mask; mask &= mask - 1, ++count) {
    write_sized(c, address, size, register_by_index(c, std::countr_zero(mask)));
    address += bytes;
  }
  c.slice_cycles += 4 + ea_time(kind, 1) + count * per_register;
}

// MOVEM memory to registers (words sign-extended): 12 + ea + 4 per word
// register (8 per long); (An)+ has no ea time and leaves An past the block.
template <int size, int kind>
void op_movem_to_registers(M68k& c, uint32_t op) {
  uint32_t mask = fetch16(c);
  int reg = op & 7;
  uint32_t bytes = kSizeBytes[size];
  int per_register = size == 2 ? 8 : 4;
  uint32_t address = kind == kPostInc ? c.a[reg] : ea_address(c, kind, reg, bytes);
  int count = 0;
  for (; mask; mask &= mask - 1, ++count) {
    register_by_index(c, std::countr_zero(mask)) = sign_extend(read_sized(c, address, size), size);
    address += bytes;
  }
  c.slice_cycles += count * per_register;
  if (kind == kPostInc) {
    c.a[reg] = address;
    c.slice_cycles += 12;
  } else {
    c.slice_cycles += 12 + ea_time(kind, 1);
  }
}

// MOVEP: bytes at every other address from d16(An). Word 16, long 24.
void op_movep(M68k& c, uint32_t op) {
  uint32_t base = c.a[op & 7];
  uint32_t address = base + uint32_t(int32_t(int16_t(fetch16(c))));
  uint32_t& dn = c.d[(op >> 9) & 7];
  int count = (op & 0x40) ? 4 : 2;
  if (op & 0x80) {
    for (int i = 0; i < count; ++i) write8(c, address + 2 * i, dn >> (8 * (count - 1 - i)));
  } else {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | read8(c, address + 2 * i);
    dn = count == 4 ? value : (dn & 0xFFFF0000) | value;
  }
  c.slice_cycles += count == 4 ? 24 : 16;
}

// MOVE from SR (not privileged on the 68000): Dn 6, memory 8 + ea.
template <int kind>
void op_move_from_sr(M68k& c, uint32_t op) {
  Operand dest = decode_operand(c, kind, op & 7, 1);
  write_operand(c, dest, 1, c.status_register());
  c.slice_cycles += kind == kDataReg ? 6 : 8 + ea_time(kind, 1);
}

// MOVE to CCR: 12 + ea.
template <int kind>
void op_move_to_ccr(M68k& c, uint32_t op) {
  uint32_t value = read_ea(c, kind, op & 7, 1);
  c.set_status_register(uint16_t((c.status_register() & 0xFF00) | (value & 0xFF)));
  c.slice_cycles += 12 + ea_time(kind, 1);
}

// MOVE to SR (supervisor only): 12 + ea.
template <int kind>
void op_move_to_sr(M68k& c, uint32_t op) {
  if (!supervisor(c)) return privilege_violation(c);
  c.set_status_register(uint16_t(read_ea(c, kind, op & 7, 1)));
  c.slice_cycles += 12 + ea_time(kind, 1);
}

// MOVE An,USP / MOVE USP,An (supervisor only): 4.
void op_move_usp(M68k& c, uint32_t op) {
  if (!supervisor(c)) return privilege_violation(c);
  if (op & 8)
    c.a[op & 7] = c.usp;
  else
    c.usp = c.a[op & 7];
  c.slice_cycles += 4;
}

// LEA: the address time alone.
template <int kind>
void op_lea(M68k& c, uint32_t op) {
  c.a[(op >> 9) & 7] = ea_address(c, kind, op & 7, 4);
  c.slice_cycles += ea_time(kind, 1);
}

// PEA: 8 + address time.
template <int kind>
void op_pea(M68k& c, uint32_t op) {
  push32(c, ea_address(c, kind, op & 7, 4));
  c.slice_cycles += 8 + ea_time(kind, 1);
}

// EXG Dx,Dy / Ax,Ay / Dx,Ay: 6.
void op_exg(M68k& c, uint32_t op) {
  int rx = (op >> 9) & 7, ry = op & 7;
  uint32_t& x = ((op >> 3) & 0x1F) == 0x09 ? c.a[rx] : c.d[rx];
  uint32_t& y = ((op >> 3) & 0x1F) == 0x08 ? c.d[ry] : c.a[ry];
  uint32_t t = x;
  x = y;
  y = t;
  c.slice_cycles += 6;
}

// SWAP: 4.
void op_swap(M68k& c, uint32_t op) {
  uint32_t& dn = c.d[op & 7];
  dn = dn << 16 | dn >> 16;
  set_logic_flags(c, dn, 2);
  c.slice_cycles += 4;
}

// LINK An,#d16: 16.
void op_link(M68k& c, uint32_t op) {
  int reg = op & 7;
  push32(c, c.a[reg]);
  c.a[reg] = c.a[7];
  c.a[7] += uint32_t(int32_t(int16_t(fetch16(c))));
  c.slice_cycles += 16;
}

// UNLK An: 12.
void op_unlk(M68k& c, uint32_t op) {
  int reg = op & 7;
  c.a[7] = c.a[reg];
  c.a[reg] = pop32(c);
  c.slice_cycles += 12;
}

const MoveTable op_move_table = [] {
  auto by_dest = []<int size, int src, int... dest>(std::integer_sequence<int, dest...>) {
    return std::array<M68kHandler, 9>{&op_move<size, src, dest>...};
  };
  auto by_src = [&]<int size, int... src>(std::integer_sequence<int, src...>) {
    return std::array<std::array<M68kHandler, 9>, 12>{
        by_dest.template operator()<size, src>(std::make_integer_sequence<int, 9>{})...};
  };
  constexpr auto sources = std::make_integer_sequence<int, 12>{};
  return MoveTable{by_src.template operator()<0>(sources), by_src.template operator()<1>(sources),
                   by_src.template operator()<2>(sources)};
}();
M68K_SIZED_KIND_TABLE(op_movea)
M68K_SIZED_KIND_TABLE(op_movem_to_memory)
M68K_SIZED_KIND_TABLE(op_movem_to_registers)
M68K_KIND_TABLE(op_move_from_sr)
M68K_KIND_TABLE(op_move_to_ccr)
M68K_KIND_TABLE(op_move_to_sr)
M68K_KIND_TABLE(op_lea)
M68K_KIND_TABLE(op_pea)

}  // namespace m68k

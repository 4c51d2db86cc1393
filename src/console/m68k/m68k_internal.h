#pragma once
// Shared by the 68000 instruction files: bus access through the page tables,
// effective-address decoding, condition codes and the handler list that the
// opcode table is built from. Not part of the core's public interface.

#include <array>
#include <utility>

#include "console/m68k/m68k.h"

// The bus and operand helpers sit on every instruction's path: they are
// always inlined so that each handler folds the cases it needs.
#define M68K_INLINE [[gnu::always_inline]] inline

namespace m68k {

// ---- Opcode table (m68k_decode.cpp) ----
extern M68kHandler dispatch_table[65536];
void build_dispatch_table();

// ---- Bus ----
// Byte and word accesses go through the page pointer when the page has one,
// else through the callbacks. Word addresses are forced even; a long is two
// words, high word first.

M68K_INLINE uint8_t read8(M68k& c, uint32_t address) {
  address &= 0xFFFFFF;
  if (const uint8_t* page = c.read_pages[address >> 16]) return page[address & 0xFFFF];
  return c.bus.read8(c.bus.user, address);
}

M68K_INLINE uint16_t read16(M68k& c, uint32_t address) {
  address &= 0xFFFFFE;
  if (const uint8_t* page = c.read_pages[address >> 16]) {
    const uint8_t* p = page + (address & 0xFFFF);
    return uint16_t(p[0] << 8 | p[1]);
  }
  return c.bus.read16(c.bus.user, address);
}

M68K_INLINE uint32_t read32(M68k& c, uint32_t address) {
  uint32_t high = read16(c, address);
  return high << 16 | read16(c, address + 2);
}

M68K_INLINE void write8(M68k& c, uint32_t address, uint32_t value) {
  address &= 0xFFFFFF;
  if (uint8_t* page = c.write_pages[address >> 16]) {
    page[address & 0xFFFF] = uint8_t(value);
    return;
  }
  c.bus.write8(c.bus.user, address, uint8_t(value));
}

M68K_INLINE void write16(M68k& c, uint32_t address, uint32_t value) {
  address &= 0xFFFFFE;
  if (uint8_t* page = c.write_pages[address >> 16]) {
    uint8_t* p = page + (address & 0xFFFF);
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
    return;
  }
  c.bus.write16(c.bus.user, address, uint16_t(value));
}

M68K_INLINE void write32(M68k& c, uint32_t address, uint32_t value) {
  write16(c, address, value >> 16);
  write16(c, address + 2, value);
}

M68K_INLINE uint32_t fetch16(M68k& c) {
  uint32_t value = read16(c, c.pc);
  c.pc += 2;
  return value;
}

M68K_INLINE uint32_t fetch32(M68k& c) {
  uint32_t high = fetch16(c);
  return high << 16 | fetch16(c);
}

inline void push16(M68k& c, uint32_t value) {
  c.a[7] -= 2;
  write16(c, c.a[7], value);
}

inline void push32(M68k& c, uint32_t value) {
  c.a[7] -= 4;
  write32(c, c.a[7], value);
}

inline uint32_t pop16(M68k& c) {
  uint32_t value = read16(c, c.a[7]);
  c.a[7] += 2;
  return value;
}

inline uint32_t pop32(M68k& c) {
  uint32_t value = read32(c, c.a[7]);
  c.a[7] += 4;
  return value;
}

// ---- Operand sizes: 0 byte, 1 word, 2 long (the usual size field) ----

inline constexpr uint32_t kSizeMask[3] = {0xFF, 0xFFFF, 0xFFFFFFFF};
inline constexpr int kSizeBits[3] = {8, 16, 32};
inline constexpr uint32_t kSizeBytes[3] = {1, 2, 4};

inline uint32_t sign_bit(uint32_t value, int size) { return (value >> (kSizeBits[size] - 1)) & 1; }

inline uint32_t sign_extend(uint32_t value, int size) {
  if (size == 0) return uint32_t(int32_t(int8_t(value)));
  if (size == 1) return uint32_t(int32_t(int16_t(value)));
  return value;
}

M68K_INLINE uint32_t read_sized(M68k& c, uint32_t address, int size) {
  if (size == 0) return read8(c, address);
  if (size == 1) return read16(c, address);
  return read32(c, address);
}

M68K_INLINE void write_sized(M68k& c, uint32_t address, int size, uint32_t value) {
  if (size == 0)
    write8(c, address, value);
  else if (size == 1)
    write16(c, address, value);
  else
    write32(c, address, value);
}

M68K_INLINE void set_data_register(M68k& c, int reg, int size, uint32_t value) {
  uint32_t mask = kSizeMask[size];
  c.d[reg] = (c.d[reg] & ~mask) | (value & mask);
}

// ---- Effective addresses ----
// A "kind" numbers the addressing modes: the mode field 0-6 (Dn, An, (An),
// (An)+, -(An), d16(An), d8(An,Xn)), then for mode 7 the register field added
// to 7: 7 abs.W, 8 abs.L, 9 d16(PC), 10 d8(PC,Xn), 11 #imm. -1 is invalid.
enum EaKind {
  kDataReg = 0,
  kAddrReg = 1,
  kIndirect = 2,
  kPostInc = 3,
  kPreDec = 4,
  kDisp = 5,
  kIndex = 6,
  kAbsShort = 7,
  kAbsLong = 8,
  kPcDisp = 9,
  kPcIndex = 10,
  kImmediate = 11,
};

constexpr int ea_kind(uint32_t mode, uint32_t reg) {
  return mode < 7 ? int(mode) : (reg <= 4 ? int(7 + reg) : -1);
}
inline int ea_kind(uint32_t opcode) { return ea_kind((opcode >> 3) & 7, opcode & 7); }

// Effective-address calculation times (byte/word, long).
inline constexpr uint8_t kEaTime[2][12] = {
    {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4},
    {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8},
};
inline int ea_time(int kind, int size) { return kEaTime[size == 2][kind]; }

// d8(base, Xn): the brief extension word.
M68K_INLINE uint32_t indexed(M68k& c, uint32_t base) {
  uint32_t ext = fetch16(c);
  uint32_t index = (ext & 0x8000) ? c.a[(ext >> 12) & 7] : c.d[(ext >> 12) & 7];
  if (!(ext & 0x800)) index = uint32_t(int32_t(int16_t(index)));
  return base + index + uint32_t(int32_t(int8_t(ext)));
}

// Address of a memory operand (kinds 2-10), reading extension words and
// applying the increment or decrement. `bytes` is the operand size; byte
// accesses through A7 move it by 2 to keep the stack even.
M68K_INLINE uint32_t ea_address(M68k& c, int kind, int reg, uint32_t bytes) {
  switch (kind) {
    case kIndirect:
      return c.a[reg];
    case kPostInc: {
      uint32_t address = c.a[reg];
      c.a[reg] += (bytes == 1 && reg == 7) ? 2 : bytes;
      return address;
    }
    case kPreDec:
      c.a[reg] -= (bytes == 1 && reg == 7) ? 2 : bytes;
      return c.a[reg];
    case kDisp: {
      uint32_t base = c.a[reg];
      return base + uint32_t(int32_t(int16_t(fetch16(c))));
    }
    case kIndex:
      return indexed(c, c.a[reg]);
    case kAbsShort:
      return uint32_t(int32_t(int16_t(fetch16(c))));
    case kAbsLong:
      return fetch32(c);
    case kPcDisp: {
      uint32_t base = c.pc;
      return base + uint32_t(int32_t(int16_t(fetch16(c))));
    }
    case kPcIndex:
      return indexed(c, c.pc);
    default:
      return 0;
  }
}

// A source or destination operand whose address, if any, is computed once so
// that read-modify-write instructions touch it twice without re-decoding.
struct Operand {
  int kind;
  int reg;
  uint32_t address;
};

M68K_INLINE Operand decode_operand(M68k& c, int kind, int reg, int size) {
  Operand op{kind, reg, 0};
  if (kind >= kIndirect && kind <= kPcIndex) op.address = ea_address(c, kind, reg, kSizeBytes[size]);
  return op;
}

M68K_INLINE uint32_t read_operand(M68k& c, const Operand& op, int size) {
  switch (op.kind) {
    case kDataReg:
      return c.d[op.reg] & kSizeMask[size];
    case kAddrReg:
      return c.a[op.reg] & kSizeMask[size];
    case kImmediate:
      return size == 2 ? fetch32(c) : fetch16(c) & kSizeMask[size];
    default:
      return read_sized(c, op.address, size);
  }
}

M68K_INLINE void write_operand(M68k& c, const Operand& op, int size, uint32_t value) {
  if (op.kind == kDataReg)
    set_data_register(c, op.reg, size, value);
  else
    write_sized(c, op.address, size, value);
}

// Decodes and reads a source operand in one step.
M68K_INLINE uint32_t read_ea(M68k& c, int kind, int reg, int size) {
  return read_operand(c, decode_operand(c, kind, reg, size), size);
}

// ---- Condition codes ----

inline void set_nz(M68k& c, uint32_t result, int size) {
  c.flag_n = sign_bit(result, size);
  c.flag_z = (result & kSizeMask[size]) == 0;
}

inline void set_logic_flags(M68k& c, uint32_t result, int size) {
  set_nz(c, result, size);
  c.flag_v = 0;
  c.flag_c = 0;
}

// dst + src + carry_in with all five flags (X too); returns the masked result.
inline uint32_t add_flags(M68k& c, uint32_t dst, uint32_t src, uint32_t carry_in, int size, bool extend) {
  uint32_t mask = kSizeMask[size];
  uint64_t wide = uint64_t(dst & mask) + (src & mask) + carry_in;
  uint32_t result = uint32_t(wide) & mask;
  c.flag_c = c.flag_x = uint32_t(wide >> kSizeBits[size]) & 1;
  c.flag_v = sign_bit((src ^ result) & (dst ^ result), size);
  c.flag_n = sign_bit(result, size);
  if (extend) {
    if (result) c.flag_z = 0;
  } else {
    c.flag_z = result == 0;
  }
  return result;
}

// dst - src - borrow_in. `set_x` is false for comparisons.
inline uint32_t sub_flags(M68k& c, uint32_t dst, uint32_t src, uint32_t borrow_in, int size, bool extend,
                          bool set_x = true) {
  uint32_t mask = kSizeMask[size];
  uint64_t wide = uint64_t(dst & mask) - (src & mask) - borrow_in;
  uint32_t result = uint32_t(wide) & mask;
  c.flag_c = uint32_t(wide >> kSizeBits[size]) & 1;
  if (set_x) c.flag_x = c.flag_c;
  c.flag_v = sign_bit((src ^ dst) & (result ^ dst), size);
  c.flag_n = sign_bit(result, size);
  if (extend) {
    if (result) c.flag_z = 0;
  } else {
    c.flag_z = result == 0;
  }
  return result;
}

// Bit cc of entry N << 3 | Z << 2 | V << 1 | C tells whether condition cc
// (T, F, HI, LS, CC, CS, NE, EQ, VC, VS, PL, MI, GE, LT, GT, LE) holds.
inline constexpr auto kConditionTable = [] {
  std::array<uint16_t, 16> table{};
  for (int flags = 0; flags < 16; ++flags) {
    bool n = flags & 8, z = flags & 4, v = flags & 2, c = flags & 1;
    const bool holds[16] = {true, false, !c && !z, c || z, !c,     c,      !z,           z,
                            !v,   v,     !n,       n,      n == v, n != v, !z && n == v, z || n != v};
    for (int code = 0; code < 16; ++code) table[flags] |= uint16_t(holds[code] << code);
  }
  return table;
}();

inline bool condition(const M68k& c, uint32_t code) {
  uint32_t flags = c.flag_n << 3 | c.flag_z << 2 | c.flag_v << 1 | c.flag_c;
  return (kConditionTable[flags] >> (code & 15)) & 1;
}

// The same test for a condition known when the handler is built.
template <int code>
M68K_INLINE bool condition_is(const M68k& c) {
  if constexpr (code == 0) return true;
  if constexpr (code == 1) return false;
  if constexpr (code == 2) return !c.flag_c && !c.flag_z;
  if constexpr (code == 3) return c.flag_c || c.flag_z;
  if constexpr (code == 4) return !c.flag_c;
  if constexpr (code == 5) return c.flag_c;
  if constexpr (code == 6) return !c.flag_z;
  if constexpr (code == 7) return c.flag_z;
  if constexpr (code == 8) return !c.flag_v;
  if constexpr (code == 9) return c.flag_v;
  if constexpr (code == 10) return !c.flag_n;
  if constexpr (code == 11) return c.flag_n;
  if constexpr (code == 12) return c.flag_n == c.flag_v;
  if constexpr (code == 13) return c.flag_n != c.flag_v;
  if constexpr (code == 14) return !c.flag_z && c.flag_n == c.flag_v;
  if constexpr (code == 15) return c.flag_z || c.flag_n != c.flag_v;
}

inline bool supervisor(const M68k& c) { return c.sr_system & 0x2000; }

// Exception vectors used by the handlers.
enum Vector {
  kVectorIllegal = 4,
  kVectorDivideByZero = 5,
  kVectorChk = 6,
  kVectorTrapv = 7,
  kVectorPrivilege = 8,
  kVectorLineA = 10,
  kVectorLineF = 11,
  kVectorTrap0 = 32,
};

inline void privilege_violation(M68k& c) { c.raise_exception(kVectorPrivilege, c.instruction_pc); }

// ---- Handlers, one per instruction family ----
// Families with an effective address have one instance per addressing kind
// (EA), and the sized ones one per operand size as well (SIZED_EA: 0 byte,
// 1 word, 2 long), so that each instance has its address decoding, operand
// access and timing folded in; the opcode table picks the instance. Registers
// and everything else are decoded from the opcode at run time.
using KindRow = std::array<M68kHandler, 12>;
using SizedKindTable = std::array<KindRow, 3>;

// The instances of a family for every kind: `make` is a lambda template
// <int kind> (or <int size, int kind>) returning one.
template <class Make>
constexpr KindRow kind_row(Make make) {
  return [&]<int... k>(std::integer_sequence<int, k...>) { return KindRow{make.template operator()<k>()...}; }
  (std::make_integer_sequence<int, 12>{});
}

template <class Make>
constexpr SizedKindTable sized_kind_table(Make make) {
  auto row = [&]<int size, int... k>(std::integer_sequence<int, k...>) {
    return KindRow{make.template operator()<size, k>()...};
  };
  constexpr auto kinds = std::make_integer_sequence<int, 12>{};
  return {row.template operator()<0>(kinds), row.template operator()<1>(kinds),
          row.template operator()<2>(kinds)};
}

#define M68K_HANDLER(name) void name(M68k& c, uint32_t op)
#define M68K_SIZED(name) \
  template <int size>    \
  void name(M68k& c, uint32_t op)
#define M68K_EA(name)              \
  template <int kind>              \
  void name(M68k& c, uint32_t op); \
  extern const KindRow name##_table
#define M68K_SIZED_EA(name)        \
  template <int size, int kind>    \
  void name(M68k& c, uint32_t op); \
  extern const SizedKindTable name##_table

// m68k_arith.cpp
M68K_SIZED_EA(op_add_sub_to_reg);    // ADD/SUB <ea>,Dn
M68K_SIZED_EA(op_add_sub_to_mem);    // ADD/SUB Dn,<ea>
M68K_SIZED_EA(op_adda_suba);         // ADDA/SUBA
M68K_SIZED(op_addx_subx);            // ADDX/SUBX
M68K_SIZED_EA(op_cmp);               // CMP <ea>,Dn
M68K_SIZED_EA(op_cmpa);              // CMPA
M68K_SIZED(op_cmpm);                 // CMPM
M68K_SIZED_EA(op_arith_immediate);   // ADDI/SUBI/CMPI
M68K_SIZED_EA(op_addq_subq);         // ADDQ/SUBQ
M68K_SIZED_EA(op_neg_negx_clr_not);  // NEGX/CLR/NEG/NOT
M68K_SIZED_EA(op_tst);
M68K_HANDLER(op_ext);
M68K_EA(op_mulu);
M68K_EA(op_muls);
M68K_EA(op_divu);
M68K_EA(op_divs);
M68K_EA(op_chk);

// m68k_logic.cpp
M68K_SIZED_EA(op_logic_to_reg);     // AND/OR <ea>,Dn
M68K_SIZED_EA(op_logic_to_mem);     // AND/OR/EOR Dn,<ea>
M68K_SIZED_EA(op_logic_immediate);  // ORI/ANDI/EORI
M68K_HANDLER(op_logic_ccr);         // ORI/ANDI/EORI to CCR
M68K_HANDLER(op_logic_sr);          // ORI/ANDI/EORI to SR
M68K_EA(op_bit_dynamic);            // BTST/BCHG/BCLR/BSET Dn,<ea>
M68K_EA(op_bit_static);             // BTST/BCHG/BCLR/BSET #,<ea>

// m68k_shift.cpp
M68K_SIZED(op_shift_register);
M68K_EA(op_shift_memory);

// m68k_bcd.cpp
M68K_HANDLER(op_abcd_sbcd);
M68K_EA(op_nbcd);

// m68k_move.cpp
// MOVE has one instance per size, source kind and destination kind (0-8).
template <int size, int src_kind, int dest_kind>
void op_move(M68k& c, uint32_t op);
using MoveTable = std::array<std::array<std::array<M68kHandler, 9>, 12>, 3>;
extern const MoveTable op_move_table;
M68K_SIZED_EA(op_movea);
M68K_HANDLER(op_moveq);
M68K_SIZED_EA(op_movem_to_memory);
M68K_SIZED_EA(op_movem_to_registers);
M68K_HANDLER(op_movep);
M68K_EA(op_move_from_sr);
M68K_EA(op_move_to_ccr);
M68K_EA(op_move_to_sr);
M68K_HANDLER(op_move_usp);
M68K_EA(op_lea);
M68K_EA(op_pea);
M68K_HANDLER(op_exg);
M68K_HANDLER(op_swap);
M68K_HANDLER(op_link);
M68K_HANDLER(op_unlk);

// m68k_control.cpp
// Bcc, BRA, BSR and DBcc have one instance per condition.
using ConditionRow = std::array<M68kHandler, 16>;
template <int code>
void op_bcc(M68k& c, uint32_t op);
extern const ConditionRow op_bcc_table;
template <int code>
void op_dbcc(M68k& c, uint32_t op);
extern const ConditionRow op_dbcc_table;
M68K_EA(op_scc);
M68K_EA(op_jmp);
M68K_EA(op_jsr);
M68K_HANDLER(op_rts);
M68K_HANDLER(op_rte);
M68K_HANDLER(op_rtr);
M68K_HANDLER(op_trap);
M68K_HANDLER(op_trapv);
M68K_HANDLER(op_stop);
M68K_HANDLER(op_reset);
M68K_HANDLER(op_nop);
M68K_EA(op_tas);
M68K_HANDLER(op_illegal);
M68K_HANDLER(op_line_a);
M68K_HANDLER(op_line_f);

#undef M68K_HANDLER
#undef M68K_SIZED
#undef M68K_EA
#undef M68K_SIZED_EA

// In the file that defines a family: its table of instances, and for the
// sized families without an address the explicit instances.
#define M68K_KIND_TABLE(name) const KindRow name##_table = kind_row([]<int k>() { return &name<k>; });
#define M68K_SIZED_KIND_TABLE(name) \
  const SizedKindTable name##_table = sized_kind_table([]<int s, int k>() { return &name<s, k>; });
#define M68K_CONDITION_TABLE(name)                                                         \
  const ConditionRow name##_table = []<int... code>(std::integer_sequence<int, code...>) { \
    return ConditionRow{&name<code>...};                                                   \
  }                                                                                        \
  (std::make_integer_sequence<int, 16>{});
#define M68K_SIZED_HANDLER(name)                \
  template void name<0>(M68k & c, uint32_t op); \
  template void name<1>(M68k & c, uint32_t op); \
  template void name<2>(M68k & c, uint32_t op);

}  // namespace m68k

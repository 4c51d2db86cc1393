// The opcode table: every 16-bit opcode word mapped to its family's handler,
// or to the illegal-instruction handler when the word does not encode a 68000
// instruction (including addressing modes an instruction does not allow).
#include "console/m68k/m68k_internal.h"

namespace m68k {

M68kHandler dispatch_table[65536];

namespace {

// Sets of allowed effective-address kinds, one bit per kind.
constexpr unsigned kAll = 0xFFF;
constexpr unsigned kData = kAll & ~(1u << kAddrReg);
constexpr unsigned kControl = 1u << kIndirect | 1u << kDisp | 1u << kIndex | 1u << kAbsShort |
                              1u << kAbsLong | 1u << kPcDisp | 1u << kPcIndex;
constexpr unsigned kAlterable = 0x1FF;  // kinds 0-8
constexpr unsigned kDataAlterable = kAlterable & ~(1u << kAddrReg);
constexpr unsigned kMemoryAlterable = kAlterable & ~(1u << kDataReg | 1u << kAddrReg);
constexpr unsigned kControlAlterable = kControl & kAlterable;

bool ea_allowed(uint32_t opcode, unsigned allowed) {
  int kind = ea_kind(opcode);
  return kind >= 0 && ((allowed >> kind) & 1);
}

// Source modes for byte operations exclude An.
unsigned sized(unsigned allowed, uint32_t size) { return size == 0 ? allowed & ~(1u << kAddrReg) : allowed; }

M68kHandler only_if(bool valid, M68kHandler handler) { return valid ? handler : op_illegal; }

// The instance of a family for the opcode's addressing kind and, for the
// sized families, a size of 0 (byte), 1 (word) or 2 (long). Opcodes whose
// mode and register name no kind, or whose size field is 3, get the illegal
// handler (only_if refuses them as well, but its arguments are evaluated
// first and the tables must not be read out of range).
M68kHandler by_kind(const KindRow& row, uint32_t op) {
  int kind = ea_kind(op);
  return kind < 0 ? op_illegal : row[kind];
}
M68kHandler by_kind(const SizedKindTable& table, uint32_t size, uint32_t op) {
  return size < table.size() ? by_kind(table[size], op) : op_illegal;
}
#define BY_SIZE(name, size) by_kind(name##_table, size, op)
#define WORD_OR_LONG(name, is_long) by_kind(name##_table, (is_long) ? 2 : 1, op)
#define BY_KIND(name) by_kind(name##_table, op)
// Sized families without an effective address.
#define BY_SIZE_ONLY(name, size) ((size) == 0 ? name<0> : (size) == 1 ? name<1> : name<2>)

M68kHandler decode_line0(uint32_t op) {
  // ORI, ANDI, EORI with the immediate-mode encoding address CCR and SR.
  if (op == 0x003C || op == 0x023C || op == 0x0A3C) return op_logic_ccr;
  if (op == 0x007C || op == 0x027C || op == 0x0A7C) return op_logic_sr;
  uint32_t mode = (op >> 3) & 7, size = (op >> 6) & 3, group = (op >> 9) & 7;
  if (op & 0x100) {
    if (mode == 1) return op_movep;
    return only_if(ea_allowed(op, size == 0 ? kData : kDataAlterable), BY_KIND(op_bit_dynamic));
  }
  if (group == 4) {
    unsigned allowed = size == 0 ? kData & ~(1u << kImmediate) : kDataAlterable;
    return only_if(ea_allowed(op, allowed), BY_KIND(op_bit_static));
  }
  if (group == 7 || size == 3) return op_illegal;
  switch (group) {
    case 0:  // ORI
    case 1:  // ANDI
    case 5:  // EORI
      return only_if(ea_allowed(op, kDataAlterable), BY_SIZE(op_logic_immediate, size));
    default:  // SUBI, ADDI, CMPI
      return only_if(ea_allowed(op, kDataAlterable), BY_SIZE(op_arith_immediate, size));
  }
}

M68kHandler decode_move(uint32_t op) {
  uint32_t line = op >> 12;
  uint32_t size = line == 1 ? 0 : line == 3 ? 1 : 2;
  if (!ea_allowed(op, sized(kAll, size))) return op_illegal;
  uint32_t dest_mode = (op >> 6) & 7;
  if (dest_mode == 1) return size == 0 ? op_illegal : WORD_OR_LONG(op_movea, size == 2);
  int dest = ea_kind(dest_mode, (op >> 9) & 7);
  if (dest < 0 || !((kDataAlterable >> dest) & 1)) return op_illegal;
  return op_move_table[size][ea_kind(op)][dest];
}

M68kHandler decode_line4(uint32_t op) {
  uint32_t mode = (op >> 3) & 7, size = (op >> 6) & 3;
  if (op & 0x100) {
    uint32_t opmode = (op >> 6) & 7;
    if (opmode == 7) return only_if(ea_allowed(op, kControl), BY_KIND(op_lea));
    if (opmode == 6) return only_if(ea_allowed(op, kData), BY_KIND(op_chk));
    return op_illegal;
  }
  switch ((op >> 8) & 0xF) {
    case 0x0:
      if (size == 3) return only_if(ea_allowed(op, kDataAlterable), BY_KIND(op_move_from_sr));
      return only_if(ea_allowed(op, kDataAlterable), BY_SIZE(op_neg_negx_clr_not, size));
    case 0x2:
      return only_if(size != 3 && ea_allowed(op, kDataAlterable), BY_SIZE(op_neg_negx_clr_not, size));
    case 0x4:
      if (size == 3) return only_if(ea_allowed(op, kData), BY_KIND(op_move_to_ccr));
      return only_if(ea_allowed(op, kDataAlterable), BY_SIZE(op_neg_negx_clr_not, size));
    case 0x6:
      if (size == 3) return only_if(ea_allowed(op, kData), BY_KIND(op_move_to_sr));
      return only_if(ea_allowed(op, kDataAlterable), BY_SIZE(op_neg_negx_clr_not, size));
    case 0x8:
      if (size == 0) return only_if(ea_allowed(op, kDataAlterable), BY_KIND(op_nbcd));
      if (size == 1) return mode == 0 ? op_swap : only_if(ea_allowed(op, kControl), BY_KIND(op_pea));
      if (mode == 0) return op_ext;
      return only_if(ea_allowed(op, kControlAlterable | 1u << kPreDec),
                     WORD_OR_LONG(op_movem_to_memory, size == 3));
    case 0xA:
      if (op == 0x4AFC) return op_illegal;
      if (size == 3) return only_if(ea_allowed(op, kDataAlterable), BY_KIND(op_tas));
      return only_if(ea_allowed(op, kDataAlterable), BY_SIZE(op_tst, size));
    case 0xC:
      if (size < 2) return op_illegal;
      return only_if(ea_allowed(op, kControl | 1u << kPostInc),
                     WORD_OR_LONG(op_movem_to_registers, size == 3));
    case 0xE: {
      if (size == 2) return only_if(ea_allowed(op, kControl), BY_KIND(op_jsr));
      if (size == 3) return only_if(ea_allowed(op, kControl), BY_KIND(op_jmp));
      if (size == 0) return op_illegal;
      // 0x4E40-0x4E7F by the mode field; mode 6 holds the one-word
      // instructions 0x4E70-0x4E77.
      constexpr M68kHandler kByMode[8] = {op_trap,     op_trap,     op_link, op_unlk,
                                          op_move_usp, op_move_usp, nullptr, op_illegal};
      constexpr M68kHandler kOneWord[8] = {op_reset,   op_nop, op_stop,  op_rte,
                                           op_illegal, op_rts, op_trapv, op_rtr};
      return mode == 6 ? kOneWord[op & 7] : kByMode[mode];
    }
    default:
      return op_illegal;
  }
}

M68kHandler decode_line5(uint32_t op) {
  uint32_t size = (op >> 6) & 3;
  if (size != 3) return only_if(ea_allowed(op, sized(kAlterable, size)), BY_SIZE(op_addq_subq, size));
  if (((op >> 3) & 7) == 1) return op_dbcc_table[(op >> 8) & 15];
  return only_if(ea_allowed(op, kDataAlterable), BY_KIND(op_scc));
}

// Lines 8 (OR, DIVU, DIVS, SBCD) and C (AND, MULU, MULS, ABCD, EXG).
M68kHandler decode_line8_c(uint32_t op) {
  bool line_c = (op >> 12) == 0xC;
  uint32_t opmode = (op >> 6) & 7, mode = (op >> 3) & 7;
  if (opmode == 3) return only_if(ea_allowed(op, kData), line_c ? BY_KIND(op_mulu) : BY_KIND(op_divu));
  if (opmode == 7) return only_if(ea_allowed(op, kData), line_c ? BY_KIND(op_muls) : BY_KIND(op_divs));
  if (opmode < 3) return only_if(ea_allowed(op, kData), BY_SIZE(op_logic_to_reg, opmode));
  if (mode <= 1) {
    if (opmode == 4) return op_abcd_sbcd;
    if (line_c && (opmode == 5 || (opmode == 6 && mode == 1))) return op_exg;
    return op_illegal;
  }
  return only_if(ea_allowed(op, kMemoryAlterable), BY_SIZE(op_logic_to_mem, opmode - 4));
}

// Lines 9 (SUB, SUBA, SUBX) and D (ADD, ADDA, ADDX).
M68kHandler decode_line9_d(uint32_t op) {
  uint32_t opmode = (op >> 6) & 7, mode = (op >> 3) & 7;
  if (opmode == 3 || opmode == 7)
    return only_if(ea_allowed(op, kAll), WORD_OR_LONG(op_adda_suba, opmode == 7));
  if (opmode < 3) return only_if(ea_allowed(op, sized(kAll, opmode)), BY_SIZE(op_add_sub_to_reg, opmode));
  if (mode <= 1) return BY_SIZE_ONLY(op_addx_subx, opmode - 4);
  return only_if(ea_allowed(op, kMemoryAlterable), BY_SIZE(op_add_sub_to_mem, opmode - 4));
}

M68kHandler decode_lineb(uint32_t op) {
  uint32_t opmode = (op >> 6) & 7, mode = (op >> 3) & 7;
  if (opmode == 3 || opmode == 7) return only_if(ea_allowed(op, kAll), WORD_OR_LONG(op_cmpa, opmode == 7));
  if (opmode < 3) return only_if(ea_allowed(op, sized(kAll, opmode)), BY_SIZE(op_cmp, opmode));
  if (mode == 1) return BY_SIZE_ONLY(op_cmpm, opmode - 4);
  return only_if(ea_allowed(op, kDataAlterable), BY_SIZE(op_logic_to_mem, opmode - 4));
}

M68kHandler decode_linee(uint32_t op) {
  uint32_t size = (op >> 6) & 3;
  if (size != 3) return BY_SIZE_ONLY(op_shift_register, size);
  if (op & 0x800) return op_illegal;
  return only_if(ea_allowed(op, kMemoryAlterable), BY_KIND(op_shift_memory));
}

M68kHandler decode(uint32_t op) {
  switch (op >> 12) {
    case 0x0:
      return decode_line0(op);
    case 0x1:
    case 0x2:
    case 0x3:
      return decode_move(op);
    case 0x4:
      return decode_line4(op);
    case 0x5:
      return decode_line5(op);
    case 0x6:
      return op_bcc_table[(op >> 8) & 15];
    case 0x7:
      return (op & 0x100) ? op_illegal : op_moveq;
    case 0x8:
    case 0xC:
      return decode_line8_c(op);
    case 0x9:
    case 0xD:
      return decode_line9_d(op);
    case 0xA:
      return op_line_a;
    case 0xB:
      return decode_lineb(op);
    case 0xE:
      return decode_linee(op);
    default:
      return op_line_f;
  }
}

}  // namespace

void build_dispatch_table() {
  for (uint32_t op = 0; op < 65536; ++op) dispatch_table[op] = decode(op);
}

}  // namespace m68k

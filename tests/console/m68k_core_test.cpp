// The 68000 core's main loop on a flat memory: interrupts, STOP, execution
// hooks, the trace callback, slice limits, and the bus rules that the
// single-step vectors cannot show.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "console/m68k/m68k.h"
#include "console/m68k/m68k_internal.h"

namespace {

constexpr uint32_t kProgram = 0x1000;
constexpr uint32_t kStackTop = 0x8000;
constexpr uint32_t kHandler = 0x2000;

// A 16 MiB flat memory behind the callbacks; page tables stay empty unless a
// test maps them.
class FlatMachine {
 public:
  FlatMachine() : memory(1 << 24) {
    cpu.bus = M68kBus{this, read8, read16, write8, write16, acknowledge};
    put_long(0, kStackTop);
    put_long(4, kProgram);
    cpu.reset_cpu();
  }

  void put_word(uint32_t address, uint16_t value) {
    memory[address] = uint8_t(value >> 8);
    memory[address + 1] = uint8_t(value);
  }
  void put_long(uint32_t address, uint32_t value) {
    put_word(address, uint16_t(value >> 16));
    put_word(address + 2, uint16_t(value));
  }
  void put_code(uint32_t address, std::initializer_list<uint16_t> words) {
    for (uint16_t w : words) {
      put_word(address, w);
      address += 2;
    }
  }
  uint16_t word_at(uint32_t address) const { return uint16_t(memory[address] << 8 | memory[address + 1]); }
  uint32_t long_at(uint32_t address) const { return uint32_t(word_at(address)) << 16 | word_at(address + 2); }

  void map_pages() {
    for (int page = 0; page < 256; ++page) {
      cpu.read_pages[page] = &memory[size_t(page) << 16];
      cpu.write_pages[page] = &memory[size_t(page) << 16];
    }
  }

  M68k cpu;
  std::vector<uint8_t> memory;
  std::vector<int> acknowledged;
  int callback_reads = 0;

 private:
  static FlatMachine& self(void* user) { return *static_cast<FlatMachine*>(user); }
  static uint8_t read8(void* user, uint32_t address) {
    ++self(user).callback_reads;
    return self(user).memory[address & 0xFFFFFF];
  }
  static uint16_t read16(void* user, uint32_t address) {
    ++self(user).callback_reads;
    return self(user).word_at(address & 0xFFFFFF);
  }
  static void write8(void* user, uint32_t address, uint8_t value) {
    self(user).memory[address & 0xFFFFFF] = value;
  }
  static void write16(void* user, uint32_t address, uint16_t value) {
    self(user).put_word(address & 0xFFFFFF, value);
  }
  static int acknowledge(void* user, int level) {
    self(user).acknowledged.push_back(level);
    return -1;
  }
};

constexpr uint16_t kNop = 0x4E71;
constexpr uint16_t kBraSelf = 0x60FE;  // BRA.S to itself

TEST(M68kCore, ResetLoadsStackAndProgramCounter) {
  FlatMachine m;
  m.cpu.d[3] = 0x12345678;
  m.cpu.usp = 0x4444;
  m.cpu.ssp = 0x5555;
  m.cpu.interrupt_level = 5;
  m.cpu.stopped = 1;
  m.cpu.reset_cpu();
  EXPECT_EQ(m.cpu.status_register(), 0x2700);
  EXPECT_EQ(m.cpu.a[7], kStackTop);
  EXPECT_EQ(m.cpu.ssp, kStackTop);  // no stale value left in the saved machine state
  EXPECT_EQ(m.cpu.pc, kProgram);
  EXPECT_EQ(m.cpu.usp, 0u);
  EXPECT_EQ(m.cpu.interrupt_level, 0);
  EXPECT_EQ(m.cpu.stopped, 0);
  EXPECT_EQ(m.cpu.d[3], 0x12345678u);
}

TEST(M68kCore, RunWithNoCyclesRunsNothing) {
  for (int cycles : {0, -1, -1000}) {
    FlatMachine m;
    m.put_code(kProgram, {kNop});
    EXPECT_EQ(m.cpu.run(cycles), 0);
    EXPECT_EQ(m.cpu.pc, kProgram);
    EXPECT_EQ(m.cpu.total_cycles, 0u);
  }
}

TEST(M68kCore, RunOvershootsByTheLastInstructionAndCountsTotal) {
  FlatMachine m;
  m.put_code(kProgram, {kNop, kNop, kNop, kNop});
  EXPECT_EQ(m.cpu.run(5), 8);  // two NOPs: the second crosses the target
  EXPECT_EQ(m.cpu.pc, kProgram + 4);
  EXPECT_EQ(m.cpu.run(4), 4);
  EXPECT_EQ(m.cpu.total_cycles, 12u);
}

// Interrupt level against mask: taken only when the level is above the mask.
struct InterruptCase {
  int level;
  uint16_t sr;
  bool taken;
};

TEST(M68kCore, InterruptTakenOnlyAboveTheMask) {
  const InterruptCase cases[] = {
      {6, 0x2500, true},  {6, 0x2600, false}, {4, 0x2300, true},
      {4, 0x2400, false}, {7, 0x2700, false},  // level 7 is not special
      {6, 0x0000, true},                       // from user mode
      {6, 0x8000, true},                       // trace on: off in the handler
  };
  for (const InterruptCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " sr " << std::hex << c.sr);
    FlatMachine m;
    m.put_code(kProgram, {kNop, kNop});
    m.put_long(uint32_t(24 + c.level) * 4, kHandler);
    m.put_code(kHandler, {kBraSelf});
    m.cpu.usp = 0x6000;
    m.cpu.set_status_register(uint16_t(c.sr | 0x0005));  // Z and C set
    uint32_t ssp = c.sr & 0x2000 ? m.cpu.a[7] : m.cpu.ssp;
    m.cpu.interrupt_level = c.level;
    int cycles = m.cpu.run(1);
    if (!c.taken) {
      EXPECT_EQ(cycles, 4);
      EXPECT_EQ(m.cpu.pc, kProgram + 2);
      EXPECT_TRUE(m.acknowledged.empty());
      continue;
    }
    EXPECT_EQ(cycles, 44 + 10);  // the interrupt, then BRA.S at the handler
    EXPECT_EQ(m.cpu.pc, kHandler);
    EXPECT_EQ(m.cpu.sr_system, 0x2000 | c.level << 8);
    EXPECT_EQ(m.acknowledged, std::vector<int>{c.level});
    EXPECT_EQ(m.cpu.a[7], ssp - 6);
    EXPECT_EQ(m.word_at(ssp - 6), c.sr | 0x0005);
    EXPECT_EQ(m.long_at(ssp - 4), kProgram);
  }
}

TEST(M68kCore, InterruptWithoutAcknowledgeCallbackUsesTheAutovector) {
  FlatMachine m;
  m.cpu.bus.acknowledge = nullptr;
  m.put_code(kProgram, {kNop});
  m.put_long(30 * 4, kHandler);
  m.put_code(kHandler, {kBraSelf});
  m.cpu.set_status_register(0x2000);
  m.cpu.interrupt_level = 6;
  m.cpu.run(1);
  EXPECT_EQ(m.cpu.pc, kHandler);
}

TEST(M68kCore, StopWaitsForAnInterruptAboveTheMask) {
  FlatMachine m;
  m.put_code(kProgram, {0x4E72, 0x2000, kNop});  // STOP #$2000
  m.put_long(30 * 4, kHandler);
  m.put_code(kHandler, {kNop, kBraSelf});
  EXPECT_EQ(m.cpu.run(100), 100);  // STOP, then the rest of the slice waits
  EXPECT_EQ(m.cpu.stopped, 1);
  EXPECT_EQ(m.cpu.status_register(), 0x2000);
  EXPECT_EQ(m.cpu.pc, kProgram + 4);
  EXPECT_EQ(m.cpu.run(50), 50);  // still stopped: the whole slice
  EXPECT_EQ(m.cpu.pc, kProgram + 4);

  m.cpu.interrupt_level = 6;
  EXPECT_EQ(m.cpu.run(1), 44 + 4);  // taken at once, then the handler's NOP
  EXPECT_EQ(m.cpu.stopped, 0);
  EXPECT_EQ(m.cpu.pc, kHandler + 2);
  EXPECT_EQ(m.long_at(m.cpu.a[7] + 2), kProgram + 4);  // returns after the STOP
}

TEST(M68kCore, StopWithTheInterruptAlreadyPendingTakesItOnTheNextCheck) {
  FlatMachine m;
  m.put_code(kProgram, {0x4E72, 0x2000});
  m.put_long(30 * 4, kHandler);
  m.put_code(kHandler, {kNop, kBraSelf});
  m.cpu.interrupt_level = 6;  // masked by 7 until STOP lowers the mask
  EXPECT_EQ(m.cpu.run(100), 4 + 44 + 4 + 10 * 5);
  EXPECT_EQ(m.cpu.stopped, 0);
  EXPECT_EQ(m.cpu.pc, kHandler + 2);
  EXPECT_EQ(m.cpu.sr_system, 0x2600);
}

// A hook dispatcher recording its calls; it may redirect the PC or end the
// slice.
struct HookLog {
  M68k* cpu = nullptr;
  std::vector<uint32_t> calls;
  uint32_t redirect_to = 0;
  bool end_slice = false;
  static void call(void* user, uint32_t pc) {
    HookLog& log = *static_cast<HookLog*>(user);
    log.calls.push_back(pc);
    if (log.redirect_to) log.cpu->pc = log.redirect_to;
    if (log.end_slice) log.cpu->slice_target = 0;
  }
};

void install_hook(FlatMachine& m, HookLog& log, std::vector<uint8_t>& bitmap, bool& present,
                  uint32_t address) {
  bitmap.assign(1 << 20, 0);
  uint32_t word = (address >> 1) & 0x7FFFFF;
  bitmap[word >> 3] |= uint8_t(1 << (word & 7));
  present = true;
  log.cpu = &m.cpu;
  m.cpu.hook_bitmap = bitmap.data();
  m.cpu.hooks_present = &present;
  m.cpu.exec_hook = HookLog::call;
  m.cpu.exec_hook_user = &log;
}

TEST(M68kCore, HookThatMovesThePcSkipsTheInstruction) {
  FlatMachine m;
  HookLog log;
  std::vector<uint8_t> bitmap;
  bool present = false;
  m.put_code(kProgram, {0x7001, kNop});      // MOVEQ #1,D0 (hooked)
  m.put_code(kHandler, {0x7202, kBraSelf});  // MOVEQ #2,D1
  install_hook(m, log, bitmap, present, kProgram);
  log.redirect_to = kHandler;
  m.cpu.run(4);
  EXPECT_EQ(log.calls, std::vector<uint32_t>{kProgram});
  EXPECT_EQ(m.cpu.d[0], 0u);  // the hooked instruction never ran
  EXPECT_EQ(m.cpu.d[1], 2u);
  EXPECT_EQ(m.cpu.pc, kHandler + 2);
}

TEST(M68kCore, HookIsOnlyConsultedWhileHooksArePresent) {
  FlatMachine m;
  HookLog log;
  std::vector<uint8_t> bitmap;
  bool present = false;
  m.put_code(kProgram, {0x7001, kNop});
  install_hook(m, log, bitmap, present, kProgram);
  present = false;
  m.cpu.run(4);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(m.cpu.d[0], 1u);
}

TEST(M68kCore, HookThatEndsTheSliceRunsOncePerArrival) {
  FlatMachine m;
  HookLog log;
  std::vector<uint8_t> bitmap;
  bool present = false;
  // loop: MOVEQ #1,D0 (hooked); ADDQ.L #1,D1; BRA.S loop
  m.put_code(kProgram, {0x7001, 0x5281, 0x60FA});
  install_hook(m, log, bitmap, present, kProgram);
  log.end_slice = true;

  EXPECT_EQ(m.cpu.run(100), 0);  // the hook ended the slice before the MOVEQ
  EXPECT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(m.cpu.d[0], 0u);

  log.end_slice = false;
  EXPECT_EQ(m.cpu.run(4), 4);  // same arrival: MOVEQ runs, no second call
  EXPECT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(m.cpu.d[0], 1u);

  m.cpu.run(19);  // ADDQ (8), BRA (10), then a new arrival at the hook
  EXPECT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(m.cpu.d[1], 1u);
}

// An interrupt that arrives while the slice is over must not slip in between
// the hook and its instruction: the handler would return to the same address
// and the hook would run a second time before the instruction ran once.
TEST(M68kCore, HookedInstructionRunsBeforeAnInterruptArrivingAtTheSliceEnd) {
  FlatMachine m;
  HookLog log;
  std::vector<uint8_t> bitmap;
  bool present = false;
  m.put_code(kProgram, {0x7001, kNop, kNop});  // MOVEQ #1,D0 (hooked)
  m.put_long(30 * 4, kHandler);
  m.put_code(kHandler, {kNop, kBraSelf});
  m.cpu.set_status_register(0x2000);
  install_hook(m, log, bitmap, present, kProgram);
  log.end_slice = true;
  EXPECT_EQ(m.cpu.run(100), 0);
  log.end_slice = false;

  m.cpu.interrupt_level = 6;
  EXPECT_EQ(m.cpu.run(4), 4);  // the MOVEQ, then the slice is over
  EXPECT_EQ(m.cpu.d[0], 1u);
  EXPECT_EQ(m.cpu.pc, kProgram + 2);
  EXPECT_TRUE(m.acknowledged.empty());
  EXPECT_EQ(m.cpu.run(1), 44 + 4);  // now the interrupt, at the next instruction
  EXPECT_EQ(m.long_at(m.cpu.a[7] + 2), kProgram + 2);
  EXPECT_EQ(log.calls.size(), 1u);
}

TEST(M68kCore, HookFollowedByATraceThatEndsTheSliceIsNotRepeated) {
  FlatMachine m;
  HookLog log;
  std::vector<uint8_t> bitmap;
  bool present = false;
  m.put_code(kProgram, {0x7001, kNop});
  install_hook(m, log, bitmap, present, kProgram);
  static int trace_calls;
  trace_calls = 0;
  m.cpu.trace_user = &m.cpu;
  m.cpu.trace = [](void* user, uint32_t) {
    if (trace_calls++ == 0) static_cast<M68k*>(user)->slice_target = 0;
  };
  EXPECT_EQ(m.cpu.run(100), 0);
  EXPECT_EQ(log.calls.size(), 1u);
  m.cpu.run(4);
  EXPECT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(m.cpu.d[0], 1u);
}

TEST(M68kCore, TraceCallbackEndsTheSliceBeforeTheInstruction) {
  FlatMachine m;
  m.put_code(kProgram, {kNop, kNop, 0x7005, kNop});  // NOP; NOP; MOVEQ #5,D0
  static std::vector<uint32_t> seen;
  seen.clear();
  m.cpu.trace_user = &m.cpu;
  m.cpu.trace = [](void* user, uint32_t pc) {
    seen.push_back(pc);
    if (pc == kProgram + 4) static_cast<M68k*>(user)->slice_target = 0;
  };
  EXPECT_EQ(m.cpu.run(1000), 8);
  EXPECT_EQ(m.cpu.pc, kProgram + 4);
  EXPECT_EQ(m.cpu.d[0], 0u);
  EXPECT_EQ(seen, (std::vector<uint32_t>{kProgram, kProgram + 2, kProgram + 4}));
}

TEST(M68kCore, MachineMayEndTheSliceAndAddStallCyclesFromABusCallback) {
  FlatMachine m;
  // MOVE.W D0,$A00000 (callback write); NOP
  m.put_code(kProgram, {0x33C0, 0x00A0, 0x0000, kNop});
  static M68k* cpu;
  cpu = &m.cpu;
  m.cpu.bus.write16 = [](void*, uint32_t, uint16_t) {
    cpu->slice_cycles += 100;  // a DMA stall
    cpu->slice_target = 0;
  };
  EXPECT_EQ(m.cpu.run(1000), 16 + 100);
  EXPECT_EQ(m.cpu.pc, kProgram + 6);
}

// A word read at an odd address reads the word at the even address below,
// through the page tables and through the callbacks alike.
TEST(M68kCore, OddWordAddressReadsTheEvenWord) {
  for (bool paged : {false, true}) {
    SCOPED_TRACE(paged ? "page tables" : "callbacks");
    FlatMachine m;
    if (paged) m.map_pages();
    m.put_code(kProgram, {0x3010, 0x2211, 0x3480});  // MOVE.W (A0),D0; MOVE.L (A1),D1; MOVE.W D0,(A2)
    m.put_long(0x3000, 0x1234ABCD);
    m.cpu.a[0] = 0x3001;
    m.cpu.a[1] = 0x3001;
    m.cpu.a[2] = 0x4001;
    m.cpu.run(1);
    EXPECT_EQ(m.cpu.d[0] & 0xFFFF, 0x1234u);
    m.cpu.run(1);
    EXPECT_EQ(m.cpu.d[1], 0x1234ABCDu);
    m.cpu.run(1);
    EXPECT_EQ(m.word_at(0x4000), 0x1234);
  }
}

TEST(M68kCore, PageTablesServeFetchesWithoutCallbacks) {
  FlatMachine m;
  m.map_pages();
  m.put_code(kProgram, {0x7007, 0x2010});  // MOVEQ #7,D0; MOVE.L (A0),D0
  m.put_long(0x3000, 0xCAFEF00D);
  m.cpu.a[0] = 0x3000;
  m.callback_reads = 0;
  m.cpu.run(16);
  EXPECT_EQ(m.cpu.d[0], 0xCAFEF00Du);
  EXPECT_EQ(m.callback_reads, 0);
}

TEST(M68kCore, TasWritesRegistersButNeverMemory) {
  FlatMachine m;
  m.put_code(kProgram, {0x4AD0, 0x4AC0});  // TAS (A0); TAS D0
  m.cpu.a[0] = 0x3000;
  m.memory[0x3000] = 0x00;
  m.cpu.d[0] = 0xFFFFFF00;
  EXPECT_EQ(m.cpu.run(1), 18);
  EXPECT_EQ(m.memory[0x3000], 0x00);
  EXPECT_EQ(m.cpu.status_register() & 0x0F, 0x04);  // Z
  EXPECT_EQ(m.cpu.run(1), 4);
  EXPECT_EQ(m.cpu.d[0], 0xFFFFFF80u);
  EXPECT_EQ(m.cpu.status_register() & 0x0F, 0x04);
}

// Exceptions: vector, pushed PC and cost.
struct ExceptionCase {
  const char* name;
  std::vector<uint16_t> code;
  uint16_t sr;
  int vector;
  uint32_t pushed_pc;  // relative to the program start
  int cycles;
};

TEST(M68kCore, ExceptionsPushTheRightPcAndCostTheirCycles) {
  const ExceptionCase cases[] = {
      {"DIVU #0", {0x80FC, 0x0000}, 0x2700, 5, 4, 4 + 34},
      {"DIVS D1 (zero)", {0x81C1}, 0x2700, 5, 2, 34},
      {"ILLEGAL", {0x4AFC}, 0x2700, 4, 0, 34},
      {"line A", {0xA123}, 0x2700, 10, 0, 34},
      {"line F", {0xF123}, 0x2700, 11, 0, 34},
      {"TRAP #3", {0x4E43}, 0x2700, 35, 2, 38},
      {"TRAPV with V", {0x4E76}, 0x2702, 7, 2, 38},
      {"CHK D1,D0 (D0 < 0)", {0x4181}, 0x2700, 6, 2, 44},
      {"MOVE #0,SR in user mode", {0x46FC, 0x2700}, 0x0000, 8, 0, 34},
      {"RESET in user mode", {0x4E70}, 0x0000, 8, 0, 34},
      {"ORI #x,SR in user mode", {0x007C, 0x0700}, 0x0000, 8, 0, 34},
      {"ANDI #x,SR in user mode", {0x027C, 0x0000}, 0x0000, 8, 0, 34},
      {"EORI #x,SR in user mode", {0x0A7C, 0x2000}, 0x0000, 8, 0, 34},
      {"MOVE A0,USP in user mode", {0x4E60}, 0x0000, 8, 0, 34},
      {"MOVE USP,A0 in user mode", {0x4E68}, 0x0000, 8, 0, 34},
      {"STOP in user mode", {0x4E72, 0x2000}, 0x0000, 8, 0, 34},
      {"RTE in user mode", {0x4E73}, 0x0000, 8, 0, 34},
      {"trace bit cleared in the handler", {0x4AFC}, 0xA700, 4, 0, 34},
  };
  for (const ExceptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    FlatMachine m;
    for (size_t i = 0; i < c.code.size(); ++i) m.put_word(kProgram + 2 * uint32_t(i), c.code[i]);
    m.put_long(uint32_t(c.vector) * 4, kHandler);
    m.cpu.usp = 0x6000;
    m.cpu.set_status_register(c.sr);
    m.cpu.d[0] = 0xFFFF;  // -1 as a word
    m.cpu.d[1] = 0;
    EXPECT_EQ(m.cpu.run(1), c.cycles);
    EXPECT_EQ(m.cpu.pc, kHandler);
    EXPECT_EQ(m.cpu.a[7], kStackTop - 6);
    EXPECT_EQ(m.long_at(kStackTop - 4), kProgram + c.pushed_pc);
    EXPECT_EQ(m.word_at(kStackTop - 6) & 0xFF00, c.sr & 0xFF00);
    EXPECT_EQ(m.cpu.sr_system & 0xA000, 0x2000);
  }
}

TEST(M68kCore, DivisionTakesFixedTime) {
  struct Case {
    uint16_t opcode;
    uint32_t dividend;
    uint16_t divisor;
    int cycles;
    uint32_t result;
    uint16_t flags;  // N Z V C
  };
  const Case cases[] = {
      {0x80C1, 100, 7, 126, 2u << 16 | 14, 0x0},
      {0x80C1, 0xFFFFFFFF, 1, 10, 0xFFFFFFFF, 0xA},       // overflow: register kept
      {0x81C1, uint32_t(-100), 7, 146, 0xFFFEFFF2, 0x8},  // -14 remainder -2
      {0x81C1, 0x80000000, 0xFFFF, 16, 0x80000000, 0xA},  // 0x80000000 / -1 overflows
  };
  for (const Case& c : cases) {
    FlatMachine m;
    m.put_word(kProgram, c.opcode);  // DIVU/DIVS D1,D0
    m.cpu.d[0] = c.dividend;
    m.cpu.d[1] = c.divisor;
    EXPECT_EQ(m.cpu.run(1), c.cycles);
    EXPECT_EQ(m.cpu.d[0], c.result);
    EXPECT_EQ(m.cpu.status_register() & 0xF, c.flags);
  }
}

TEST(M68kCore, EveryOpcodeHasAHandler) {
  M68k cpu;  // builds the table
  for (uint32_t op = 0; op < 65536; ++op) ASSERT_NE(m68k::dispatch_table[op], nullptr) << std::hex << op;
}

// Words that are not 68000 instructions (some are on later processors) take
// the illegal-instruction exception with the instruction's own address pushed.
TEST(M68kCore, UndefinedOpcodesAreIllegal) {
  // ILLEGAL, RTD, MOVEC, MOVES, CALLM, EXTB.L, MULL, PEA (A0)+, line 7 with bit 8
  // set, BFTST, EORI.B to mode 7/5, MOVE.B A0,D0.
  for (uint16_t op :
       {0x4AFC, 0x4E74, 0x4E7A, 0x0E50, 0x06C0, 0x49C0, 0x4C00, 0x4858, 0x7100, 0xE8C0, 0x0A3D, 0x1008}) {
    SCOPED_TRACE(testing::Message() << std::hex << op);
    FlatMachine m;
    m.put_word(kProgram, op);
    m.put_long(4 * 4, kHandler);
    EXPECT_EQ(m.cpu.run(1), 34);
    EXPECT_EQ(m.cpu.pc, kHandler);
    EXPECT_EQ(m.long_at(kStackTop - 4), kProgram);
  }
}

// Instruction forms the single-step vectors never reach.
TEST(M68kCore, FormsOutsideTheVectors) {
  struct Case {
    const char* name;
    std::vector<uint16_t> code;
    uint32_t d0, a0;
    int cycles;
    uint32_t d0_after, a0_after, pc_after;  // PC relative to the program start
  };
  const Case cases[] = {
      {"ADDQ.W #1,A0 (whole register, no flags)", {0x5248}, 0, 0x0000FFFF, 8, 0, 0x00010000, 2},
      {"SUBQ.L #8,A0", {0x5188}, 0, 0x00000004, 8, 0, 0xFFFFFFFC, 2},
      {"DBRA D0 with D0 = 0 runs out", {0x51C8, 0xFFFE}, 0x12340000, 0, 14, 0x1234FFFF, 0, 4},
      {"DBRA D0 with D0 = 1 branches", {0x51C8, 0xFFFE}, 1, 0, 10, 0, 0, 0},
      {"DBT D0 does not count", {0x50C8, 0xFFFE}, 5, 0, 12, 5, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlatMachine m;
    for (size_t i = 0; i < c.code.size(); ++i) m.put_word(kProgram + 2 * uint32_t(i), c.code[i]);
    m.cpu.set_status_register(0x271F);
    m.cpu.d[0] = c.d0;
    m.cpu.a[0] = c.a0;
    EXPECT_EQ(m.cpu.run(1), c.cycles);
    EXPECT_EQ(m.cpu.d[0], c.d0_after);
    EXPECT_EQ(m.cpu.a[0], c.a0_after);
    EXPECT_EQ(m.cpu.pc, kProgram + c.pc_after);
    EXPECT_EQ(m.cpu.status_register(), 0x271F);
  }
}

TEST(M68kCore, StatusRegisterWritesSwapStacksAndKeepOnlyDefinedBits) {
  FlatMachine m;
  m.cpu.usp = 0x5000;
  m.cpu.set_status_register(0xFFFF & ~0x2000);  // to user mode
  EXPECT_EQ(m.cpu.status_register(), 0xA71F & ~0x2000);
  EXPECT_EQ(m.cpu.a[7], 0x5000u);
  EXPECT_EQ(m.cpu.ssp, kStackTop);
  m.cpu.set_status_register(0x2700);
  EXPECT_EQ(m.cpu.a[7], kStackTop);
  EXPECT_EQ(m.cpu.usp, 0x5000u);
}

}  // namespace

#pragma once
// Motorola 68000 interpreter. The core knows nothing of the console: it reads
// and writes through page pointers and a callbacks record whose user pointer
// is the machine.
//
// Files: m68k.cpp (main loop, status register, exceptions), m68k_decode.cpp
// (the opcode table), m68k_internal.h (bus, effective addresses, flags), and
// one file per group of instructions (m68k_arith, m68k_logic, m68k_shift,
// m68k_bcd, m68k_move, m68k_control).

#include <cstdint>

struct M68kBus {
  void* user = nullptr;
  uint8_t (*read8)(void* user, uint32_t address) = nullptr;
  uint16_t (*read16)(void* user, uint32_t address) = nullptr;  // address is even
  void (*write8)(void* user, uint32_t address, uint8_t value) = nullptr;
  void (*write16)(void* user, uint32_t address, uint16_t value) = nullptr;
  // Returns the vector number for the acknowledged level, or a negative number
  // for the autovector (24 + level).
  int (*acknowledge)(void* user, int level) = nullptr;
};

// Called with the program counter before an instruction runs. The execution
// hook is only consulted when the hook bitmap has the address's bit set.
using M68kPcCallback = void (*)(void* user, uint32_t pc);

class M68k;
// One handler per instruction family (the common families have one per
// operand size); it decodes modes and registers from the opcode itself.
using M68kHandler = void (*)(M68k& cpu, uint32_t opcode);

class M68k {
 public:
  // Builds the process-wide opcode table the first time a core is made.
  M68k();

  // Runs instructions until the slice counter reaches `cycles` (the last
  // instruction may overshoot). Returns the cycles executed; `cycles` <= 0
  // runs nothing.
  int run(int cycles);
  // Status register 0x2700, SSP and A7 from long 0, PC from long 4, USP 0,
  // not stopped, interrupt level 0. D0-D7 and A0-A6 keep their values.
  void reset_cpu();

  // Full 16-bit status register, assembled from the system byte and flags.
  uint16_t status_register() const;
  // Writes the whole status register, swapping stack pointers when the
  // supervisor bit changes.
  void set_status_register(uint16_t value);

  // --- bus ---
  M68kBus bus;
  // One pointer per 64 KiB page; null sends the access to the callbacks. A
  // page pointer addresses the page's first byte (byte = page[address & 0xFFFF]).
  const uint8_t* read_pages[256] = {};
  uint8_t* write_pages[256] = {};

  // --- registers ---
  uint32_t d[8] = {};
  uint32_t a[8] = {};  // a[7] is the active stack pointer
  uint32_t usp = 0;    // user stack pointer while in supervisor mode
  uint32_t ssp = 0;    // supervisor stack pointer while in user mode
  uint32_t pc = 0;
  uint32_t instruction_pc = 0;  // address of the instruction being executed

  uint16_t sr_system = 0x2700;  // trace, supervisor and mask bits (& 0xA700)
  uint32_t flag_x = 0, flag_n = 0, flag_z = 0, flag_v = 0, flag_c = 0;

  uint8_t stopped = 0;
  int32_t interrupt_level = 0;  // input from the machine, 0-7

  // --- hooks ---
  M68kPcCallback exec_hook = nullptr;
  void* exec_hook_user = nullptr;
  M68kPcCallback trace = nullptr;
  void* trace_user = nullptr;
  const uint8_t* hook_bitmap = nullptr;  // one bit per word of the 24-bit space
  const bool* hooks_present = nullptr;   // owned by the machine

  // --- cycle counting ---
  uint64_t total_cycles = 0;
  int32_t slice_cycles = 0;  // executed in the running slice
  int32_t slice_target = 0;  // the machine may zero it to end a slice early

  // Takes exception `vector`: pushes `pushed_pc` and the status register on
  // the supervisor stack, enters supervisor mode with trace off and jumps
  // through the vector. Costs 34 cycles.
  void raise_exception(int vector, uint32_t pushed_pc);

 private:
  void take_interrupt(int level);
  // Fetches and runs the instruction at the PC.
  void execute_next();
  // Calls the trace callback; true if it ended the slice.
  bool trace_ends_slice();
  bool hook_wanted(uint32_t address) const {
    uint32_t word = (address >> 1) & 0x7FFFFF;
    return (hook_bitmap[word >> 3] >> (word & 7)) & 1;
  }

  // An execution hook that left the PC alone when the slice ended right after
  // it has already run for this arrival: the next entry at that PC executes
  // the instruction straight away, without an interrupt check in between and
  // without calling the hook again. Forgotten as soon as any instruction
  // executes.
  uint32_t hook_done_pc_ = 0xFFFFFFFF;
};

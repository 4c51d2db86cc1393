// The 68000 main loop, status register, interrupts and exceptions.
#include "console/m68k/m68k.h"

#include "console/m68k/m68k_internal.h"

using namespace m68k;

M68k::M68k() {
  static const bool built = (build_dispatch_table(), true);
  (void)built;
}

uint16_t M68k::status_register() const {
  return uint16_t(sr_system | flag_x << 4 | flag_n << 3 | flag_z << 2 | flag_v << 1 | flag_c);
}

void M68k::set_status_register(uint16_t value) {
  uint16_t old_system = sr_system;
  sr_system = value & 0xA700;
  flag_x = (value >> 4) & 1;
  flag_n = (value >> 3) & 1;
  flag_z = (value >> 2) & 1;
  flag_v = (value >> 1) & 1;
  flag_c = value & 1;
  if ((old_system ^ sr_system) & 0x2000) {
    if (sr_system & 0x2000) {
      usp = a[7];
      a[7] = ssp;
    } else {
      ssp = a[7];
      a[7] = usp;
    }
  }
}

void M68k::reset_cpu() {
  set_status_register(0x2700);
  stopped = 0;
  interrupt_level = 0;
  hook_done_pc_ = 0xFFFFFFFF;
  a[7] = ssp = read32(*this, 0);
  pc = read32(*this, 4);
  usp = 0;
}

void M68k::raise_exception(int vector, uint32_t pushed_pc) {
  uint16_t saved = status_register();
  set_status_register(uint16_t((saved | 0x2000) & ~0x8000));
  push32(*this, pushed_pc);
  push16(*this, saved);
  pc = read32(*this, uint32_t(vector) * 4);
  slice_cycles += 34;
}

void M68k::take_interrupt(int level) {
  stopped = 0;
  uint16_t saved = status_register();
  set_status_register(uint16_t((saved & 0x58FF) | (level | 0x20) << 8));
  int vector = bus.acknowledge ? bus.acknowledge(bus.user, level) : -1;
  if (vector < 0) vector = 24 + level;
  push32(*this, pc);
  push16(*this, saved);
  pc = read32(*this, uint32_t(vector) * 4);
  slice_cycles += 44;
}

M68K_INLINE void M68k::execute_next() {
  hook_done_pc_ = 0xFFFFFFFF;
  instruction_pc = pc;
  uint32_t opcode = read16(*this, pc);
  pc += 2;
  dispatch_table[opcode](*this, opcode);
}

bool M68k::trace_ends_slice() {
  trace(trace_user, pc);
  return slice_cycles >= slice_target;
}

int M68k::run(int cycles) {
  if (cycles <= 0) return 0;
  slice_target = cycles;
  slice_cycles = 0;
  // The last slice ended right after a hook that left the PC alone: the
  // instruction it guards runs first, before any interrupt, exactly as if the
  // slice had not ended in between. Only the start of a slice can find it so.
  if (pc == hook_done_pc_ && !stopped && !(trace && trace_ends_slice())) execute_next();
  // The flag lives as long as the machine; a core without one has no hooks.
  static constexpr bool kNoHooks = false;
  const bool& hooks = hooks_present ? *hooks_present : kNoHooks;
  while (slice_cycles < slice_target) {
    if (interrupt_level > ((sr_system >> 8) & 7)) [[unlikely]]
      take_interrupt(interrupt_level);
    if (stopped) [[unlikely]] {
      if (slice_cycles < slice_target) slice_cycles = slice_target;
      break;
    }
    bool hook_ran = false;
    if (hooks && exec_hook && hook_wanted(pc) && pc != hook_done_pc_) [[unlikely]] {
      uint32_t before = pc;
      exec_hook(exec_hook_user, pc);
      if (pc != before) continue;  // redirected: the old instruction does not run
      if (slice_cycles >= slice_target) {
        hook_done_pc_ = pc;
        break;
      }
      hook_ran = true;
    }
    if (trace) [[unlikely]] {
      trace(trace_user, pc);
      if (slice_cycles >= slice_target) {
        if (hook_ran) hook_done_pc_ = pc;
        break;
      }
    }
    execute_next();
  }
  total_cycles += uint32_t(slice_cycles);
  return slice_cycles;
}

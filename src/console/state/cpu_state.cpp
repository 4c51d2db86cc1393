// The two processors' sections of the state blob.
#include <initializer_list>

#include "console/m68k/m68k.h"
#include "console/state/chip_state.h"
#include "console/z80/z80.h"

namespace {

// The status register as stored: the system byte's trace, supervisor and mask
// bits and the five condition codes; every other bit reads 0 on the processor.
constexpr uint16_t kStatusBits = 0xA71F;
// Wait cycles the machine adds during a single instruction (three per access
// through the bank window); between frames the machine has folded them in.
constexpr int32_t kMaxZ80ExtraCycles = 255;

}  // namespace

void write_m68k(StateWriter& w, const M68k& cpu) {
  for (uint32_t reg : cpu.d) w.u32(reg);
  for (uint32_t reg : cpu.a) w.u32(reg);
  w.u32(cpu.usp);
  w.u32(cpu.ssp);
  w.u32(cpu.pc);
  w.u16(cpu.status_register());
  w.flag(cpu.stopped);
  w.u8(uint8_t(cpu.interrupt_level));
  w.u64(cpu.total_cycles);
}

void read_m68k(StateReader& r, M68kFields& out) {
  for (uint32_t& reg : out.d) reg = r.u32();
  for (uint32_t& reg : out.a) reg = r.u32();
  out.usp = r.u32();
  out.ssp = r.u32();
  out.pc = r.u32();
  out.status = r.u16();
  r.require((out.status & ~kStatusBits) == 0);
  out.stopped = r.flag();
  out.interrupt_level = r.u8_max(7);
  out.total_cycles = r.u64();
}

void apply_m68k(const M68kFields& in, M68k& cpu) {
  // The core's memory of an execution hook that already ran at its current
  // PC belongs to the timeline being abandoned; reset_cpu is the core's one
  // way to forget it. Everything else it sets is overwritten below.
  cpu.reset_cpu();
  for (int i = 0; i < 8; ++i) {
    cpu.d[i] = in.d[i];
    cpu.a[i] = in.a[i];
  }
  cpu.usp = in.usp;
  cpu.ssp = in.ssp;
  cpu.pc = in.pc;
  // Split directly: going through set_status_register would swap the stack
  // pointers that were just restored as they were.
  cpu.sr_system = in.status & 0xA700;
  cpu.flag_x = (in.status >> 4) & 1;
  cpu.flag_n = (in.status >> 3) & 1;
  cpu.flag_z = (in.status >> 2) & 1;
  cpu.flag_v = (in.status >> 1) & 1;
  cpu.flag_c = in.status & 1;
  cpu.stopped = in.stopped;
  cpu.interrupt_level = in.interrupt_level;
  cpu.total_cycles = in.total_cycles;
  cpu.slice_cycles = 0;
  cpu.slice_target = 0;
}

void write_z80(StateWriter& w, const Z80& z) {
  for (uint8_t reg : {z.f, z.a, z.c, z.b, z.e, z.d, z.l, z.h}) w.u8(reg);
  for (uint8_t reg : {z.f_, z.a_, z.c_, z.b_, z.e_, z.d_, z.l_, z.h_}) w.u8(reg);
  for (uint16_t reg : {z.ix, z.iy, z.sp, z.pc, z.wz}) w.u16(reg);
  w.u8(z.i);
  w.u8(z.r);
  w.u8(z.interrupt_mode);
  w.flag(z.iff1);
  w.flag(z.iff2);
  w.flag(z.halted);
  w.flag(z.interrupt_line);
  w.flag(z.nmi_request);
  w.zeros(2);
  w.flag(z.ei_shield);
  w.zeros(3);
  w.s32(z.extra_cycles);
}

void read_z80(StateReader& r, Z80Fields& out) {
  for (uint8_t& reg : out.main) reg = r.u8();
  for (uint8_t& reg : out.alternate) reg = r.u8();
  for (uint16_t* reg : {&out.ix, &out.iy, &out.sp, &out.pc, &out.wz}) *reg = r.u16();
  out.i = r.u8();
  out.r = r.u8();
  out.interrupt_mode = r.u8_max(2);
  out.iff1 = r.flag();
  out.iff2 = r.flag();
  out.halted = r.flag();
  out.interrupt_line = r.flag();
  out.nmi_request = r.flag();
  r.zeros(2);
  out.ei_shield = r.flag();
  r.zeros(3);
  out.extra_cycles = r.s32_in(0, kMaxZ80ExtraCycles);
}

void apply_z80(const Z80Fields& in, Z80& z) {
  uint8_t* main[8] = {&z.f, &z.a, &z.c, &z.b, &z.e, &z.d, &z.l, &z.h};
  uint8_t* alternate[8] = {&z.f_, &z.a_, &z.c_, &z.b_, &z.e_, &z.d_, &z.l_, &z.h_};
  for (int k = 0; k < 8; ++k) {
    *main[k] = in.main[k];
    *alternate[k] = in.alternate[k];
  }
  z.ix = in.ix;
  z.iy = in.iy;
  z.sp = in.sp;
  z.pc = in.pc;
  z.wz = in.wz;
  z.i = in.i;
  z.r = in.r;
  z.interrupt_mode = in.interrupt_mode;
  z.iff1 = in.iff1;
  z.iff2 = in.iff2;
  z.halted = in.halted;
  z.interrupt_line = in.interrupt_line;
  z.nmi_request = in.nmi_request;
  z.ei_shield = in.ei_shield;
  z.extra_cycles = in.extra_cycles;
  // Which flags the last instruction produced is not in the blob. Starting
  // from "left F alone", as after a reset or an interrupt, keeps a load
  // deterministic; only bits 3 and 5 of an SCF or CCF executed as the very
  // first instruction after the load can differ from an unbroken run.
  z.q = 0;
  z.slice_cycles = 0;
  z.running = 0;
  z.stop_request = 0;
}

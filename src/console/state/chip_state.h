#pragma once
// One section of the state blob per part of the machine. Each section has a
// writer, a reader that checks every field into a scratch record without
// touching the machine, and an apply step that cannot fail. Loading runs all
// readers first and applies only when every section was accepted, so a
// damaged blob never leaves a half-loaded machine behind.

#include <cstdint>

#include "console/state/state_io.h"

class MegaDrive;
class M68k;
class Z80;
class Vdp;
class Ym2612;
class Psg;

// ---- Machine: Z80 control, I/O ports, clocks, frame count, module words ----
struct MachineFields {
  bool z80_bus_request = false;
  bool z80_reset = false;
  bool pal = false;
  uint16_t z80_bank = 0;
  uint8_t io_data[3] = {};
  uint8_t io_control[3] = {};
  // Six-button pads: TH edge counts and the lines left before they lapse.
  uint8_t pad_th_count[2] = {};
  uint8_t pad_th_lines_left[2] = {};
  int64_t cpu_position = 0;
  int64_t z80_position = 0;
  int64_t audio_position = 0;
  int32_t z80_int_drop_line = -1;
  uint64_t frame_count = 0;
  uint32_t module_vars[8] = {};

  int frame_lines() const;
  int64_t frame_cycles() const;
};
void write_machine_fields(StateWriter& w, const MegaDrive& md);
void read_machine_fields(StateReader& r, MachineFields& out);
void apply_machine_fields(const MachineFields& in, MegaDrive& md);

// ---- 68000 ----
struct M68kFields {
  uint32_t d[8] = {};
  uint32_t a[8] = {};
  uint32_t usp = 0;
  uint32_t ssp = 0;
  uint32_t pc = 0;
  uint16_t status = 0;
  bool stopped = false;
  uint8_t interrupt_level = 0;
  uint64_t total_cycles = 0;
};
void write_m68k(StateWriter& w, const M68k& cpu);
void read_m68k(StateReader& r, M68kFields& out);
void apply_m68k(const M68kFields& in, M68k& cpu);

// ---- Z80 ----
struct Z80Fields {
  uint8_t main[8] = {};       // F A C B E D L H
  uint8_t alternate[8] = {};  // F' A' C' B' E' D' L' H'
  uint16_t ix = 0, iy = 0, sp = 0, pc = 0, wz = 0;
  uint8_t i = 0, r = 0, interrupt_mode = 0;
  bool iff1 = false, iff2 = false, halted = false;
  bool interrupt_line = false, nmi_request = false, ei_shield = false;
  int32_t extra_cycles = 0;
};
void write_z80(StateWriter& w, const Z80& z80);
void read_z80(StateReader& r, Z80Fields& out);
void apply_z80(const Z80Fields& in, Z80& z80);

// ---- VDP ----
struct VdpFields {
  const uint8_t* vram = nullptr;  // 64 KiB inside the blob; any bytes are valid
  uint16_t cram[64] = {};
  uint16_t vsram[64] = {};
  uint8_t regs[24] = {};
  bool command_pending = false;
  uint8_t code = 0;
  bool fill_armed = false;
  bool sprite_overflow = false;
  bool sprite_collision = false;
  bool hv_latch_active = false;
  bool dot_overflow_prev_line = false;
  bool vint_pending = false;
  bool hint_pending = false;
  bool odd_frame = false;
  uint16_t address = 0;
  uint16_t hv_latched = 0;
  int32_t hint_counter = 0;
  int64_t dma_busy_until = 0;
};
void write_vdp(StateWriter& w, const Vdp& vdp);
// `frame_cycles` bounds the DMA busy time.
void read_vdp(StateReader& r, int64_t frame_cycles, VdpFields& out);
void apply_vdp(const VdpFields& in, Vdp& vdp);

// ---- Sound chips: their own records, checked here field by field ----
struct SoundFields {
  const uint8_t* ym_record = nullptr;  // inside the blob
  uint16_t ym_latch = 0;
  const uint8_t* psg_record = nullptr;  // inside the blob
};
void write_ym(StateWriter& w, const Ym2612& ym);
void write_psg(StateWriter& w, const Psg& psg);
void read_ym(StateReader& r, SoundFields& out);
void read_psg(StateReader& r, SoundFields& out);
void apply_sound(const SoundFields& in, Ym2612& ym, Psg& psg);

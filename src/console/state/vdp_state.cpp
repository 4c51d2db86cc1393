// The VDP's section of the state blob: memories, registers, port state,
// interrupt flags and DMA timing.
#include <algorithm>

#include "console/state/chip_state.h"
#include "console/vdp/vdp.h"

namespace {

constexpr uint16_t kCramBits = 0x1FF;   // 9-bit packed colours
constexpr uint16_t kVsramBits = 0x7FF;  // 11-bit scroll values
constexpr uint8_t kCodeBits = 0x3F;     // CD5-CD0
// The horizontal counter is reloaded from an 8-bit register before it could
// go below 0.
constexpr int32_t kMaxHintCounter = 255;
// The longest DMA (a 64 KiB copy during active display) lasts about 31
// frames; the same generous bound as the 68000's position.
constexpr int64_t kMaxBusyFrames = 1024;

}  // namespace

void write_vdp(StateWriter& w, const Vdp& vdp) {
  w.bytes(vdp.vram, sizeof vdp.vram);
  for (uint16_t entry : vdp.cram) w.u16(entry);
  for (uint16_t entry : vdp.vsram) w.u16(entry);
  w.bytes(vdp.regs, sizeof vdp.regs);
  w.zeros(8);
  w.flag(vdp.command_pending);
  w.u8(vdp.code);
  w.flag(vdp.fill_armed);
  w.flag(vdp.sprite_overflow);
  w.flag(vdp.sprite_collision);
  w.flag(vdp.hv_latch_active);
  w.flag(vdp.dot_overflow_prev_line);
  w.flag(vdp.vint_pending);
  w.flag(vdp.hint_pending);
  w.flag(vdp.odd_frame);
  w.u16(vdp.address);
  w.u16(vdp.hv_latched);
  w.zeros(2);
  w.s32(vdp.hint_counter);
  w.zeros(4);
  w.s64(vdp.dma_busy_until);
}

void read_vdp(StateReader& r, int64_t frame_cycles, VdpFields& out) {
  out.vram = r.take(sizeof Vdp::vram);
  for (uint16_t& entry : out.cram) entry = r.u16_max(kCramBits);
  for (uint16_t& entry : out.vsram) entry = r.u16_max(kVsramBits);
  for (uint8_t& reg : out.regs) reg = r.u8();
  r.zeros(8);
  out.command_pending = r.flag();
  out.code = r.u8_max(kCodeBits);
  out.fill_armed = r.flag();
  out.sprite_overflow = r.flag();
  out.sprite_collision = r.flag();
  out.hv_latch_active = r.flag();
  out.dot_overflow_prev_line = r.flag();
  out.vint_pending = r.flag();
  out.hint_pending = r.flag();
  out.odd_frame = r.flag();
  out.address = r.u16();
  out.hv_latched = r.u16();
  r.zeros(2);
  out.hint_counter = r.s32_in(0, kMaxHintCounter);
  r.zeros(4);
  out.dma_busy_until = r.s64_in(0, kMaxBusyFrames * frame_cycles);
}

void apply_vdp(const VdpFields& in, Vdp& vdp) {
  std::copy_n(in.vram, sizeof vdp.vram, vdp.vram);
  std::copy_n(in.cram, 64, vdp.cram);
  std::copy_n(in.vsram, 64, vdp.vsram);
  std::copy_n(in.regs, 24, vdp.regs);
  vdp.command_pending = in.command_pending;
  vdp.code = in.code;
  vdp.fill_armed = in.fill_armed;
  vdp.sprite_overflow = in.sprite_overflow;
  vdp.sprite_collision = in.sprite_collision;
  vdp.hv_latch_active = in.hv_latch_active;
  vdp.dot_overflow_prev_line = in.dot_overflow_prev_line;
  vdp.vint_pending = in.vint_pending;
  vdp.hint_pending = in.hint_pending;
  vdp.odd_frame = in.odd_frame;
  vdp.address = in.address;
  vdp.hv_latched = in.hv_latched;
  vdp.hint_counter = in.hint_counter;
  vdp.dma_busy_until = in.dma_busy_until;
}

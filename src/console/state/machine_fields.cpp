// The machine's own section of the state blob: Z80 control, I/O ports, the
// clocks, the frame count and the words kept for game modules.
#include <algorithm>

#include "console/megadrive.h"
#include "console/state/chip_state.h"

namespace {

// A 68000 position far ahead of the frame is legitimate: a DMA transfer
// stalls the processor for up to about 31 frames, and one instruction can
// start several of them. Anything beyond this bound is damage, and a bound
// at all keeps the frame arithmetic far from overflow.
constexpr int64_t kMaxFramesAhead = 1024;

}  // namespace

int MachineFields::frame_lines() const { return pal ? MegaDrive::kLinesPal : MegaDrive::kLinesNtsc; }
int64_t MachineFields::frame_cycles() const { return int64_t(frame_lines()) * MegaDrive::kLineCycles; }

void write_machine_fields(StateWriter& w, const MegaDrive& md) {
  w.flag(md.z80_bus_request);
  w.flag(md.z80_reset);
  w.flag(md.pal);
  // Six-button pad state sits in bytes that are zero for three-button pads,
  // so their states are the same as ever: the TH edge counts (port 1 in the
  // low nibble), and after the I/O registers the lines each count has left.
  w.u8(uint8_t((md.pad_th_count[0] & 3) | (md.pad_th_count[1] & 3) << 4));
  w.u32(md.z80_bank);
  w.bytes(md.io_data, 3);
  w.bytes(md.io_control, 3);
  for (int32_t lines : md.pad_th_timeout) w.u8(uint8_t(std::clamp<int32_t>(lines, 0, 255)));
  w.s64(md.cpu_position);
  w.s64(md.z80_position);
  w.s64(md.audio_position);
  w.s32(md.z80_int_drop_line);
  w.zeros(4);
  w.u64(md.frame_count);
  for (uint32_t word : md.module_vars) w.u32(word);
}

void read_machine_fields(StateReader& r, MachineFields& out) {
  out.z80_bus_request = r.flag();
  out.z80_reset = r.flag();
  out.pal = r.flag();
  const uint8_t counts = r.u8_max(0x33);
  if (counts & 0xCC) r.fail();
  out.pad_th_count[0] = counts & 3;
  out.pad_th_count[1] = (counts >> 4) & 3;
  out.z80_bank = uint16_t(r.u32_max(0x1FF));
  for (uint8_t& b : out.io_data) b = r.u8();
  for (uint8_t& b : out.io_control) b = r.u8();
  for (uint8_t& lines : out.pad_th_lines_left) lines = r.u8_max(MegaDrive::kSixButtonTimeoutLines);
  // Between frames every clock has just had the frame length taken off: the
  // processors stand at or a little past the new frame's start, the audio
  // within one sample of it.
  const int64_t frame = out.frame_cycles();
  out.cpu_position = r.s64_in(0, kMaxFramesAhead * frame);
  out.z80_position = r.s64_in(0, frame);
  out.audio_position = r.s64_in(-frame, frame);
  out.z80_int_drop_line = r.s32_in(-1, out.frame_lines() - 1);
  r.zeros(4);
  out.frame_count = r.u64();
  for (uint32_t& word : out.module_vars) word = r.u32();
}

void apply_machine_fields(const MachineFields& in, MegaDrive& md) {
  md.z80_bus_request = in.z80_bus_request;
  md.z80_reset = in.z80_reset;
  md.pal = in.pal;
  md.vdp.pal = in.pal;
  md.z80_bank = in.z80_bank;
  for (int i = 0; i < 3; ++i) {
    md.io_data[i] = in.io_data[i];
    md.io_control[i] = in.io_control[i];
  }
  for (int port = 0; port < 2; ++port) {
    md.pad_th_count[port] = in.pad_th_count[port];
    md.pad_th_timeout[port] = in.pad_th_lines_left[port];
  }
  md.cpu_position = in.cpu_position;
  md.z80_position = in.z80_position;
  md.audio_position = in.audio_position;
  md.z80_int_drop_line = in.z80_int_drop_line;
  md.frame_count = in.frame_count;
  for (int i = 0; i < 8; ++i) md.module_vars[i] = in.module_vars[i];

  // Not in the blob, but part of "between frames": the sub-cycle remainder
  // starts afresh (it is always 0 at the console's own clock), no Z80 slice
  // is running, and the frame loop stands on its last line with the VDP in
  // vertical blanking, as run_frame leaves them.
  md.cpu_remainder = 0;
  md.z80_slice_running = 0;
  md.current_line = in.frame_lines() - 1;
  md.line_start = int64_t(md.current_line) * MegaDrive::kLineCycles;
  md.vdp.current_line = md.current_line;
  md.vdp.current_time = md.line_start + 2560;
  md.vdp.vblank = 1;
}

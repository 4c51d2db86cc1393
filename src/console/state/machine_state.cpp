// save_state and load_state: the order of the sections, the header and the
// exact size. The sections themselves live in the other files of this folder.
#include <algorithm>

#include "console/megadrive.h"
#include "console/state/chip_state.h"
#include "console/state/state_layout.h"
#include "console/state/timing_state.h"

namespace {

// Everything a blob holds, checked, before any of it reaches the machine.
struct CheckedState {
  MachineFields machine;
  M68kFields m68k;
  Z80Fields z80;
  VdpFields vdp;
  SoundFields sound;
  const uint8_t* ram = nullptr;
  const uint8_t* z80_ram = nullptr;
};

bool check_state(const uint8_t* data, size_t size, CheckedState& out) {
  if (data == nullptr || size != state_layout::kBlobBytes) return false;
  StateReader r(data, state_layout::kBlobBytes);
  if (r.u32() != state_layout::kMagic || r.u32() != state_layout::kVersion) return false;
  read_machine_fields(r, out.machine);
  read_m68k(r, out.m68k);
  read_z80(r, out.z80);
  read_vdp(r, out.machine.frame_cycles(), out.vdp);
  read_ym(r, out.sound);
  read_psg(r, out.sound);
  out.ram = r.take(0x10000);
  out.z80_ram = r.take(0x2000);
  return r.ok() && r.offset() == state_layout::kBlobBytes;
}

}  // namespace

std::vector<uint8_t> MegaDrive::save_state() const {
  // Only the hardware timing carries state beyond the fixed blob.
  const size_t extension = hardware_timing() ? timing_state::kBytes : 0;
  std::vector<uint8_t> blob(state_layout::kBlobBytes + extension);
  StateWriter w(blob.data(), blob.size());
  w.u32(state_layout::kMagic);
  w.u32(state_layout::kVersion);
  write_machine_fields(w, *this);
  write_m68k(w, cpu);
  write_z80(w, z80);
  write_vdp(w, vdp);
  write_ym(w, ym);
  write_psg(w, psg);
  w.bytes(ram, sizeof ram);
  w.bytes(z80_ram, sizeof z80_ram);
  if (extension) timing_state::write(w, *this);
  // The sections add up to the size by construction; a writer that ever
  // disagreed would produce a blob no machine accepts, so say so at once.
  if (!w.ok() || w.offset() != blob.size()) blob.clear();
  return blob;
}

bool MegaDrive::load_state(const uint8_t* data, size_t size) {
  // A blob alone (as every machine of the original timing writes) loads into
  // either profile; the timing extension only into a machine of its profile.
  const bool extended = size == state_layout::kBlobBytes + timing_state::kBytes;
  CheckedState state;
  if (!check_state(data, extended ? state_layout::kBlobBytes : size, state)) return false;
  timing_state::Fields timing;
  if (extended) {
    StateReader r(data + state_layout::kBlobBytes, timing_state::kBytes);
    if (!timing_state::read(r, state.machine.frame_cycles(), timing)) return false;
    if (timing.profile != uint8_t(timing_profile())) return false;
  }

  apply_machine_fields(state.machine, *this);
  apply_m68k(state.m68k, cpu);
  apply_z80(state.z80, z80);
  apply_vdp(state.vdp, vdp);
  apply_sound(state.sound, ym, psg);
  std::copy_n(state.ram, sizeof ram, ram);
  std::copy_n(state.z80_ram, sizeof z80_ram, z80_ram);
  if (extended) {
    timing_state::apply(timing, *this);
  } else {
    timing_state::apply_defaults(*this);
  }
  first_line_ = 0;

  // The pictures the in-between frames are made from belong to another
  // moment of the game.
  vdp.clear_inbetween_history();
  // The level follows from the restored flags and registers, exactly as the
  // VDP computes it whenever they change.
  const int level = vdp.interrupt_level();
  if (vdp.bus.set_interrupt_level) {
    vdp.bus.set_interrupt_level(vdp.bus.user, level);
  } else {
    cpu.interrupt_level = level;
  }
  return true;
}

// Construction, reset, the frame loop and the scheduler that interleaves the
// two processors. The bus decoding lives in megadrive_bus.cpp, hooks and ROM
// patching in megadrive_hooks.cpp.
#include "console/megadrive.h"

#include <algorithm>
#include <cstring>

namespace {

// Callback trampolines: every chip talks to the machine through plain function
// pointers with the machine as user pointer.
MegaDrive& machine(void* user) { return *static_cast<MegaDrive*>(user); }

uint8_t cpu_read8(void* user, uint32_t address) { return machine(user).bus_read8(address); }
uint16_t cpu_read16(void* user, uint32_t address) { return machine(user).bus_read16(address); }
void cpu_write8(void* user, uint32_t address, uint8_t value) { machine(user).bus_write8(address, value); }
void cpu_write16(void* user, uint32_t address, uint16_t value) { machine(user).bus_write16(address, value); }

int cpu_acknowledge(void* user, int level) {
  MegaDrive& md = machine(user);
  if (level == 6) md.vdp.vint_pending = 0;
  if (level == 4) md.vdp.hint_pending = 0;
  md.cpu.interrupt_level = md.vdp.interrupt_level();
  return -1;
}

uint16_t vdp_dma_read(void* user, uint32_t address) {
  MegaDrive& md = machine(user);
  address &= 0xFFFFFE;
  if (address <= 0x3FFFFF) {
    if (md.rom.empty()) return 0;
    size_t offset = address & (md.rom.size() - 1);
    return uint16_t(md.rom[offset] << 8 | md.rom[offset + 1]);
  }
  if (address >= 0xE00000) {
    size_t offset = address & 0xFFFF;
    return uint16_t(md.ram[offset] << 8 | md.ram[offset + 1]);
  }
  return 0;
}

int vdp_line_cycles(void* user) {
  MegaDrive& md = machine(user);
  int64_t p = md.now() - md.line_start;
  return int(std::clamp<int64_t>(p, 0, MegaDrive::kLineCycles - 1));
}

void vdp_stall_cpu(void* user, int cycles) {
  MegaDrive& md = machine(user);
  md.cpu.slice_cycles += cycles;
  if (md.hardware_timing()) md.cpu_stalled_cycles += cycles;
}
void vdp_set_level(void* user, int level) { machine(user).cpu.interrupt_level = level; }

uint8_t z80_read(void* user, uint16_t address);
void z80_write(void* user, uint16_t address, uint8_t value);

}  // namespace

MegaDrive::MegaDrive() : hook_bitmap_(1u << 20, 0) {
  wire_chips();
  audio_out.reserve(4096);
  z80_reset = 1;
  cpu_divider = 1792;
  vdp.cpu_divider = 1792;
}

void MegaDrive::wire_chips() {
  cpu.bus.user = this;
  cpu.bus.read8 = cpu_read8;
  cpu.bus.read16 = cpu_read16;
  cpu.bus.write8 = cpu_write8;
  cpu.bus.write16 = cpu_write16;
  cpu.bus.acknowledge = cpu_acknowledge;
  cpu.hook_bitmap = hook_bitmap_.data();
  cpu.hooks_present = &hooks_present_;
  cpu.exec_hook = [](void* user, uint32_t pc) { static_cast<MegaDrive*>(user)->run_exec_hook(pc); };
  cpu.exec_hook_user = this;

  z80.bus.user = this;
  z80.bus.read = z80_read;
  z80.bus.write = z80_write;
  z80.bus.in = nullptr;
  z80.bus.out = nullptr;
  // Z80 RAM, mirrored twice below 0x4000, needs no decoding.
  z80.pages[0] = z80_ram;
  z80.pages[1] = z80_ram;

  vdp.bus.user = this;
  vdp.bus.dma_read = vdp_dma_read;
  vdp.bus.line_cycles = vdp_line_cycles;
  vdp.bus.stall_cpu = vdp_stall_cpu;
  vdp.bus.set_interrupt_level = vdp_set_level;
}

bool MegaDrive::load_rom(const uint8_t* data, size_t size) {
  if (size < 512 || size > kMaxRomBytes || data == nullptr) return false;
  size_t padded = 0x10000;
  while (padded < size) padded <<= 1;
  rom.assign(padded, 0xFF);
  std::memcpy(rom.data(), data, size);
  rom_pristine = rom;
  cart_ram.remove();
  rebuild_page_tables();
  return true;
}

bool MegaDrive::map_cart_ram() {
  const bool present = cart_ram.configure(rom_pristine);
  rebuild_page_tables();
  return present;
}

void MegaDrive::rebuild_page_tables() {
  for (int page = 0; page < 256; ++page) {
    cpu.read_pages[page] = nullptr;
    cpu.write_pages[page] = nullptr;
  }
  if (!rom.empty()) {
    for (int page = 0x00; page < 0x40; ++page) {
      cpu.read_pages[page] = rom.data() + ((size_t(page) << 16) % rom.size());
    }
  }
  // Pages the cartridge RAM shows through are read through the bus.
  if (cart_ram.visible()) {
    for (uint32_t page = (cart_ram.start & ~1u) >> 16; page <= (cart_ram.end >> 16) && page < 0x40; ++page) {
      cpu.read_pages[page] = nullptr;
    }
  }
  for (int page = 0xE0; page < 0x100; ++page) {
    cpu.read_pages[page] = ram;
    cpu.write_pages[page] = ram;
  }
}

void MegaDrive::reset() {
  std::memset(module_vars, 0, sizeof module_vars);
  std::memset(ram, 0, sizeof ram);
  std::memset(z80_ram, 0, sizeof z80_ram);
  vdp.reset_vdp();
  vdp.pal = pal;
  ym.reset_ym();
  psg.reset_psg();
  z80.reset_registers();
  z80_bank = 0;
  std::memset(io_control, 0, sizeof io_control);
  cpu_position = z80_position = audio_position = line_start = 0;
  cpu_remainder = 0;
  refresh_counter = 0;
  cpu_stalled_cycles = 0;
  frame_count = 0;
  z80_bus_request = 0;
  z80_reset = 1;
  std::memset(io_data, 0x7F, sizeof io_data);
  std::memset(pad_th_count, 0, sizeof pad_th_count);
  std::memset(pad_th_timeout, 0, sizeof pad_th_timeout);
  if (cart_ram.present()) {
    cart_ram.reset_mapping();
    rebuild_page_tables();
  }
  cpu.reset_cpu();
  first_line_ = 0;
  if (hardware_timing()) start_in_power_on_blanking();
}

void MegaDrive::start_in_power_on_blanking() {
  // At power-on the VDP is in its 192-line mode and the beam is where that
  // mode's vertical blanking begins: the first frame the 68000 sees is only
  // its blanking lines, which sets the phase of everything after against the
  // vertical interrupt.
  first_line_ = kPowerOnBlankingLine;
  line_start = int64_t(first_line_) * kLineCycles;
  cpu_position = z80_position = audio_position = line_start;
}

void MegaDrive::set_timing_profile(TimingProfile profile) {
  timing_ = profile;
  vdp.hardware_timing = profile == TimingProfile::Hardware ? 1 : 0;
}

int MegaDrive::refresh_wait(int worked) {
  // The DRAM refresh takes the bus for 2 of every 128 68000 clocks: after
  // each 126 clocks of work the 68000 waits 2.
  constexpr int kWork = 126;
  constexpr int kWait = 2;
  if (worked <= 0) return 0;
  refresh_counter += worked;
  const int refreshes = refresh_counter / kWork;
  refresh_counter -= refreshes * kWork;
  return refreshes * kWait;
}

void MegaDrive::set_cpu_speed(int percent) {
  percent = std::clamp(percent, 100, 400);
  cpu_divider = 179200 / percent;
  vdp.cpu_divider = cpu_divider;
}

void MegaDrive::run_until(int64_t target) {
  while (cpu_position < target || z80_position < target) {
    const int64_t step_end = std::min(std::min(cpu_position, z80_position) + kSliceCycles, target);
    if (cpu_position < step_end) {
      const int64_t wanted = (step_end - cpu_position) * 256 - cpu_remainder;
      const int cycles = int(std::max<int64_t>(1, (wanted + cpu_divider - 1) / cpu_divider));
      int executed = cpu.run(cycles);
      cpu.slice_cycles = 0;
      if (hardware_timing()) [[unlikely]] {
        executed += refresh_wait(executed - cpu_stalled_cycles);
        cpu_stalled_cycles = 0;
      }
      const int64_t h = cpu_remainder + int64_t(executed) * cpu_divider;
      cpu_position += h >> 8;
      cpu_remainder = int32_t(h & 0xFF);
    }
    if (z80_reset || z80_bus_request) {
      z80_position = std::max(z80_position, step_end);
      continue;
    }
    if (z80_position < step_end) {
      z80_slice_running = 1;
      const int executed = z80.run(int((step_end - z80_position + 14) / 15));
      z80_slice_running = 0;
      z80.slice_cycles = 0;
      z80.extra_cycles = 0;
      z80_position += 15 * int64_t(executed);
    }
  }
}

void MegaDrive::audio_until(int64_t t) {
  const int64_t n64 = (t - audio_position) / kAudioDivider;
  if (n64 < 1) return;
  const int n = int(n64);
  if (fm_scratch_.size() < size_t(2 * n)) fm_scratch_.resize(size_t(2 * n));
  if (psg_scratch_.size() < size_t(n)) psg_scratch_.resize(size_t(n));
  ym.render(n, fm_scratch_.data());
  const double master = master_clock();
  psg.render(n, master / 15.0, master / kAudioDivider, psg_scratch_.data());

  const size_t needed = 2 * (size_t(audio_frames) + size_t(n));
  if (audio_out.size() < needed) audio_out.resize(needed + 256);
  int32_t* out = audio_out.data() + 2 * size_t(audio_frames);
  for (int i = 0; i < n; ++i) {
    const int32_t psg_part = int32_t(float(psg_scratch_[i]) * psg_gain);
    out[2 * i] = int32_t(float(fm_scratch_[2 * i]) * fm_gain) + psg_part;
    out[2 * i + 1] = int32_t(float(fm_scratch_[2 * i + 1]) * fm_gain) + psg_part;
  }
  audio_frames += n;
  audio_position += int64_t(kAudioDivider) * n;
}

void MegaDrive::run_frame() {
  const int lines = frame_lines();
  audio_frames = 0;
  vdp.pal = pal;

  // Only the first frame after a reset in the hardware timing starts late.
  const int first_line = first_line_;
  first_line_ = 0;
  for (int i = first_line; i < lines; ++i) {
    const int active = vdp.active_lines();
    current_line = i;
    vdp.current_line = i;
    line_start = int64_t(i) * kLineCycles;
    vdp.current_time = line_start;
    if (i == 0) vdp.vblank = 0;

    if (i < active) {
      if (!hardware_timing()) vdp.render_line(i);
      if (i == z80_int_drop_line) {
        z80.interrupt_line = 0;
        z80_int_drop_line = -1;
      }
    } else if (i == active) {
      vdp.vblank = 1;
      if (vblank_hook) vblank_hook(*this);
      vdp.vint_pending = 1;
      cpu.interrupt_level = vdp.interrupt_level();
      // The Z80 sees its interrupt for exactly one line.
      z80.interrupt_line = 1;
      z80_int_drop_line = i + 1;
    } else if (i == z80_int_drop_line) {
      z80.interrupt_line = 0;
      z80_int_drop_line = -1;
    }

    run_until(line_start + 2560);
    vdp.current_time = line_start + 2560;
    // The console draws a line late in the line before it shows, so what a
    // horizontal-interrupt handler writes after line L's interrupt shows from
    // line L + 1; rendering just before the counter steps gives that.
    if (hardware_timing() && i < active) vdp.render_line(i);

    if (i > active) {
      vdp.hint_counter = vdp.regs[10];
    } else if (--vdp.hint_counter < 0) {
      vdp.hint_counter = vdp.regs[10];
      vdp.hint_pending = 1;
      cpu.interrupt_level = vdp.interrupt_level();
    }

    run_until(line_start + kLineCycles);
  }

  const int64_t length = frame_cycles();
  audio_until(length);
  cpu_position -= length;
  z80_position -= length;
  audio_position -= length;
  vdp.dma_busy_until = std::max<int64_t>(0, vdp.dma_busy_until - length);
  if (hardware_timing()) {
    for (int64_t& done : vdp.fifo_done) done = std::max<int64_t>(0, done - length);
  }
  ++frame_count;
  vdp.odd_frame ^= 1;
  // The six-button pads' time-outs count in this frame's lines; a count
  // whose time ran out has lapsed, and a three-button pad keeps none.
  for (int port = 0; port < 2; ++port) {
    pad_th_timeout[port] -= frame_lines();
    if (!six_button[port] || pad_th_timeout[port] <= 0) {
      pad_th_count[port] = 0;
      pad_th_timeout[port] = 0;
    }
  }
}

namespace {

uint8_t z80_read(void* user, uint16_t address) {
  MegaDrive& md = machine(user);
  if (address < 0x4000) return md.z80_ram[address & 0x1FFF];
  if (address < 0x6000) {
    md.audio_until(md.now());
    return md.ym.read_status();
  }
  if (address < 0x8000) return 0xFF;
  // The bank window: each access costs the Z80 three wait cycles.
  md.z80.extra_cycles += 3;
  const uint32_t target = uint32_t(md.z80_bank) << 15 | (address & 0x7FFF);
  // The console does not answer the Z80's reads of 68000 work RAM.
  if (md.hardware_timing() && target >= 0xE00000) return 0xFF;
  return md.bus_read8(target);
}

void z80_write(void* user, uint16_t address, uint8_t value) {
  MegaDrive& md = machine(user);
  if (address < 0x4000) {
    md.z80_ram[address & 0x1FFF] = value;
  } else if (address < 0x6000) {
    md.audio_until(md.now());
    md.ym.write_port(address & 3, value);
  } else if (address < 0x6100) {
    md.z80_bank = uint16_t(((value << 8) | (md.z80_bank >> 1)) & 0x1FF);
  } else if (address < 0x8000) {
    if (address == 0x7F11 || address == 0x7F13 || address == 0x7F15 || address == 0x7F17) {
      md.audio_until(md.now());
      md.psg.write(value);
    }
  } else {
    md.z80.extra_cycles += 3;
    md.bus_write8(uint32_t(md.z80_bank) << 15 | (address & 0x7FFF), value);
  }
}

}  // namespace

#pragma once
// The emulated console: owns the cartridge image, both RAMs, the processors,
// the VDP and the sound chips, and wires them together through the 68000 and
// Z80 buses. It is driven one video frame at a time and knows nothing of the
// game it runs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "console/cart_ram.h"
#include "console/m68k/m68k.h"
#include "console/rom_patch.h"
#include "console/sound/psg.h"
#include "console/sound/ym2612.h"
#include "console/timing_profile.h"
#include "console/vdp/vdp.h"
#include "console/z80/z80.h"

class MegaDrive {
 public:
  using ExecAction = std::function<void(MegaDrive&)>;
  using RomWriteHook = std::function<void(MegaDrive&, unsigned address, unsigned short value, int size)>;
  using VblankHook = std::function<void(MegaDrive&)>;

  static constexpr int kLineCycles = 3420;
  static constexpr int kLinesNtsc = 262;
  static constexpr int kLinesPal = 313;
  static constexpr int kAudioDivider = 1008;
  static constexpr int kSliceCycles = 1140;
  static constexpr double kMasterNtsc = 53693175.0;
  static constexpr double kMasterPal = 53203424.0;
  static constexpr size_t kMaxRomBytes = 16u << 20;

  MegaDrive();
  MegaDrive(const MegaDrive&) = delete;
  MegaDrive& operator=(const MegaDrive&) = delete;

  // Maps a cartridge image (512 bytes to 16 MiB); the caller resets next.
  bool load_rom(const uint8_t* data, size_t size);
  bool load_rom(const std::vector<uint8_t>& bytes) { return load_rom(bytes.data(), bytes.size()); }
  void reset();
  void run_frame();

  void add_exec_hook(uint32_t address, ExecAction action);
  void clear_exec_hooks();
  int apply_rom_patches(const std::vector<RomPatch>& patches);
  bool rom_patches_safe(const std::vector<RomPatch>& patches) const;
  // Runs a game routine on the 68000 alone until it returns; true if it did.
  bool call_subroutine(uint32_t address);

  // The whole evolving machine as one fixed-size little-endian blob, taken
  // between frames. A blob that does not load leaves the machine untouched.
  std::vector<uint8_t> save_state() const;
  bool load_state(const uint8_t* data, size_t size);
  bool load_state(const std::vector<uint8_t>& blob) { return load_state(blob.data(), blob.size()); }

  // Chosen once, after load_rom and before reset; the VDP follows it.
  void set_timing_profile(TimingProfile profile);
  TimingProfile timing_profile() const { return timing_; }
  bool hardware_timing() const { return timing_ == TimingProfile::Hardware; }

  // Overclock: percentage 100..400 of the console's 68000 clock.
  void set_cpu_speed(int percent);
  int frame_lines() const { return pal ? kLinesPal : kLinesNtsc; }
  int64_t frame_cycles() const { return int64_t(frame_lines()) * kLineCycles; }
  double master_clock() const { return pal ? kMasterPal : kMasterNtsc; }

  // ---- Outputs of a frame ----
  std::vector<int32_t> audio_out;  // interleaved left/right at master / 1008
  int32_t audio_frames = 0;
  float fm_gain = 1.0f;
  float psg_gain = 1.0f;

  // ---- Chips ----
  M68k cpu;
  Z80 z80;
  Vdp vdp;
  Ym2612 ym;
  Psg psg;

  // ---- Memories ----
  uint8_t ram[0x10000] = {};
  uint8_t z80_ram[0x2000] = {};
  std::vector<uint8_t> rom;
  std::vector<uint8_t> rom_pristine;
  // Battery-backed cartridge RAM; none unless the owner maps it after
  // loading the ROM (the collection's own games have none).
  CartRam cart_ram;
  // Sets the cartridge RAM up as the loaded image's header declares it;
  // false when it declares none.
  bool map_cart_ram();
  // Follows a change of the RAM's mapping register.
  void remap_cart_ram() { rebuild_page_tables(); }

  uint8_t pal = 0;
  uint8_t overseas = 1;
  uint64_t frame_count = 0;
  uint32_t module_vars[8] = {};

  // ---- Z80 control ----
  uint8_t z80_bus_request = 0;
  uint8_t z80_reset = 1;
  uint16_t z80_bank = 0;

  // ---- Controllers and I/O ----
  // Active-high buttons: Up, Down, Left, Right, B, C, A, Start in bits 0-7;
  // a six-button pad adds X, Y, Z and Mode in bits 8-11.
  static constexpr uint16_t kPadX = 0x100;
  static constexpr uint16_t kPadY = 0x200;
  static constexpr uint16_t kPadZ = 0x400;
  static constexpr uint16_t kPadMode = 0x800;
  // A six-button pad counts rising edges of TH and forgets them when TH
  // rests for about 1.5 ms: 24 lines.
  static constexpr int32_t kSixButtonTimeoutLines = 24;
  uint16_t pads[2] = {};
  // Set by the owner (not part of the state): which ports hold a six-button pad.
  uint8_t six_button[2] = {};
  // The six-button pads' TH edge counts (0..3) and the line, in this frame's
  // numbering, at which each count lapses (0: none pending).
  uint8_t pad_th_count[2] = {};
  int32_t pad_th_timeout[2] = {};
  uint8_t io_data[3] = {0x7F, 0x7F, 0x7F};
  uint8_t io_control[3] = {};

  // ---- Hook slots ----
  RomWriteHook rom_write_hook;
  VblankHook vblank_hook;

  // ---- Clocks (master cycles since the start of the frame) ----
  int64_t cpu_position = 0;
  int64_t z80_position = 0;
  int64_t audio_position = 0;
  int64_t line_start = 0;
  int32_t cpu_divider = 1792;
  int32_t cpu_remainder = 0;
  uint8_t z80_slice_running = 0;
  int32_t current_line = 0;
  int32_t z80_int_drop_line = -1;

  // Time of whichever processor is accessing the bus right now.
  int64_t now() const { return z80_slice_running ? z80_time() : cpu_time(); }
  // Inline: every VDP port access and sound chip write asks for the time.
  int64_t cpu_time() const {
    return cpu_position + ((int64_t(cpu_divider) * cpu.slice_cycles + cpu_remainder) >> 8);
  }
  int64_t z80_time() const { return z80_position + 15 * (int64_t(z80.slice_cycles) + z80.extra_cycles); }

  // Renders audio up to master cycle `t` and appends it to `audio_out`.
  void audio_until(int64_t t);
  // Runs both processors, interleaved, up to master cycle `target`.
  void run_until(int64_t target);

  // The 68000's view of the bus (also used by the Z80's bank window and DMA).
  uint8_t bus_read8(uint32_t address);
  uint16_t bus_read16(uint32_t address);
  void bus_write8(uint32_t address, uint8_t value);
  void bus_write16(uint32_t address, uint16_t value);

  // ---- Hardware timing profile only ----
  // 68000 clocks that held the bus since the last memory refresh wait.
  int32_t refresh_counter = 0;
  // 68000 cycles the VDP stalled the running slice by (off the bus).
  int32_t cpu_stalled_cycles = 0;
  // Wait cycles memory refresh adds to `worked` 68000 clocks on the bus.
  int refresh_wait(int worked);
  // What an undriven data bus reads: the 68000's last prefetched word, taken
  // as the word at its program counter.
  uint16_t open_bus() const;
  // The 68000 reaches the Z80's RAM and the sound chips only while it holds
  // the Z80 bus, which the Z80 grants only when it is out of reset.
  bool z80_bus_granted() const { return z80_bus_request && !z80_reset; }
  // The Z80 area and the Z80 control registers as the console decodes them.
  // A 68000 access to the Z80 area: costs one extra cycle; true when it
  // reaches the area, false when the bus is not held (reads float, writes drop).
  bool hardware_z80_area_access();
  uint8_t open_bus8(uint32_t address) const;
  uint8_t hardware_z80_control_read8(uint32_t address) const;
  uint16_t hardware_z80_control_read16(uint32_t address) const;

  uint8_t io_read(unsigned reg);
  uint8_t pad_read(int port);
  // A write to port n's data or control register: counts TH edges.
  void pad_write(int port, uint8_t data, uint8_t control);

 private:
  void wire_chips();
  void rebuild_page_tables();
  void write_z80_reset_line(uint8_t value);
  void run_exec_hook(uint32_t pc);

  // The action is shared so that a hook may replace or clear hooks, its own
  // included, while it runs.
  std::unordered_map<uint32_t, std::shared_ptr<const ExecAction>> exec_hooks_;
  std::vector<uint8_t> hook_bitmap_;
  bool hooks_present_ = false;

  // Hardware timing: the power-on frame starts at the first blanking line of
  // the VDP's 192-line mode.
  static constexpr int kPowerOnBlankingLine = 192;
  void start_in_power_on_blanking();

  TimingProfile timing_ = TimingProfile::Original;
  // Line the next frame starts at (not 0 only for the power-on frame).
  int32_t first_line_ = 0;

  std::vector<int32_t> fm_scratch_;
  std::vector<int32_t> psg_scratch_;
};

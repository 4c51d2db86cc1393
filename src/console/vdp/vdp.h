#pragma once
// Video display processor: memories, registers, ports, DMA, timing flags and
// the line renderer. It reaches the machine only through the callbacks below.

#include <cstdint>

struct VdpBus {
  void* user = nullptr;
  // Word at an even 24-bit DMA source address.
  uint16_t (*dma_read)(void* user, uint32_t address) = nullptr;
  // Master cycles since the start of the current line, 0..3419.
  int (*line_cycles)(void* user) = nullptr;
  // Adds stall cycles to the running 68000 slice.
  void (*stall_cpu)(void* user, int cycles) = nullptr;
  // Sets the 68000 interrupt level (0, 4 or 6).
  void (*set_interrupt_level)(void* user, int level) = nullptr;
};

class Vdp {
 public:
  static constexpr int kMaxRows = 240;
  static constexpr int kRowStride = 640;

  Vdp();

  // Ports, called after the machine has set `current_time`.
  void write_control(uint16_t word);
  void write_data(uint16_t word);
  uint16_t read_data();
  uint16_t read_status();
  uint16_t read_hv();

  void reset_vdp();
  // Renders one display line into the main picture (lines above 239 ignored).
  void render_line(int line);

  // 6 if a vertical interrupt is pending and enabled, else 4 if a horizontal
  // interrupt is pending and enabled, else 0.
  int interrupt_level() const;
  bool h40() const { return (regs[12] & 0x81) != 0; }
  bool display_enabled() const { return (regs[1] & 0x40) != 0; }
  int active_lines() const { return (regs[1] & 0x08) ? 240 : 224; }

  VdpBus bus;
  int32_t cpu_divider = 1792;

  // Timing state driven by the machine.
  int32_t current_line = 0;
  uint8_t vblank = 0;
  uint8_t odd_frame = 0;
  uint8_t pal = 0;
  int64_t current_time = 0;
  int64_t dma_busy_until = 0;
  uint8_t vint_pending = 0;
  uint8_t hint_pending = 0;
  int32_t hint_counter = 0;

  // Memories and registers (game modules read and write them directly).
  uint8_t vram[0x10000] = {};
  uint16_t cram[64] = {};
  uint16_t vsram[64] = {};
  uint8_t regs[24] = {};

  // Port state.
  uint8_t command_pending = 0;
  uint8_t code = 0;
  uint16_t address = 0;
  uint8_t fill_armed = 0;
  uint8_t sprite_overflow = 0;
  uint8_t sprite_collision = 0;
  uint8_t hv_latch_active = 0;
  uint16_t hv_latched = 0;
  uint8_t dot_overflow_prev_line = 0;

  // Renderer configuration.
  uint8_t sprite_limit = 1;
  int32_t output_width = 320;
  int32_t output_height = 224;

  // Main picture: 240 rows of pixel codes.
  uint16_t picture[kMaxRows * kRowStride] = {};
};

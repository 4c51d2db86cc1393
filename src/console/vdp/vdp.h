#pragma once
// Video display processor: memories, registers, ports, DMA, timing flags and
// the line renderer. It reaches the machine only through the callbacks below.

#include <cstdint>

#include "console/vdp/vdp_inbetween.h"
#include "console/vdp/vdp_pair_codes.h"
#include "console/vdp/vdp_tiles.h"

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

// Renderer hooks through which game modules adjust a widened picture. Each
// gets `Vdp::hook_user` as its first argument; an empty slot is skipped.
// Sprite X and Y are the values stored in the sprite table (X with the 9 or
// 10 bits in use, Y with 9 bits).
using SpriteOffsetHook = int (*)(void* user, int sprite_index, uint16_t attribute, int raw_x, int raw_y);
using SpriteMarkHook = bool (*)(void* user, int sprite_index);
// Each row is output_width bytes, index 0 being the leftmost widened column.
using LineFixHook = void (*)(void* user, int line, uint8_t* plane_a, uint8_t* plane_b, uint8_t* sprites);

class Vdp {
 public:
  static constexpr int kMaxRows = 240;
  static constexpr int kRowStride = 640;
  // Widest extension per side that still fits a 320-pixel line in a row.
  static constexpr int kMaxWide = (kRowStride - 320) / 2;
  static constexpr int kSpriteSlots = 80;
  static constexpr int kLineCycles = 3420;
  // In-between lines are rendered this much wider on each side so that planes
  // moved back along their motion have real pixels to show at the edges.
  static constexpr int kInbetweenMargin = 32;
  static constexpr int kLayerRow = kRowStride + 2 * kInbetweenMargin;

  Vdp();

  // Ports, called after the machine has set `current_time`.
  void write_control(uint16_t word);
  void write_data(uint16_t word);
  uint16_t read_data();
  uint16_t read_status();
  uint16_t read_hv();
  // Hardware timing, before a data-port write: queues it in the write FIFO
  // (a VRAM word needs two access slots, CRAM and VSRAM one) and stalls the
  // 68000 while all four entries are still waiting.
  void queue_data_write();

  void reset_vdp();
  // Renders one display line into the main picture (lines above 239 ignored).
  void render_line(int line);
  // Draws the window plane of `line` for line fix hooks: out[i] takes the
  // window pixel at console column positions[i] (0 when outside the console
  // width) and `other` is cleared outside the console columns. Both cover
  // min(count, output_width) entries; `other` may be null.
  void window_line(int line, const int32_t* positions, int count, uint8_t* out, uint8_t* other);

  // 6 if a vertical interrupt is pending and enabled, else 4 if a horizontal
  // interrupt is pending and enabled, else 0.
  int interrupt_level() const;
  bool h40() const { return (regs[12] & 0x81) != 0; }
  bool display_enabled() const { return (regs[1] & 0x40) != 0; }
  int active_lines() const { return (regs[1] & 0x08) ? 240 : 224; }
  int console_width() const { return h40() ? 320 : 256; }
  // `wide` limited to what the row buffers hold.
  int effective_wide() const;
  uint16_t hv_counter() const;

  // Pictures (kRowStride codes per row); picture `index` 0 is the main one.
  uint16_t* picture_row(int index, int line);

  // Forgets the frames that in-between pictures are derived from, so that the
  // next frame's in-between pictures equal its main picture. Called by
  // reset_vdp and after a machine state is loaded.
  void clear_inbetween_history();
  // Pictures per frame the current frame was rendered with (0 after a clear):
  // in-between pictures beyond it hold nothing of this frame.
  int rendered_pictures() const { return history_.frame_pictures; }

  VdpBus bus;
  int32_t cpu_divider = 1792;
  // Set by the machine for its hardware timing profile: DMA moves its bytes
  // line by line and data-port writes go through the write FIFO.
  uint8_t hardware_timing = 0;
  // The write FIFO of the hardware timing: when each of its four entries has
  // reached memory (master cycles into the frame; in the past = free).
  static constexpr int kFifoEntries = 4;
  int64_t fifo_done[kFifoEntries] = {};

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
  int32_t wide = 0;
  uint8_t wide_flag = 0;
  uint8_t sprite_limit = 1;
  int32_t left_margin = 0;
  int32_t right_margin = 0;
  // Adds bit 11 to pixels of sprites the mark hook marked (kept bright by dimming).
  uint8_t sprite_marker = 0;
  int32_t view_shift = 0;
  uint8_t line_shift_flag = 0;
  int16_t line_shifts[kMaxRows] = {};
  uint8_t wide_sprite_x = 0;
  // The hud_anchor setting, for the hooks of the game in force to read.
  uint8_t hud_anchor = 0;
  SpriteOffsetHook sprite_shift_hook = nullptr;
  SpriteOffsetHook sprite_copy_hook = nullptr;
  SpriteMarkHook sprite_mark_hook = nullptr;
  LineFixHook line_fix_hook = nullptr;
  void* hook_user = nullptr;
  uint8_t layer_mask = 7;
  int32_t pictures_per_frame = 1;
  int32_t output_width = 320;
  int32_t output_height = 224;

  // Main picture followed by the three in-between pictures.
  uint16_t picture[kMaxRows * kRowStride] = {};
  uint16_t inbetween[3][kMaxRows * kRowStride] = {};

  // Offsets of the in-between picture being rendered (sprite positions and
  // vertical scroll of planes A and B); the renderer adds them only while
  // `rendering_inbetween` is set.
  int16_t inbetween_sprite_dx[kSpriteSlots] = {};
  int16_t inbetween_sprite_dy[kSpriteSlots] = {};
  int16_t inbetween_vscroll[2] = {};
  uint8_t rendering_inbetween = 0;

 private:
  // Ports and DMA.
  void write_register(int reg, uint8_t value);
  void store_data_word(uint16_t word);
  void start_dma();
  void dma_from_bus();
  void dma_fill(uint16_t word);
  void dma_copy();
  int dma_bytes_per_line() const;
  // Master cycles a transfer of `bytes` takes from now: at the rate in force
  // now in the original timing, line by line in the hardware timing.
  int64_t transfer_cycles(int64_t bytes) const;
  // When a transfer of `bytes` started at `start` ends, line by line.
  int64_t transfer_end(int64_t start, int64_t bytes) const;
  int dma_length() const;
  int line_cycles() const;
  void update_interrupt_level();
  int fifo_pending() const;
  // When a FIFO entry of `slots` access slots started at `start` is done:
  // transfer_end with a shortcut for an entry that stays on its line.
  int64_t fifo_entry_end(int64_t start, int slots) const;
  // Status bits 9 (FIFO empty) and 8 (full) as the hardware timing has them.
  uint16_t fifo_status(uint16_t status) const;

  // Layers of one line. Row bytes: colour index in bits 0-3 (0 transparent),
  // palette in bits 4-5, priority in bit 7.
  void render_plane(bool plane_b, int line, int first_x, int row_start, int count, uint8_t* row);
  void render_window(int line, int first_x, int row_start, int count, uint8_t* row);
  void render_plane_a_and_window(int line, int wide_px, int row_width);
  // Row indices [first, end) covered by the window on `line`; empty when first >= end.
  void window_span(int line, int wide_px, int row_width, int& first, int& end) const;
  // Horizontal scroll word of a plane for `line` (10 bits).
  int plane_hscroll(bool plane_b, int line) const;
  int plane_b_shift(int line) const;
  // `margin` extra columns are drawn on each side of the row; the per-line
  // limits still follow the row itself.
  void render_sprites(int line, int wide_px, int row_width, int margin = 0);
  struct SpriteLine;
  void draw_sprite_cells(const SpriteLine& sprite, int x, int wide_px, int row_width);
  // View shift limited to a range where any larger shift looks the same, so
  // that position sums cannot overflow.
  int limited_view_shift() const;
  static int limit_shift(int64_t shift);
  void apply_layer_mask(int row_width);
  // Eight pixels at a time through a table of pixel codes.
  void compose_row(uint16_t* out, int row_width);
  template <bool kShadowHighlight, bool kMarks>
  void compose_lanes(uint16_t* out, int row_width);
  // The codes by palette and colour, with highlight, shadow and marked
  // variants (index bits 6-8) in groups of 64; `groups` (bit n: group n) are
  // brought up to date with CRAM and the background colour.
  const uint16_t* code_table(unsigned groups);
  // Pair table of code group 0 (plain) or 2 (shadowed) made from the current
  // code table (which must hold that group), or null while the table changed
  // too recently for building one to pay off.
  const vdp_pairs::PairCodes* pair_codes(unsigned group);
  void finish_row(uint16_t* out, int wide_px, int row_width);
  uint16_t background_code() const { return cram[regs[7] & 0x3F] & 0x1FF; }

  // In-between pictures: a frame-start step at line 0 and a step after each
  // line of the main picture; none of them runs at one picture per frame.
  void begin_inbetween_frame(int pictures);
  void inbetween_line_blank(int line);
  void inbetween_line_done(int line);
  void snapshot_sprites(inbetween::SpriteSnapshot& snapshot) const;
  void copy_row_to_inbetween(int line, int pictures);
  void render_inbetween_row(int line, int picture_index, const inbetween::PlaneOffsets& a,
                            const inbetween::PlaneOffsets& b);

  uint8_t row_a_[kLayerRow] = {};
  uint8_t row_b_[kLayerRow] = {};
  uint8_t row_s_[kLayerRow] = {};
  uint8_t row_mark_[kLayerRow] = {};
  // Copies of re-rendered plane rows while they are sampled back with clamping.
  uint8_t scratch_a_[kLayerRow] = {};
  uint8_t scratch_b_[kLayerRow] = {};
  // The dot-overflow flag as the current line found it: an in-between line is
  // rendered after the main one has replaced the flag with its own.
  uint8_t dot_overflow_before_line_ = 0;
  inbetween::History history_;

  // The sprite table's entries in the order the line walk visits them, kept
  // with a copy of the table bytes they were read from.
  struct ChainedSprite {
    uint8_t index;
    uint8_t size;
    uint16_t attribute;
    uint16_t y_word;
    uint16_t x_word;
  };
  const ChainedSprite* sprite_chain(unsigned table, int slots, int& length);
  ChainedSprite sprite_chain_[kSpriteSlots] = {};
  uint8_t sprite_table_copy_[kSpriteSlots * 8] = {};
  int32_t sprite_chain_length_ = -1;  // -1: not read yet
  uint32_t sprite_chain_table_ = 0;
  int32_t sprite_chain_slots_ = 0;

  // Decoded tile rows for the planes, the window and the sprites.
  vdp_tiles::PatternCache patterns_;
  // The code table and the CRAM and background it was built from.
  uint16_t code_table_[512] = {};
  uint16_t table_cram_[64] = {};
  uint16_t table_background_ = 0;
  uint8_t table_groups_ = 0;
  // Counts the code table's rebuilds for CRAM or background changes, and the
  // lines combined since the last one.
  uint32_t table_generation_ = 0;
  uint32_t table_steady_lines_ = 0;
  // Pair tables of the plain and the shadowed codes, with the table
  // generation each was built from.
  vdp_pairs::PairCodes pair_codes_[2];
  uint32_t pair_generation_[2] = {UINT32_MAX, UINT32_MAX};
};

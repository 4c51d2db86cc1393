#pragma once
// Small synthetic VDP states for the VDP tests: a fake machine bus that
// records what the VDP asks of it, and helpers that write tiles, name-table
// cells and sprites straight into the memories.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "console/vdp/vdp.h"

// Records the VDP's requests; DMA sources read back as a word derived from
// their address so that every transferred word can be told apart.
struct FakeMachine {
  int line_position = 100;
  int64_t stalled = 0;
  int level = -1;
  std::vector<uint32_t> dma_sources;

  static uint16_t source_word(uint32_t address) { return uint16_t((address >> 1) * 0x0101 + 0x1234); }

  void attach(Vdp& vdp) {
    vdp.bus.user = this;
    vdp.bus.dma_read = [](void* user, uint32_t address) {
      static_cast<FakeMachine*>(user)->dma_sources.push_back(address);
      return source_word(address);
    };
    vdp.bus.line_cycles = [](void* user) { return static_cast<FakeMachine*>(user)->line_position; };
    vdp.bus.stall_cpu = [](void* user, int cycles) { static_cast<FakeMachine*>(user)->stalled += cycles; };
    vdp.bus.set_interrupt_level = [](void* user, int level) {
      static_cast<FakeMachine*>(user)->level = level;
    };
  }
};

// Memory layout used by every renderer test (all tables disjoint).
namespace vdp_layout {
constexpr unsigned kPlaneA = 0xC000;
constexpr unsigned kPlaneB = 0xE000;
constexpr unsigned kWindow = 0xB000;
constexpr unsigned kSprites = 0xA800;
constexpr unsigned kHScroll = 0xAC00;
}  // namespace vdp_layout

class VdpRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdp_ = std::make_unique<Vdp>();
    machine_.attach(*vdp_);
    // Colour code = CRAM index, so expected codes read as palette * 16 + colour.
    for (int i = 0; i < 64; ++i) vdp_->cram[i] = uint16_t(i);
    Vdp& v = *vdp_;
    v.regs[1] = 0x40;   // display on
    v.regs[2] = 0x30;   // plane A at 0xC000
    v.regs[3] = 0x2C;   // window at 0xB000
    v.regs[4] = 0x07;   // plane B at 0xE000
    v.regs[5] = 0x54;   // sprites at 0xA800
    v.regs[13] = 0x2B;  // horizontal scroll at 0xAC00
    v.regs[16] = 0x01;  // 64 x 32 cells
    set_h40(true);
    // Sprite table: entry 0 off-screen (Y = 0) and no link.
    for (unsigned i = 0; i < 8; ++i) v.vram[vdp_layout::kSprites + i] = 0;
  }

  void set_h40(bool on) { vdp_->regs[12] = uint8_t((vdp_->regs[12] & ~0x81) | (on ? 0x81 : 0)); }

  void put_word(unsigned address, uint16_t word) {
    vdp_->vram[address & 0xFFFF] = uint8_t(word >> 8);
    vdp_->vram[(address + 1) & 0xFFFF] = uint8_t(word);
  }

  // Every pixel of the tile has colour `colour`.
  void solid_tile(unsigned tile, int colour) {
    for (unsigned i = 0; i < 32; ++i) vdp_->vram[tile * 32 + i] = uint8_t(colour << 4 | colour);
  }
  // Pixel k of every row has colour k + 1 (reveals the column and flips).
  void ramp_tile(unsigned tile) {
    for (unsigned row = 0; row < 8; ++row)
      for (unsigned k = 0; k < 4; ++k)
        vdp_->vram[tile * 32 + row * 4 + k] = uint8_t((2 * k + 1) << 4 | (2 * k + 2));
  }
  // Every pixel of row r has colour r + 1 (reveals the row and vertical flips).
  void row_tile(unsigned tile) {
    for (unsigned row = 0; row < 8; ++row)
      for (unsigned k = 0; k < 4; ++k)
        vdp_->vram[tile * 32 + row * 4 + k] = uint8_t((row + 1) << 4 | (row + 1));
  }

  // Plane cells for a 64-cell-wide plane.
  void plane_cell(unsigned base, int row, int column, uint16_t entry) {
    put_word(base + unsigned(row * 64 + column) * 2, entry);
  }
  void fill_plane(unsigned base, uint16_t entry) {
    for (int r = 0; r < 32; ++r)
      for (int c = 0; c < 64; ++c) plane_cell(base, r, c, entry);
  }
  void window_cell(int row, int column, uint16_t entry) {
    int cells = vdp_->h40() ? 64 : 32;
    put_word(vdp_layout::kWindow + unsigned(row * cells + column) * 2, entry);
  }
  void fill_window(uint16_t entry) {
    for (int r = 0; r < 32; ++r)
      for (int c = 0; c < 64; ++c) window_cell(r, c, entry);
  }
  void hscroll(int line, uint16_t a, uint16_t b) {
    put_word(vdp_layout::kHScroll + unsigned(line) * 4, a);
    put_word(vdp_layout::kHScroll + unsigned(line) * 4 + 2, b);
  }

  // Sprite entry with the 128 offsets already removed from x and y.
  void sprite(int index, int x, int y, int h_cells, int v_cells, uint16_t attribute, int link) {
    unsigned at = vdp_layout::kSprites + unsigned(index) * 8;
    put_word(at, uint16_t((y + 128) & 0x3FF));
    vdp_->vram[at + 2] = uint8_t((h_cells - 1) << 2 | (v_cells - 1));
    vdp_->vram[at + 3] = uint8_t(link);
    put_word(at + 4, attribute);
    put_word(at + 6, uint16_t((x + 128) & 0x3FF));
  }
  // Raw X as stored (no offset), for masking tests.
  void sprite_raw_x(int index, int raw_x) {
    put_word(vdp_layout::kSprites + unsigned(index) * 8 + 6, uint16_t(raw_x));
  }

  const uint16_t* row(int line) { return vdp_->picture + line * Vdp::kRowStride; }
  std::vector<uint16_t> render(int line, int from, int count) {
    vdp_->render_line(line);
    const uint16_t* r = row(line);
    return std::vector<uint16_t>(r + from, r + from + count);
  }

  std::unique_ptr<Vdp> vdp_;
  FakeMachine machine_;
};

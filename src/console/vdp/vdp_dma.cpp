// The three DMA modes. Each completes at once; its duration shows only in the
// busy bit of the status word and, for transfers from the 68000 bus, in the
// cycles the 68000 is stalled.
#include <algorithm>
#include <cstdint>

#include "console/vdp/vdp.h"

namespace {
constexpr int kDefaultDivider = 1792;
// Above the longest transfer at the fastest supported clock (a 64 Ki-word VRAM
// transfer at 300 %), so only a nonsensical divider reaches it; it keeps the
// 68000's 32-bit slice counter from overflowing.
constexpr int64_t kMaxStall = int64_t(1) << 24;
}  // namespace

int Vdp::dma_length() const {
  int n = regs[20] << 8 | regs[19];
  return n == 0 ? 0x10000 : n;
}

int Vdp::dma_bytes_per_line() const {
  bool active = display_enabled() && !vblank;
  if (active) return h40() ? 18 : 16;
  return h40() ? 205 : 167;
}

int64_t Vdp::transfer_cycles(int64_t bytes) const {
  if (!hardware_timing) return bytes * kLineCycles / dma_bytes_per_line();
  return transfer_end(current_time, bytes) - current_time;
}

int64_t Vdp::transfer_end(int64_t start, int64_t bytes) const {
  // The VDP gives external accesses a fixed number of slots per line: few on
  // lines it is drawing, many in blanking or with the display off. A transfer
  // takes whatever each line it crosses offers.
  const int frame_lines = pal ? 313 : 262;
  const int active_rate = h40() ? 18 : 16;
  const int blank_rate = h40() ? 205 : 167;
  const int active = active_lines();
  const bool display = display_enabled();
  int64_t t = std::max<int64_t>(start, 0);
  // Work in 1/kLineCycles byte units so that part lines stay exact.
  int64_t left = bytes * kLineCycles;
  while (left > 0) {
    const int64_t line = t / kLineCycles;
    const int64_t into = t - line * kLineCycles;
    const int rate = display && (line % frame_lines) < active ? active_rate : blank_rate;
    const int64_t line_capacity = (kLineCycles - into) * rate;
    if (left <= line_capacity) return t + (left + rate - 1) / rate;
    left -= line_capacity;
    t += kLineCycles - into;
  }
  return t;
}

void Vdp::start_dma() {
  uint8_t mode = regs[23];
  if (!(mode & 0x80)) {
    dma_from_bus();
  } else if (!(mode & 0x40)) {
    fill_armed = 1;
  } else {
    dma_copy();
  }
}

void Vdp::dma_from_bus() {
  int n = dma_length();
  uint32_t source = uint32_t((regs[23] & 0x7F) << 17 | regs[22] << 9 | regs[21] << 1);
  for (int i = 0; i < n; ++i) {
    uint16_t word = bus.dma_read ? bus.dma_read(bus.user, source) : 0;
    store_data_word(word);
    address = uint16_t(address + regs[15]);
    // The source counter carries only through its low 17 bits.
    source = ((source + 2) & 0x1FFFF) | (source & 0xFE0000);
  }
  regs[21] = uint8_t(source >> 1);
  regs[22] = uint8_t(source >> 9);
  regs[19] = regs[20] = 0;
  code &= 0x1F;

  int64_t bytes = (code & 0x0F) == 1 ? 2 * int64_t(n) : int64_t(n);
  int divider = cpu_divider > 0 ? cpu_divider : kDefaultDivider;
  int64_t cycles = transfer_cycles(bytes);
  int64_t stall = std::min(cycles * 256 / divider, kMaxStall);
  if (bus.stall_cpu && stall > 0) bus.stall_cpu(bus.user, int(stall));
}

void Vdp::dma_fill(uint16_t word) {
  int n = dma_length();
  for (int i = 0; i < n; ++i) {
    if ((code & 0x0F) == 1) {
      vram[address ^ 1] = uint8_t(word >> 8);
    } else {
      store_data_word(word);
    }
    address = uint16_t(address + regs[15]);
  }
  regs[19] = regs[20] = 0;
  code &= 0x1F;
  dma_busy_until = current_time + transfer_cycles(n);
}

void Vdp::dma_copy() {
  int n = dma_length();
  uint16_t source = uint16_t(regs[22] << 8 | regs[21]);
  for (int i = 0; i < n; ++i) {
    vram[address] = vram[source];
    address = uint16_t(address + regs[15]);
    source = uint16_t(source + 1);
  }
  regs[21] = uint8_t(source);
  regs[22] = uint8_t(source >> 8);
  regs[19] = regs[20] = 0;
  code &= 0x1F;
  // A copy reads and writes every byte, so it takes twice as long.
  dma_busy_until = current_time + transfer_cycles(int64_t(n) * 2);
}

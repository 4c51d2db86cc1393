// The write FIFO of the hardware timing profile. Data-port writes wait in a
// four-entry queue until the VDP has an access slot for them: on a drawn line
// only 16 (H32) or 18 (H40) slots, so a 68000 writing fast enough finds the
// queue full and waits for its oldest entry.
#include <algorithm>

#include "console/vdp/vdp.h"

int Vdp::fifo_pending() const {
  int pending = 0;
  for (int64_t done : fifo_done) pending += done > current_time ? 1 : 0;
  return pending;
}

uint16_t Vdp::fifo_status(uint16_t status) const {
  const int pending = fifo_pending();
  if (pending > 0) status &= ~0x0200;
  if (pending >= kFifoEntries) status |= 0x0100;
  return status;
}

void Vdp::queue_data_write() {
  const int slots = (code & 0x0F) == 1 ? 2 : 1;
  // The entry replaced is the first of the earliest done times, and the new
  // one starts after the latest: both found in one pass over the four.
  const int64_t d0 = fifo_done[0], d1 = fifo_done[1], d2 = fifo_done[2], d3 = fifo_done[3];
  int oldest_index = 0;
  int64_t oldest = d0;
  if (d1 < oldest) oldest = d1, oldest_index = 1;
  if (d2 < oldest) oldest = d2, oldest_index = 2;
  if (d3 < oldest) oldest = d3, oldest_index = 3;
  const int64_t newest = std::max(std::max(d0, d1), std::max(d2, d3));
  if (oldest > current_time) [[unlikely]] {
    // Full: the write waits until the oldest entry has gone to memory.
    const int divider = cpu_divider > 0 ? cpu_divider : 1792;
    const int64_t wait = oldest - current_time;
    const int64_t stall = (wait * 256 + divider - 1) / divider;
    if (bus.stall_cpu) bus.stall_cpu(bus.user, int(stall));
    current_time = oldest;
  }
  // Entries leave in order: this one starts once the newest before it is done.
  fifo_done[oldest_index] = fifo_entry_end(std::max(current_time, newest), slots);
}

int64_t Vdp::fifo_entry_end(int64_t start, int slots) const {
  // Nearly every entry's one or two slots fall on the line it starts on: that
  // is transfer_end's first step, taken here without its loop; an entry that
  // runs into the next line, or starts outside this frame's lines, takes the
  // whole walk.
  const int64_t line = start / kLineCycles;
  const int frame_lines = pal ? 313 : 262;
  if (start >= 0 && line < frame_lines) [[likely]] {
    const int64_t into = start - line * kLineCycles;
    const bool drawn = display_enabled() && line < active_lines();
    const int rate = drawn ? (h40() ? 18 : 16) : (h40() ? 205 : 167);
    const int64_t left = int64_t(slots) * kLineCycles;
    if (left <= (kLineCycles - into) * rate) return start + (left + rate - 1) / rate;
  }
  return transfer_end(start, slots);
}

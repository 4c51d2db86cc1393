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
  int64_t oldest = fifo_done[0];
  int oldest_index = 0;
  int64_t newest = current_time;
  for (int i = 0; i < kFifoEntries; ++i) {
    if (fifo_done[i] < oldest) {
      oldest = fifo_done[i];
      oldest_index = i;
    }
    newest = std::max(newest, fifo_done[i]);
  }
  if (oldest > current_time) {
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

int64_t Vdp::fifo_entry_end(int64_t start, int slots) {
  // transfer_end works the rate out again on every call, while writes come a
  // few at a time on one line. Within one line and one rate it ends a
  // transfer of b bytes at start + ceil(b * kLineCycles / rate) exactly when
  // that end is still on the line, so those ends are kept per line.
  const int32_t key = int32_t(regs[1] & 0x48) << 16 | int32_t(regs[12] & 0x81) << 8 | pal;
  if (key == slot_line_key_ && start >= slot_line_start_) {
    const int64_t end = start + slot_cycles_[slots - 1];
    if (end <= slot_line_start_ + kLineCycles) return end;
  }
  if (start >= 0) {
    const int64_t line = start / kLineCycles;
    const int frame_lines = pal ? 313 : 262;
    const bool drawn = display_enabled() && (line % frame_lines) < active_lines();
    const int rate = drawn ? (h40() ? 18 : 16) : (h40() ? 205 : 167);
    slot_line_key_ = key;
    slot_line_start_ = line * kLineCycles;
    slot_cycles_[0] = (kLineCycles + rate - 1) / rate;
    slot_cycles_[1] = (2 * kLineCycles + rate - 1) / rate;
  }
  return transfer_end(start, slots);
}

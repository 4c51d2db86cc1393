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
  fifo_done[oldest_index] = transfer_end(std::max(current_time, newest), slots);
}

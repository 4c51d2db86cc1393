#pragma once
// The state the hardware timing profile keeps beyond the fixed blob. It is
// appended after the blob only by a machine in that profile, so the blobs of
// the original profile stay exactly as they were.

#include <cstddef>
#include <cstdint>

#include "console/state/state_io.h"

class MegaDrive;

namespace timing_state {

constexpr uint32_t kMagic = 0x584D5451;  // "QTMX"
constexpr uint32_t kVersion = 1;
// magic, version, profile + 3 zero bytes, refresh counter, 4 FIFO entries.
constexpr size_t kBytes = 4 + 4 + 4 + 4 + 4 * 8;

struct Fields {
  uint8_t profile = 0;
  int32_t refresh_counter = 0;
  int64_t fifo_done[4] = {};
};

void write(StateWriter& w, const MegaDrive& md);
// Checks everything; the caller applies only a whole, valid extension.
bool read(StateReader& r, int64_t frame_cycles, Fields& out);
void apply(const Fields& in, MegaDrive& md);
// A blob without the extension leaves nothing queued and no refresh pending.
void apply_defaults(MegaDrive& md);

}  // namespace timing_state

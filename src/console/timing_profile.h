#pragma once
// Which timing model a machine follows. Chosen when a ROM is loaded and kept
// for the whole run: the collection's own games were tuned, patched and hooked
// against the original model, while ROMs from elsewhere expect the console's
// real raster and bus timing.

#include <cstdint>

enum class TimingProfile : uint8_t {
  // The machine's classic model: lines render at their start, DMA runs at the
  // rate in force when it starts, the buses never wait.
  Original = 0,
  // Closer to the console: late line rendering, per-line DMA rates, memory
  // refresh and Z80-area waits, the VDP write FIFO, the real Z80 bus arbitration
  // and the power-on frame in the 192-line mode.
  Hardware = 1,
};

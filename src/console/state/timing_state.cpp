#include "console/state/timing_state.h"

#include "console/megadrive.h"

namespace timing_state {

void write(StateWriter& w, const MegaDrive& md) {
  w.u32(kMagic);
  w.u32(kVersion);
  w.u8(uint8_t(md.timing_profile()));
  w.zeros(3);
  w.s32(md.refresh_counter);
  for (int64_t done : md.vdp.fifo_done) w.s64(done);
}

bool read(StateReader& r, int64_t frame_cycles, Fields& out) {
  r.require(r.u32() == kMagic);
  r.require(r.u32() == kVersion);
  out.profile = r.u8_max(uint8_t(TimingProfile::Hardware));
  r.zeros(3);
  // The counter never reaches a whole refresh period between frames.
  out.refresh_counter = r.s32_in(0, 125);
  // Four entries of at most a few lines each can never reach past the next frame.
  for (int64_t& done : out.fifo_done) done = r.s64_in(0, 2 * frame_cycles);
  return r.ok();
}

void apply(const Fields& in, MegaDrive& md) {
  md.refresh_counter = in.refresh_counter;
  for (int i = 0; i < Vdp::kFifoEntries; ++i) md.vdp.fifo_done[i] = in.fifo_done[i];
}

void apply_defaults(MegaDrive& md) {
  md.refresh_counter = 0;
  for (int64_t& done : md.vdp.fifo_done) done = 0;
}

}  // namespace timing_state

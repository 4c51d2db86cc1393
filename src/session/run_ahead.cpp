#include "session/run_ahead.h"

#include <utility>

#include "session/session.h"

bool RunAhead::run(Session& session, uint16_t pad1, uint16_t pad2, int frames) {
  if (frames < 1 || !session.loaded() || session.reconfigure_pending) return false;
  if (frames > kMaxRunAheadFrames) frames = kMaxRunAheadFrames;
  MegaDrive& machine = *session.machine;
  blob_ = machine.save_state();
  if (blob_.empty()) return false;
  // The battery RAM is outside the blob; a frame run ahead must not leave
  // its writes behind in it (nor in the save file).
  CartRam& cart = machine.cart_ram;
  cart_ram_ = cart.data;
  const uint8_t mapping = cart.mapping;
  const bool dirty = cart.dirty;

  // What the real frame left for the picture and the side bars; the frames
  // run ahead must not move the bars' animation along.
  const WideView view = session.view;
  const float bar_left = session.bar_left;
  const float bar_right = session.bar_right;
  const int split_line = session.split_line_now;
  const int dim_left = session.dim_left_now;
  const int dim_right = session.dim_right_now;
  const bool bar_black = session.bar_black_now;
  // Rewind capture and other per-frame bookkeeping belong to real frames.
  auto frame_done = std::exchange(session.frame_done, nullptr);
  // A soundtrack pack must not hear the commands of frames that are undone:
  // the real frames write them again, and a track started or faded here
  // would be started or faded twice.
  auto pack_commands = std::exchange(machine.rom_write_hook, nullptr);
  // In-between pictures of a frame that will never be shown are wasted work.
  const int32_t pictures = machine.vdp.pictures_per_frame;
  machine.vdp.pictures_per_frame = 1;

  for (int i = 0; i < frames; ++i) session.run_frame(pad1, pad2);

  machine.vdp.pictures_per_frame = pictures;
  const bool restored = machine.load_state(blob_);
  if (cart.present()) {
    cart.data.swap(cart_ram_);
    cart.mapping = mapping;
    cart.dirty = dirty;
    machine.remap_cart_ram();
  }
  session.frame_done = std::move(frame_done);
  machine.rom_write_hook = std::move(pack_commands);
  session.view = view;
  session.bar_left = bar_left;
  session.bar_right = bar_right;
  session.split_line_now = split_line;
  session.dim_left_now = dim_left;
  session.dim_right_now = dim_right;
  session.bar_black_now = bar_black;
  // The sound of the frames run ahead is never heard; the real frame's was
  // taken before them.
  machine.audio_frames = 0;
  return restored;
}

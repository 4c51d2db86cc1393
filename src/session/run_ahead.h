#pragma once
// Run-ahead: after a real frame has been run with the new buttons (and its
// sound taken), the machine is saved, one or two more frames run with the
// same buttons, and the machine is put back. The picture of the last of them
// stays in the video processor's buffer, so what is shown is where the game
// will be once it has reacted to the buttons: games that answer a press a
// frame or two later look as if they answered at once. The real timeline is
// untouched (the loaded state continues exactly as if nothing had been run).

#include <cstdint>
#include <vector>

class Session;

constexpr int kMaxRunAheadFrames = 2;

class RunAhead {
 public:
  // Runs `frames` (1..2) frames ahead of `session` with the pads of the frame
  // just run and restores the machine and the session's per-frame view of it.
  // False (nothing run) when there is nothing to run or the session is
  // between configurations, whose patches a restore would not undo.
  bool run(Session& session, uint16_t pad1, uint16_t pad2, int frames);

 private:
  std::vector<uint8_t> blob_;
  std::vector<uint8_t> cart_ram_;
};

/*
 * Runs the machine whole frames at a time for scripted level starts: plain frame runs, waits
 * bounded by a frame limit, and Start presses on pad 1 that are released again before each
 * function returns.
 */
#include "games/level_script.h"

#include "console/megadrive.h"

void run_frames(MegaDrive& md, int count) {
  for (int i = 0; i < count; ++i) md.run_frame();
}

// done is checked once more after the loop, so a limit of 0 still answers for the machine as it
// stands.
bool wait_until(MegaDrive& md, const MachineTest& done, int limit) {
  for (int i = 0; i < limit && !done(md); ++i) md.run_frame();
  return done(md);
}

void tap_start(MegaDrive& md, int after) {
  md.pads[0] = kPadStart;
  run_frames(md, 2);
  md.pads[0] = 0;
  run_frames(md, after);
}

bool press_until(MegaDrive& md, const MachineTest& target, const MachineTest& ready) {
  constexpr int kAttempts = 20;
  constexpr int kReadyFrames = 600;
  constexpr int kHoldFrames = 3;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    md.pads[0] = 0;
    if (!wait_until(md, ready, kReadyFrames)) return false;
    md.pads[0] = kPadStart;
    for (int held = 0; held < kHoldFrames; ++held) {
      md.run_frame();
      if (target(md)) {
        md.pads[0] = 0;
        return true;
      }
    }
    md.pads[0] = 0;
    md.run_frame();
  }
  return false;
}

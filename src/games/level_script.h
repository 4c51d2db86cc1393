#pragma once
// Building blocks of the level-start scripts: each runs whole frames on the
// machine, as fast as it goes, and presses Start on pad 1 the way a player
// would.

#include <cstdint>
#include <functional>

class MegaDrive;

constexpr uint16_t kPadStart = 0x80;

using MachineTest = std::function<bool(const MegaDrive&)>;

// Runs `count` frames with the pads as they are.
void run_frames(MegaDrive& md, int count);
// Runs frames until `done` holds, at most `limit` of them; the answer is the
// last check of `done`.
bool wait_until(MegaDrive& md, const MachineTest& done, int limit);
// Holds Start for 2 frames, lets go, then runs `after` more frames.
void tap_start(MegaDrive& md, int after);
// Presses Start whenever `ready` holds until `target` does: at most 20
// attempts, each waiting up to 600 frames for `ready` and then holding Start
// for up to 3 frames. False when `ready` never comes or the attempts run out.
bool press_until(MegaDrive& md, const MachineTest& target, const MachineTest& ready);

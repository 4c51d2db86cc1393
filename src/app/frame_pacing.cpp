/*
 * Turns a tick's elapsed time, the display rate and the options into how many emulated frames to
 * run, and which refresh shows a black or in-between picture. decide_frames is the only step that
 * keeps state. The FramePacer it is given carries a refresh counter for locked displays and a
 * fractional frame remainder for unlocked ones, so the same pacer must be passed every tick.
 */
#include "app/frame_pacing.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "devices/audio_pacing.h"

int round_half_away(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  // Out-of-range values, infinities included, are clamped before the cast, because converting them
  // to int would be undefined.
  if (rounded >= double(INT_MAX)) return INT_MAX;
  if (rounded <= double(INT_MIN)) return INT_MIN;
  return int(rounded);
}

int refresh_multiple(double refresh_hz) {
  return std::max(1, round_half_away(refresh_hz / kConsoleFrameRate));
}

int hfr_factor_for(bool high_frame_rate, bool black_frames, double refresh_hz) {
  if (!high_frame_rate || black_frames || !(refresh_hz >= kHfrMinimumRefresh)) return 1;
  // The +0.25 leans toward more pictures: 100 Hz gives 1.67+0.25, which rounds to 2, and 144 Hz
  // gives 2.40+0.25, which rounds to 3.
  return std::clamp(round_half_away(refresh_hz / kConsoleFrameRate + 0.25), 2, 4);
}

FrameDecision decide_frames(const FrameInput& input, FramePacer& pacer) {
  FrameDecision decision;
  const double refresh = input.refresh_hz > 0 ? input.refresh_hz : 60.0;
  decision.multiple = (input.black_frames || input.hfr_factor > 1) ? refresh_multiple(refresh) : 1;
  const int m = decision.multiple;
  // The tick is locked when the refresh lies within m Hz of m console frames; for example, 120 Hz
  // with m 2 misses 119.85 by only 0.15.
  decision.locked = input.vsync && std::fabs(refresh - m * kConsoleFrameRate) < m;
  if (decision.locked) {
    pacer.refresh_counter += 1;
    decision.phase = int(pacer.refresh_counter % unsigned(m));
  }
  decision.black_now =
      input.black_frames && decision.locked && m >= 2 && decision.phase >= std::max(1, m / 2);

  if (decision.locked && !input.fast_forward) {
    decision.frames = decision.phase == 0 ? 1 : 0;
    pacer.frame_accumulator = 0.0;
  } else {
    pacer.frame_accumulator += input.dt * kConsoleFrameRate * (input.fast_forward ? kFastForwardSpeed : 1);
    // Only whole frames run and the fraction carries over: a dt of 0.05 s gives 2.996, so 2 frames
    // run and 0.996 stays for the next tick.
    double whole = std::floor(pacer.frame_accumulator);
    pacer.frame_accumulator -= whole;
    // Frames beyond the cap are dropped rather than carried: a stall slows
    // the game down instead of making it race to catch up.
    const int cap = input.fast_forward
                        ? kMaxFramesFastForward
                        : std::clamp(input.catch_up_frames, kMaxFramesPerTick, kMaxFramesCatchUp);
    decision.frames = whole >= cap ? cap : int(whole);
  }

  if (input.hfr_factor > 1 && !input.menu_open) {
    const int f = input.hfr_factor;
    double t = 0.0;
    if (decision.locked) {
      t = double(decision.phase + 1) / m;
    } else {
      t = (input.vsync ? kHalfFrameRate / refresh : 1.0 / f) + pacer.frame_accumulator;
    }
    const int j = std::clamp(round_half_away(f * t), 1, f);
    decision.hfr_phase = j < f ? j : 0;
  }
  return decision;
}

// One formula for the whole program: sound output owns it.
double audio_trim(int queued_frames, bool recording) { return audio_rate_trim(queued_frames, recording); }

void wait_until(double start, double period, double (*now)(), void (*sleep_ms)(int)) {
  for (;;) {
    const double remaining = period - (now() - start);
    if (remaining <= 0.0) return;
    if (remaining > 0.002) sleep_ms(1);
  }
}

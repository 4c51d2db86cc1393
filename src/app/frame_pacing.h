#pragma once
// How many emulated frames a tick runs, which refresh shows what, and how
// long a pass of the main loop lasts. Pure arithmetic, kept apart from the
// App so that every display rate and option can be tried without a window.

#include <cstdint>
#include <string>

constexpr double kConsoleFrameRate = 59.92274340431231;
constexpr double kConsoleFramePeriod = 0.01668815450008311;
// Half a console frame in frame-rate units, the V-Sync offset of in-between picks.
constexpr double kHalfFrameRate = 29.961371702156153;
// Longest time a single pass may account for; stalls slow the game down.
constexpr double kMaxTickSeconds = 0.25;
constexpr int kMaxFramesPerTick = 3;
constexpr int kMaxFramesFastForward = 12;
// A slow present is made up for by at most this many frames (a quarter second).
constexpr int kMaxFramesCatchUp = 15;
constexpr int kFastForwardSpeed = 4;
// Slowest display on which in-between pictures are shown.
constexpr double kHfrMinimumRefresh = 89.0;

// Round half away from zero, as the presentation rules ask; values beyond
// the int range (or not numbers) are held inside it.
int round_half_away(double value);

// Number of display refreshes per emulated frame for black frame insertion
// or in-between pictures.
int refresh_multiple(double refresh_hz);

// The in-between factor the options and the display allow (1..4).
int hfr_factor_for(bool high_frame_rate, bool black_frames, double refresh_hz);

// Texts beside the option rows: empty while the option is off, else whether
// this display and V-Sync let it work ("120 Hz", "needs V-Sync", ...).
std::string bfi_status(bool black_frames, bool vsync, double refresh_hz);
std::string hfr_status(bool high_frame_rate, bool black_frames, double refresh_hz);

struct FrameInput {
  double dt = 0.0;  // seconds, already capped
  double refresh_hz = 60.0;
  bool vsync = false;  // the display paces the loop
  bool fast_forward = false;
  bool black_frames = false;
  int hfr_factor = 1;
  bool menu_open = false;
  // Frames the last picture's present took from this pass, when presents are
  // being skipped because they are slow: they are run now rather than
  // dropped, so the game (and its sound) keeps the console's rate.
  int catch_up_frames = 0;
};

struct FramePacer {
  double frame_accumulator = 0.0;
  unsigned refresh_counter = 0;
};

struct FrameDecision {
  int frames = 0;  // emulated frames to run now
  int multiple = 1;
  bool locked = false;  // each tick is one refresh of a multiple of the console rate
  int phase = 0;
  bool black_now = false;
  int hfr_phase = 0;  // 0 the real frame, else the in-between picture
};

// The frame-count, black-frame and in-between decisions of one tick.
FrameDecision decide_frames(const FrameInput& input, FramePacer& pacer);

// Resampling speed that keeps about 2400 queued frames (50 ms) in the
// output: a little faster when the queue is short, slower when it is long.
double audio_trim(int queued_frames, bool recording);

// Length of one loop pass when the loop paces itself.
inline double pass_period(int hfr_factor) { return 1.0 / (hfr_factor * kConsoleFrameRate); }

// Waits until `period` seconds have passed since `start`, sleeping 1 ms at a
// time while more than 2 ms remain and spinning after that.
void wait_until(double start, double period, double (*now)(), void (*sleep_ms)(int));

#include "app/frame_pacing.h"

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

// Frames run over `ticks` ticks of `dt` seconds.
int frames_over(FrameInput input, int ticks, FramePacer& pacer) {
  int frames = 0;
  for (int i = 0; i < ticks; ++i) frames += decide_frames(input, pacer).frames;
  return frames;
}

TEST(FramePacing, LockedDisplaysRunOneFramePerMultiple) {
  struct Case {
    double refresh;
    bool black_frames;
    bool locked;
    int multiple;
    const char* pattern;  // frames per tick over six ticks, 'B' for a black refresh
  };
  const Case cases[] = {
      {60.0, false, true, 1, "111111"}, {59.94, false, true, 1, "111111"}, {120.0, true, true, 2, "B1B1B1"},
      {119.0, true, true, 2, "B1B1B1"}, {180.0, true, true, 3, "BB1BB1"},  {240.0, true, true, 4, "0BB10B"},
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    FrameInput input;
    input.dt = 1.0 / c.refresh;
    input.refresh_hz = c.refresh;
    input.vsync = true;
    input.black_frames = c.black_frames;
    std::string pattern;
    for (int i = 0; i < 6; ++i) {
      const FrameDecision d = decide_frames(input, pacer);
      EXPECT_EQ(d.locked, c.locked) << c.refresh;
      EXPECT_EQ(d.multiple, c.multiple) << c.refresh;
      pattern += d.black_now ? 'B' : char('0' + d.frames);
    }
    EXPECT_EQ(pattern, c.pattern) << c.refresh;
  }
}

TEST(FramePacing, UnlockedDisplaysUseTheAccumulator) {
  struct Case {
    double refresh;
    bool vsync;
    bool black_frames;
    int ticks;
    int frames;
  };
  const Case cases[] = {
      {144.0, true, true, 144, 60},  // |144 - 119.85| >= 2: not locked
      {75.0, true, false, 75, 60},   // 75 Hz is not a multiple
      {50.0, true, false, 50, 60},   // and neither is 50 Hz
      {60.0, false, false, 60, 60},  // V-Sync off: the loop paces itself
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    FrameInput input;
    input.dt = 1.0 / c.refresh;
    input.refresh_hz = c.refresh;
    input.vsync = c.vsync;
    input.black_frames = c.black_frames;
    EXPECT_FALSE(decide_frames(input, pacer).locked) << c.refresh;
    pacer = FramePacer{};
    const int frames = frames_over(input, c.ticks, pacer);
    EXPECT_NEAR(frames, c.frames, 1) << c.refresh;
    pacer = FramePacer{};
    EXPECT_FALSE(decide_frames(input, pacer).black_now) << c.refresh;
  }
}

TEST(FramePacing, StallsAndFastForwardAreCapped) {
  FramePacer pacer;
  FrameInput input;
  input.refresh_hz = 60.0;
  input.dt = kMaxTickSeconds;  // about 15 frames' worth
  EXPECT_EQ(decide_frames(input, pacer).frames, kMaxFramesPerTick);
  EXPECT_LT(pacer.frame_accumulator, 1.0);  // the rest is dropped, not carried
  input.fast_forward = true;
  EXPECT_EQ(decide_frames(input, pacer).frames, kMaxFramesFastForward);
  pacer = FramePacer{};
  input.dt = kConsoleFramePeriod;
  EXPECT_EQ(frames_over(input, 100, pacer), 400 - 0) << "four frames per tick";
  // Fast forward bypasses the refresh lock too.
  input.vsync = true;
  pacer = FramePacer{};
  EXPECT_EQ(frames_over(input, 10, pacer), 40);
}

TEST(FramePacing, ASlowPresentIsMadeUpForButNotBeyondAQuarterSecond) {
  struct Case {
    double dt;
    int catch_up;
    bool fast_forward;
    int frames;
  };
  const Case cases[] = {
      {0.100, 7, false, 5},    // a 100 ms present: all its frames run on the next pass
      {0.100, 0, false, 3},    // an unexplained stall is capped as before
      {0.100, 2, false, 3},    // an allowance below the usual cap changes nothing
      {0.250, 40, false, 14},  // the allowance is held to a quarter second
      {0.250, 40, true, 12},   // fast forward keeps its own cap
  };
  for (const Case& c : cases) {
    FramePacer pacer;
    FrameInput input;
    input.refresh_hz = 60.0;
    input.dt = c.dt;
    input.catch_up_frames = c.catch_up;
    input.fast_forward = c.fast_forward;
    EXPECT_EQ(decide_frames(input, pacer).frames, c.frames) << c.dt << " " << c.catch_up;
  }
}

TEST(FramePacing, InBetweenPicks) {
  FrameInput input;
  input.vsync = true;
  input.refresh_hz = 120.0;
  input.dt = 1.0 / 120;
  input.hfr_factor = 2;
  FramePacer pacer;
  // Locked at 120 Hz: the refresh that runs a new frame shows the halfway
  // picture, the next one the frame itself.
  int picks[4];
  int frames[4];
  for (int i = 0; i < 4; ++i) {
    const FrameDecision d = decide_frames(input, pacer);
    picks[i] = d.hfr_phase;
    frames[i] = d.frames;
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(picks[i], frames[i] ? 1 : 0) << i;
  // A menu shows the real frame.
  input.menu_open = true;
  EXPECT_EQ(decide_frames(input, pacer).hfr_phase, 0);
  EXPECT_EQ(decide_frames(input, pacer).hfr_phase, 0);
}

TEST(FramePacing, InBetweenFactorAndRefreshMultiple) {
  struct Case {
    double refresh;
    int factor;
    int multiple;
  };
  const Case cases[] = {{60, 1, 1},  {88.9, 1, 1}, {90, 2, 2},  {100, 2, 2}, {120, 2, 2},
                        {144, 3, 2}, {165, 3, 3},  {240, 4, 4}, {360, 4, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(hfr_factor_for(true, false, c.refresh), c.factor) << c.refresh;
    EXPECT_EQ(refresh_multiple(c.refresh), c.multiple) << c.refresh;
  }
  EXPECT_EQ(hfr_factor_for(false, false, 240), 1);
  EXPECT_EQ(hfr_factor_for(true, true, 240), 1);
}

TEST(FramePacing, AudioTrimKeepsFiftyMillisecondsQueued) {
  EXPECT_DOUBLE_EQ(audio_trim(2400, false), 1.0);
  EXPECT_DOUBLE_EQ(audio_trim(0, false), 1.006);
  EXPECT_DOUBLE_EQ(audio_trim(4800, false), 0.994);
  // Far above the target the excess slows the resampling by up to 8 % more.
  EXPECT_DOUBLE_EQ(audio_trim(100000, false), 1.0 - 0.006 - 0.08);
  EXPECT_DOUBLE_EQ(audio_trim(1200, false), 1.003);
  EXPECT_DOUBLE_EQ(audio_trim(0, true), 1.0);
}

TEST(FramePacing, WaitSleepsUntilTwoMillisecondsRemainThenSpins) {
  static double now = 0;
  static std::vector<int> sleeps;
  now = 0;
  sleeps.clear();
  wait_until(
      0.0, 0.0100, [] { return now += 0.0001; },
      [](int ms) {
        sleeps.push_back(ms);
        now += ms / 1000.0;
      });
  EXPECT_GE(now, 0.0100);
  EXPECT_LT(now, 0.0105);
  EXPECT_EQ(sleeps.size(), 8u);
}

TEST(CommandLine, OptionsAndCaptureSizes) {
  const CommandLine line = parse_command_line(
      {"--game", "plw", "--capture-size", "640x360", "--autotest", "out", "script.txt", "--rom", "x.bin"});
  EXPECT_TRUE(line.error.empty());
  EXPECT_FALSE(line.help || line.version);
  EXPECT_TRUE(line.autotest);
  EXPECT_EQ(line.autotest_folder, "out");
  EXPECT_EQ(line.autotest_script, "script.txt");
  EXPECT_EQ(line.game_id, "plw");
  EXPECT_EQ(line.rom_path, "x.bin");
  EXPECT_EQ(line.capture, (platform::Size{640, 360}));

  // The autotest option needs both of its arguments.
  EXPECT_FALSE(parse_command_line({"--autotest", "out"}).autotest);
  EXPECT_TRUE(parse_command_line({"--GAME", "plw"}).game_id.empty());

  // The first argument not understood is the error; --help and --version are flags.
  struct Wrong {
    std::vector<std::string> args;
    const char* error;
  };
  const Wrong wrong[] = {
      {{"-v"}, "-v"},
      {{"--GAME", "plw"}, "--GAME"},
      {{"game.bin"}, "game.bin"},
      {{"--rom"}, "--rom"},
      {{"--game", "glh", "--capture-size"}, "--capture-size"},
      {{"--autotest", "out"}, "--autotest"},
      {{"--help", "--bogus", "--worse"}, "--bogus"},
  };
  for (const Wrong& w : wrong) EXPECT_EQ(parse_command_line(w.args).error, w.error) << w.error;
  EXPECT_TRUE(parse_command_line({"--help"}).help);
  EXPECT_TRUE(parse_command_line({"-h"}).help);
  EXPECT_TRUE(parse_command_line({"--version"}).version);
  // The rom option's value may itself look like an option.
  EXPECT_EQ(parse_command_line({"--rom", "--help"}).rom_path, "--help");

  struct Case {
    const char* text;
    platform::Size size;
  };
  const Case cases[] = {
      {"1x1", {1, 1}},
      {"4096x4096", {4096, 4096}},
      {"5000x20", {4096, 20}},
      {"99999999999999999999x2", {4096, 2}},
      {"0x10", {}},
      {"10x0", {}},
      {"-5x10", {}},
      {"10x", {}},
      {"x10", {}},
      {"10*10", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_capture_size(c.text), c.size) << c.text;
}

}  // namespace

// Black frame insertion and in-between pictures: when each applies for a
// display rate and V-Sync state, which picture each refresh shows, the texts
// beside the options, and the same choices made by the running program.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "app/frame_pacing.h"
#include "program_runner.h"
#include "video/pictures.h"

namespace {

TEST(HfrStatus, TextsForEachDisplay) {
  struct Case {
    bool black_frames;
    bool high_frame_rate;
    bool vsync;
    double refresh;
    const char* bfi;
    const char* hfr;
  };
  const Case cases[] = {
      {false, false, true, 120, "", ""},
      {true, false, true, 120, "120 Hz", ""},
      {true, false, true, 119, "119 Hz", ""},
      {true, false, true, 180, "180 Hz", ""},
      {true, false, true, 240, "240 Hz", ""},
      {true, false, true, 144, "needs 120 Hz (now 144)", ""},
      {true, false, true, 60, "needs 120 Hz (now 60)", ""},
      {true, false, true, 59.94, "needs 120 Hz (now 60)", ""},
      {true, false, false, 120, "needs V-Sync", ""},
      {true, true, true, 120, "120 Hz", "off with Black Frame Insertion"},
      {false, true, true, 60, "", "needs 100 Hz (now 60)"},
      {false, true, false, 75, "", "needs 100 Hz (now 75)"},
      {false, true, true, 88.6, "", "needs 100 Hz (now 89)"},
      {false, true, true, 90, "", "90 Hz, 1 in-between"},
      {false, true, false, 120, "", "120 Hz, 1 in-between"},
      {false, true, true, 144, "", "144 Hz, 2 in-betweens"},
      {false, true, true, 165, "", "165 Hz, 2 in-betweens"},
      {false, true, true, 240, "", "240 Hz, 3 in-betweens"},
      {false, true, true, 360, "", "360 Hz, 3 in-betweens"},
      // A rate nobody could read counts as 60 Hz.
      {true, true, true, 0, "needs 120 Hz (now 60)", "off with Black Frame Insertion"},
      {false, true, true, 0, "", "needs 100 Hz (now 60)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bfi_status(c.black_frames, c.vsync, c.refresh), c.bfi) << c.refresh;
    EXPECT_EQ(hfr_status(c.high_frame_rate, c.black_frames, c.refresh), c.hfr) << c.refresh;
  }
}

TEST(HfrStatus, RoundingHoldsOutlandishRatesInRange) {
  EXPECT_EQ(round_half_away(2.5), 3);
  EXPECT_EQ(round_half_away(-2.5), -3);
  EXPECT_EQ(round_half_away(1e300), INT_MAX);
  EXPECT_EQ(round_half_away(-1e300), INT_MIN);
  EXPECT_EQ(round_half_away(std::nan("")), 0);
  EXPECT_EQ(hfr_factor_for(true, false, 1e300), 4);
  EXPECT_EQ(hfr_status(true, false, 1e12), "2147483647 Hz, 3 in-betweens");
}

// One tick as two characters: '*' when an emulated frame ran ('.' when not,
// 'B' for a black refresh), then the picture shown (0 the frame itself).
std::string run_ticks(FrameInput input, int ticks) {
  FramePacer pacer;
  std::string pattern;
  for (int i = 0; i < ticks; ++i) {
    const FrameDecision d = decide_frames(input, pacer);
    pattern += d.black_now ? 'B' : d.frames ? '*' : '.';
    pattern += char('0' + d.hfr_phase);
  }
  return pattern;
}

TEST(HfrPhases, LockedDisplaysStepThroughThePictures) {
  struct Case {
    double refresh;
    bool black_frames;
    bool high_frame_rate;
    const char* pattern;
  };
  const Case cases[] = {
      // Halfway picture right after a new frame, then the frame.
      {120, false, true, ".0*1.0*1"},
      {119, false, true, ".0*1.0*1"},
      // One third, two thirds, the frame.
      {180, false, true, ".2.0*1.2.0*1"},
      {240, false, true, ".2.3.0*1.2.3.0*1"},
      // Black frames: bright then black halves, always the real frame.
      {120, true, false, "B0*0B0*0"},
      {180, true, false, "B0B0*0B0B0*0"},
      {240, true, false, ".0B0B0*0.0B0B0*0"},
      // Both asked for: black frames win.
      {120, true, true, "B0*0B0*0"},
  };
  for (const Case& c : cases) {
    FrameInput input;
    input.vsync = true;
    input.refresh_hz = c.refresh;
    input.dt = 1.0 / c.refresh;
    input.black_frames = c.black_frames;
    input.hfr_factor = hfr_factor_for(c.high_frame_rate, c.black_frames, c.refresh);
    EXPECT_EQ(run_ticks(input, int(std::string(c.pattern).size() / 2)), c.pattern) << c.refresh;
  }
}

TEST(HfrPhases, BlackFramesNeedALockedMultiple) {
  struct Case {
    double refresh;
    bool vsync;
  };
  // Not locked: 144 Hz is no multiple, V-Sync off leaves the loop to pace
  // itself, 60 Hz is a multiple of one, and an unknown rate reads as 60.
  const Case cases[] = {{144, true}, {120, false}, {240, false}, {60, true}, {59.94, true}, {0, true}};
  for (const Case& c : cases) {
    FrameInput input;
    input.vsync = c.vsync;
    input.refresh_hz = c.refresh;
    input.dt = c.refresh > 0 ? 1.0 / c.refresh : kConsoleFramePeriod;
    input.black_frames = true;
    const std::string pattern = run_ticks(input, 240);
    EXPECT_EQ(pattern.find('B'), std::string::npos) << c.refresh << (c.vsync ? " vsync" : "");
  }
}

// Unlocked displays cannot follow a fixed pattern; what matters is that the
// scene shown never steps back, stays less than one frame behind the newest
// frame, and that every picture shown exists.
TEST(HfrPhases, UnlockedDisplaysShowTheSceneInOrder) {
  struct Case {
    double refresh;
    bool vsync;
  };
  const Case cases[] = {{144, true}, {165, true}, {100, true}, {144, false}, {240, false}, {90, false}};
  for (const Case& c : cases) {
    FrameInput input;
    input.vsync = c.vsync;
    input.refresh_hz = c.refresh;
    input.hfr_factor = hfr_factor_for(true, false, c.refresh);
    ASSERT_GT(input.hfr_factor, 1) << c.refresh;
    // Without V-Sync each pass lasts one in-between step.
    input.dt = c.vsync ? 1.0 / c.refresh : pass_period(input.hfr_factor);
    FramePacer pacer;
    int frames = 0;
    double shown_before = -1.0;
    int in_betweens = 0;
    for (int tick = 0; tick < 600; ++tick) {
      const FrameDecision d = decide_frames(input, pacer);
      ASSERT_FALSE(d.locked) << c.refresh;
      ASSERT_GE(d.hfr_phase, 0);
      ASSERT_LT(d.hfr_phase, input.hfr_factor);
      frames += d.frames;
      if (frames == 0) continue;
      const int part = d.hfr_phase == 0 ? input.hfr_factor : d.hfr_phase;
      const double shown = frames - 1 + double(part) / input.hfr_factor;
      EXPECT_GE(shown, shown_before) << c.refresh << " tick " << tick;
      EXPECT_GT(shown, frames - 1.0) << c.refresh << " tick " << tick;
      shown_before = shown;
      in_betweens += d.hfr_phase != 0 ? 1 : 0;
    }
    EXPECT_NEAR(frames, 600 * input.dt * kConsoleFrameRate, 1.0) << c.refresh;
    EXPECT_GT(in_betweens, 0) << c.refresh;
  }
}

TEST(HfrPhases, MenusAndFactorOneShowTheFrame) {
  FrameInput input;
  input.vsync = true;
  input.refresh_hz = 240;
  input.dt = 1.0 / 240;
  input.hfr_factor = 4;
  input.menu_open = true;
  EXPECT_EQ(run_ticks(input, 8), ".0.0.0*0.0.0.0*0");
  input.menu_open = false;
  input.hfr_factor = 1;  // fast forward, rewind or capture
  const std::string pattern = run_ticks(input, 16);
  for (size_t i = 1; i < pattern.size(); i += 2) EXPECT_EQ(pattern[i], '0') << pattern;
}

// ---- The running program ----

const fs::path kHelloWorld = fs::path(QC_TESTDATA_DIR) / "roms" / "sgdk-hello-world.bin";

bool all_black(const fs::path& shot) {
  DecodedPicture picture;
  if (!load_picture_file(shot, &picture) || picture.argb.empty()) return false;
  for (uint32_t pixel : picture.argb) {
    if ((pixel & 0xFFFFFF) != 0) return false;
  }
  return true;
}

TEST(HfrProgram, RefreshRatesDecidePicturesAndBlackFrames) {
  ProgramFolder folder;
  ASSERT_TRUE(folder.ok());
  // Scripted ticks are display refreshes here; marks report the picks of
  // the tick before them.
  const std::string script =
      "0 set refresh=120\n"
      "0 set high_frame_rate=1\n"
      "20 mark a\n21 mark b\n22 mark c\n"
      "30 set refresh=240\n"
      "40 mark d\n41 mark e\n42 mark f\n43 mark g\n44 mark h\n"
      "50 set refresh=60\n"
      "60 mark i\n"
      "61 set high_frame_rate=0\n"
      "61 set black_frames=1\n"
      "61 set refresh=120\n"
      "70 shot first\n71 shot second\n"
      "72 set refresh=144\n"
      "80 shot third\n81 shot fourth\n"
      "90 mark j\n91 quit\n";
  const ScriptRun run =
      run_script(folder, script, {"--capture-size", "320x224", "--rom", kHelloWorld.string()});
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.marks.size(), 10u);
  const auto& m = run.marks;
  // 120 Hz: the factor reaches the machine, frames run every second tick and
  // the halfway picture follows each new one.
  EXPECT_EQ(m[0].pick.substr(2), "2");
  EXPECT_NE(m[0].pick, m[1].pick);
  EXPECT_EQ(m[0].pick, m[2].pick);
  EXPECT_EQ(m[2].runs - m[0].runs, 1u);
  // 240 Hz: four pictures, each shown once in any four ticks, and one frame.
  std::string phases;
  for (int i = 3; i < 7; ++i) {
    EXPECT_EQ(m[i].pick.substr(2), "4");
    phases += m[i].pick[0];
  }
  EXPECT_TRUE(std::is_permutation(phases.begin(), phases.end(), std::string("0123").begin())) << phases;
  EXPECT_EQ(m[7].runs - m[3].runs, 1u);
  // 60 Hz: no in-between pictures.
  EXPECT_EQ(m[8].pick, "0/1");
  // Black frames at 120 Hz: of two neighbouring refreshes one is black.
  EXPECT_NE(all_black(run.out / "first.png"), all_black(run.out / "second.png"));
  // At 144 Hz they cannot be locked, so none is.
  EXPECT_FALSE(all_black(run.out / "third.png"));
  EXPECT_FALSE(all_black(run.out / "fourth.png"));
  EXPECT_EQ(m[9].pick, "0/1");
}

}  // namespace

#include "app/present_skip.h"

#include <gtest/gtest.h>

namespace {

constexpr double kPeriod = 1.0 / 59.92274340431231;

struct SkipRun {
  int presents = 0;
  int longest_gap = 0;
};

// `passes` passes of `work` seconds each, a present costing `present`.
SkipRun simulate(PresentSkipper& skipper, int passes, double work, double present) {
  SkipRun run;
  int gap = 0;
  for (int i = 0; i < passes; ++i) {
    if (skipper.should_present(work, kPeriod)) {
      skipper.presented(present);
      run.presents += 1;
      gap = 0;
    } else {
      run.longest_gap = std::max(run.longest_gap, ++gap);
    }
  }
  return run;
}

TEST(PresentSkipper, PresentsAsOftenAsTheTimeLeftByTheGamePays) {
  struct Case {
    double work;
    double present;
    int min_presents;  // of 600 passes
    int max_presents;
  };
  const Case cases[] = {
      {0.004, 0.004, 600, 600},  // both fit: every pass
      {0.005, 0.040, 140, 220},  // 11.7 ms left per pass pays a 40 ms picture every 3.4 passes
      {0.010, 0.030, 110, 190},  // 6.7 ms left: every 4.5 passes
      {0.020, 0.040, 100, 100},  // the game alone overruns: the floor of one picture in six
  };
  for (const Case& c : cases) {
    PresentSkipper skipper;
    const SkipRun run = simulate(skipper, 600, c.work, c.present);
    EXPECT_GE(run.presents, c.min_presents) << c.work << " " << c.present;
    EXPECT_LE(run.presents, c.max_presents) << c.work << " " << c.present;
    EXPECT_LE(run.longest_gap, kMaxSkippedInRow);
  }
}

TEST(PresentSkipper, DrawingThatBecomesCheapPresentsEveryPassAgain) {
  PresentSkipper skipper;
  simulate(skipper, 300, 0.005, 0.040);
  // A smaller window: the smoothed cost comes down within a few dozen pictures.
  simulate(skipper, 300, 0.005, 0.003);
  EXPECT_EQ(simulate(skipper, 100, 0.005, 0.003).presents, 100);
  skipper.reset();
  EXPECT_TRUE(skipper.should_present(0.020, kPeriod)) << "nothing measured: present";
}

}  // namespace

// What loading a save state does to a run: the marker decides whether the
// run goes on counting, and the state word comes back with it.

#include <gtest/gtest.h>

#include <memory>

#include "achievements/achievement_engine.h"
#include "console/megadrive.h"

namespace {

TEST(StateMarker, WrittenFromTheRun) {
  AchievementEngine engine;
  // The marker is "a", then 1 or 0 for active, then ".", then run_state as eight lowercase hex
  // digits: 0x2A gives "a1.0000002a".
  EXPECT_EQ(engine.state_marker(), "a0.00000000");
  engine.tracker.active = true;
  engine.tracker.run_state = 0xDEADBEEF;
  EXPECT_EQ(engine.state_marker(), "a1.deadbeef");
  engine.tracker.run_state = 0x2A;
  EXPECT_EQ(engine.state_marker(), "a1.0000002a");
}

TEST(StateMarker, LoadingTable) {
  struct Case {
    const char* marker;
    bool setting_on;
    bool active;
    uint32_t run_state;
    bool notice;
  };
  // Per the rows, the run stays active only with an "a1" prefix and the setting on. The third
  // character is skipped whatever it is, the hex digits after it are read until a non-hex
  // character, and only the last eight count. A notice is due when the setting is on but the run
  // cannot go on. The run state is read even when tracking ends up off.
  const Case cases[] = {
      {"a1.0000002a", true, true, 0x2A, false},
      {"a1.0000002a", false, false, 0x2A, false},  // setting now off: off, and nothing said
      {"a0.00000007", true, false, 7, true},
      {"a0.00000007", false, false, 7, false},
      {"", true, false, 0, true},
      {"", false, false, 0, false},
      {"a1", true, false, 0, true},  // too short to count
      {"a1.", true, true, 0, false},
      {"b1.0000002a", true, false, 0, true},
      {"A1.0000002a", true, false, 0, true},
      {"a1.DEADbeef", true, true, 0xDEADBEEF, false},
      {"a1.12zz", true, true, 0x12, false},
      {"a1.123456789a", true, true, 0x3456789A, false},  // only the last eight digits fit
      {"a1xffffffff", true, true, 0xFFFFFFFF, false},
      {"a2.00000001", true, false, 1, true},
  };
  auto md = std::make_unique<MegaDrive>();
  // This byte shows that every load, whatever its outcome, copies the RAM into prev_ram.
  md->ram[0xFFFF] = 0x5A;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    SCOPED_TRACE(c.setting_on);
    AchievementEngine engine;
    // Tracking starts in the opposite state, so every row proves that loading sets it.
    engine.tracker.active = !c.active;
    engine.tracker.resumed = 1;
    engine.tracker.run_state = 0x99;
    engine.tracker.scratch.fill(3);
    engine.tracker.unlocks = {1};
    // The return value says whether a notice is due.
    EXPECT_EQ(engine.load_state_marker(c.marker, c.setting_on, *md), c.notice);
    EXPECT_EQ(engine.tracker.active, c.active);
    EXPECT_EQ(engine.tracker.run_state, c.run_state);
    // Whatever the marker, loading clears resumed, scratch and pending reports, and bumps epoch
    // once.
    EXPECT_EQ(engine.tracker.resumed, 0);
    EXPECT_EQ(engine.tracker.epoch, 1);
    EXPECT_EQ(engine.tracker.scratch, (std::array<uint8_t, 128>{}));
    EXPECT_FALSE(engine.tracker.has_reports());
    ASSERT_EQ(engine.tracker.prev_ram.size(), 0x10000u);
    EXPECT_EQ(engine.tracker.prev_ram[0xFFFF], 0x5A);
  }
}

TEST(StateMarker, RoundTripKeepsTheRun) {
  auto md = std::make_unique<MegaDrive>();
  AchievementEngine saving;
  saving.restart_tracking(true, md.get());
  saving.tracker.run_state = 0x80000001;
  AchievementEngine loading;
  // A marker written from an active run loads without a notice and brings back the same state
  // word.
  EXPECT_FALSE(loading.load_state_marker(saving.state_marker(), true, *md));
  EXPECT_TRUE(loading.tracker.active);
  EXPECT_EQ(loading.tracker.run_state, 0x80000001u);
}

}  // namespace

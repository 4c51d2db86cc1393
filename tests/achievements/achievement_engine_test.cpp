// The engine's counting rules: what one frame's reports do to progress,
// unlocks, pop-ups and the file, and the collection-wide achievements.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "achievements/achievement_engine.h"
#include "achievements/scripted_module.h"
#include "console/megadrive.h"

namespace {

// Every unlock in these fixtures gets this value from the date source, so stored dates compare
// exactly.
constexpr char kToday[] = "2024-03-09";

// Index: 0 final, 1 twospots (bit set, goal 2), 2 juggler (count, goal 30),
// 3 noscratch (no goal).
std::vector<AchievementDef> game_a_defs() {
  // Ids get the "glh_" prefix, giving glh_final and the others, and the number is each goal.
  std::vector<AchievementDef> defs =
      scripted_defs("glh", {{"final", 0}, {"twospots", 2}, {"juggler", 30}, {"noscratch", 0}});
  // Marks twospots as a bit-set achievement. The cases below show it unlocking when the count of
  // set bits reaches its goal of 2: a value of 1 does not unlock, while 3 and 0x40000001 do.
  defs[1].bits = 1;
  return defs;
}

// One row of the frame table: stored progress before the frame, the reports the module's check
// makes, and the expected progress, unlocked ids and pop-up count afterwards.
struct FrameCase {
  const char* name;
  std::map<std::string, int32_t> progress_before;
  std::function<void(AchievementTracker&)> report;
  std::map<std::string, int32_t> progress_after;  // only the ids named here are compared
  std::set<std::string> unlocked_after;
  // Pop-ups queued by that frame alone, because the loop clears them before each row.
  size_t popups;
};

class EngineFixture : public ::testing::Test {
 protected:
  // The date source must be set before anything unlocks. Restarting with tracking on copies the
  // RAM and lets frame() run checks; the inactive-tracker test shows the opposite case.
  void SetUp() override {
    engine.set_date_source([] { return std::string(kToday); });
    engine.restart_tracking(true, md.get());
  }
  // One frame whose check reports what `report` adds.
  void run_frame(const std::function<void(AchievementTracker&)>& report) {
    // `report` is captured by value because next_check outlives this call.
    module.next_check = [report](const MegaDrive&, AchievementTracker& t) { report(t); };
    // frame() runs the module's check on the tracker and then applies whatever it reported.
    engine.frame(module, *md);
  }

  std::unique_ptr<MegaDrive> md = std::make_unique<MegaDrive>();
  ScriptedModule module{"glh", game_a_defs()};
  AchievementEngine engine;
};

TEST_F(EngineFixture, OneFrameOfReports) {
  // All rows share the fixture's engine; the loop below resets its store and pop-ups between rows.
  const FrameCase cases[] = {
      {"nothing reported", {}, [](AchievementTracker&) {}, {}, {}, 0},
      {"direct unlock", {}, [](AchievementTracker& t) { t.unlocks.push_back(0); }, {}, {"glh_final"}, 1},
      {"same id twice in one frame queues one pop-up",
       {},
       [](AchievementTracker& t) {
         // The same index twice in one frame gives one unlock and one pop-up.
         t.unlocks = {0, 0};
       },
       {},
       {"glh_final"},
       1},
      {"index outside the list is ignored",
       {},
       [](AchievementTracker& t) {
         // Index 4 is past the four definitions and -1 is before them; every kind of report with
         // an out-of-range index is dropped.
         t.unlocks = {4, -1};
         t.increments = {99};
         t.progress_max = {{-2, 5}};
         // bit_sets pairs are (achievement index, bit number), as the rows below show.
         t.bit_sets = {{7, 0}};
       },
       {},
       {},
       0},
      {"progress keeps the larger value",
       {{"glh_juggler", 12}},
       [](AchievementTracker& t) {
         // progress_max pairs are (index, value); the store keeps the largest of 12, 7, 15 and 9,
         // which is 15.
         t.progress_max = {{2, 7}, {2, 15}, {2, 9}};
       },
       {{"glh_juggler", 15}},
       {},
       0},
      {"progress never reaches a goal by itself",
       {},
       [](AchievementTracker& t) {
         // A reported maximum of 40 is stored past the goal of 30, yet progress_max alone does not
         // unlock.
         t.progress_max = {{2, 40}};
       },
       {{"glh_juggler", 40}},
       {},
       0},
      {"increment reaching the goal unlocks",
       {{"glh_juggler", 29}},
       [](AchievementTracker& t) { t.increments = {2}; },
       {{"glh_juggler", 30}},
       {"glh_juggler"},
       1},
      {"increment below the goal only counts",
       {{"glh_juggler", 10}},
       [](AchievementTracker& t) {
         // Index 2 reported twice adds one each time: 10 becomes 12.
         t.increments = {2, 2};
       },
       {{"glh_juggler", 12}},
       {},
       0},
      {"increment without a goal never unlocks",
       {{"glh_noscratch", 500}},
       [](AchievementTracker& t) { t.increments = {3}; },
       {{"glh_noscratch", 501}},
       {},
       0},
      {"increment at the top holds there",
       {{"glh_noscratch", INT32_MAX}},
       [](AchievementTracker& t) { t.increments = {3}; },
       {{"glh_noscratch", INT32_MAX}},
       {},
       0},
      {"one bit of two",
       {},
       [](AchievementTracker& t) {
         // Bit 0 alone gives 1, which is one set bit of the two needed.
         t.bit_sets = {{1, 0}};
       },
       {{"glh_twospots", 1}},
       {},
       0},
      {"bits 0 and 1 together unlock",
       {},
       [](AchievementTracker& t) {
         // Bits 0 and 1 give 0b11 = 3, two set bits, which meets the goal.
         t.bit_sets = {{1, 0}, {1, 1}};
       },
       {{"glh_twospots", 3}},
       {"glh_twospots"},
       1},
      {"second bit in a later frame unlocks",
       {{"glh_twospots", 2}},
       [](AchievementTracker& t) {
         // A stored 2 (bit 1) with bit 0 added becomes 3, so the unlock can span frames.
         t.bit_sets = {{1, 0}};
       },
       {{"glh_twospots", 3}},
       {"glh_twospots"},
       1},
      {"bit 31 and negative bits are ignored",
       {{"glh_twospots", 1}},
       [](AchievementTracker& t) {
         // Bit 31 would be the sign bit of the int32_t value, and bits -1 and 32 lie outside it;
         // all three leave the value at 1.
         t.bit_sets = {{1, 31}, {1, -1}, {1, 32}};
       },
       {{"glh_twospots", 1}},
       {},
       0},
      {"bit 30 counts",
       {{"glh_twospots", 1}},
       [](AchievementTracker& t) {
         // 1 | (1 << 30) = 0x40000001, two set bits, so this unlocks.
         t.bit_sets = {{1, 30}};
       },
       {{"glh_twospots", 0x40000001}},
       {"glh_twospots"},
       1},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset, unlocks and progress from earlier rows would carry into later ones.
    engine.store = {};
    engine.popups.clear();
    engine.store.progress = c.progress_before;
    run_frame(c.report);
    // Only ids named in progress_after are checked; the rest are not compared.
    for (const auto& [id, value] : c.progress_after) EXPECT_EQ(engine.store.progress[id], value) << id;
    std::set<std::string> unlocked;
    // Every unlock made in the frame must carry the date source's value.
    for (const auto& [id, date] : engine.store.unlocked) {
      unlocked.insert(id);
      EXPECT_EQ(date, kToday);
    }
    EXPECT_EQ(unlocked, c.unlocked_after);
    EXPECT_EQ(engine.popups.size(), c.popups);
    // The tracker's reports are expected to be used up by frame(), so the next frame cannot apply
    // them again.
    EXPECT_FALSE(engine.tracker.has_reports());
  }
}

TEST_F(EngineFixture, PopUpCarriesTheDefinitionsTexts) {
  // Index 2 is juggler; the expected texts are "Title " and "Does " followed by the name.
  run_frame([](AchievementTracker& t) { t.unlocks.push_back(2); });
  ASSERT_EQ(engine.popups.size(), 1u);
  EXPECT_EQ(engine.popups[0].title, "Title juggler");
  EXPECT_EQ(engine.popups[0].description, "Does juggler");
  // A new pop-up starts with an age of zero.
  EXPECT_EQ(engine.popups[0].age, 0.0f);
}

TEST_F(EngineFixture, UnlockIsNeverRepeatedOrTakenBack) {
  EXPECT_TRUE(engine.unlock("glh_final", "t", "d"));
  // Changing the date source shows whether a second unlock would overwrite the first date.
  engine.set_date_source([] { return std::string("2030-01-01"); });
  // A repeated unlock returns false, keeps the first date and queues no second pop-up.
  EXPECT_FALSE(engine.unlock("glh_final", "t", "d"));
  EXPECT_EQ(engine.store.unlocked["glh_final"], kToday);
  EXPECT_EQ(engine.popups.size(), 1u);
}

TEST_F(EngineFixture, InactiveTrackerNeitherChecksNorCopiesRam) {
  // Restarting with tracking off replaces the active run started in SetUp.
  engine.restart_tracking(false, md.get());
  // RAM changed after the restart shows whether frame() copies it.
  md->ram[5] = 0x77;
  run_frame([](AchievementTracker& t) { t.unlocks.push_back(0); });
  // No check ran, and prev_ram still holds the copy made at restart, where byte 5 was 0.
  EXPECT_EQ(module.checks, 0);
  EXPECT_EQ(engine.tracker.prev_ram[5], 0);
  EXPECT_TRUE(engine.store.unlocked.empty());
}

TEST_F(EngineFixture, CheckSeesLastFramesRamThenItIsCopied) {
  // Set after SetUp's restart copied the RAM, so prev_ram still has 0 at this address.
  md->ram[0x1234] = 9;
  uint8_t seen = 0xFF;
  size_t seen_size = 0;
  // The check records prev_ram as it looks during the check itself.
  module.next_check = [&](const MegaDrive&, AchievementTracker& t) {
    seen_size = t.prev_ram.size();
    seen = t.prev_ram[0x1234];
  };
  engine.frame(module, *md);
  EXPECT_EQ(seen_size, 0x10000u);
  // During the check, prev_ram still holds the earlier RAM.
  EXPECT_EQ(seen, 0);  // the RAM at the start of the run
  // After the check, the current RAM is copied in, so the next frame's check sees this frame's
  // RAM.
  EXPECT_EQ(engine.tracker.prev_ram[0x1234], 9);
}

TEST(EngineTracking, RestartLevelSelectAndSwitchTable) {
  auto md = std::make_unique<MegaDrive>();
  // A marked byte shows whether prev_ram was copied from this console.
  md->ram[0] = 0xAB;
  struct Case {
    const char* name;
    std::function<void(AchievementEngine&, const MegaDrive*)> act;
    bool active;
    uint32_t run_state;
    // Expected prev_ram size, where 0 means the copy was emptied.
    size_t ram_bytes;
  };
  const Case cases[] = {
      {"game start with the setting on",
       [](AchievementEngine& e, const MegaDrive* m) { e.restart_tracking(true, m); }, true, 0, 0x10000},
      {"game start with the setting off",
       [](AchievementEngine& e, const MegaDrive* m) { e.restart_tracking(false, m); }, false, 0, 0x10000},
      {"no game running", [](AchievementEngine& e, const MegaDrive*) { e.restart_tracking(true, nullptr); },
       true, 0, 0},
      {"level-select start",
       [](AchievementEngine& e, const MegaDrive* m) {
         // A level-select start restarts with tracking off, and the caller then sets resumed; the
         // expected results match a plain start with the setting off.
         e.restart_tracking(false, m);
         e.tracker.resumed = 1;
       },
       false, 0, 0x10000},
      {"setting switched", [](AchievementEngine& e, const MegaDrive*) { e.stop_tracking(); }, false, 0x55, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AchievementEngine engine;
    // Each field is dirtied before the action, so every reset is visible in the checks below.
    engine.tracker.active = true;
    engine.tracker.run_state = 0x55;
    engine.tracker.scratch.fill(0x11);
    engine.tracker.increments = {1};
    engine.tracker.prev_ram.assign(10, 1);
    c.act(engine, md.get());
    EXPECT_EQ(engine.tracker.active, c.active);
    EXPECT_EQ(engine.tracker.run_state, c.run_state);
    // Each restart or stop on a fresh engine is expected to leave epoch at 1.
    EXPECT_EQ(engine.tracker.epoch, 1);
    EXPECT_EQ(engine.tracker.scratch, (std::array<uint8_t, 128>{}));
    // A restart with a console copies its 0x10000 bytes; a restart without one, or a stop, empties
    // the copy. A stop keeps run_state at 0x55.
    ASSERT_EQ(engine.tracker.prev_ram.size(), c.ram_bytes);
    if (c.ram_bytes) {
      EXPECT_EQ(engine.tracker.prev_ram[0], 0xAB);
    }
  }
}

// ---- The collection ----

class CollectionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.set_date_source([] { return std::string(kToday); });
    // With these three games registered, the collection achievements count their finals and all of
    // their definitions.
    engine.set_games({&a, &b, &c});
  }
  // Each definition is unlocked with its own title and description.
  void unlock_all_of(const ScriptedModule& game) {
    for (const AchievementDef& def : game.achievements()) engine.unlock(def.id, def.title, def.description);
  }

  ScriptedModule a{"glh", scripted_defs("glh", {{"boss1", 0}, {"final", 0}})};
  ScriptedModule b{"plw", scripted_defs("plw", {{"final", 0}, {"key", 0}})};
  ScriptedModule c{"stk", scripted_defs("stk", {{"final", 0}})};
  AchievementEngine engine;
};

// Both orders must count the finals one by one, 1 to 3, and unlock the tour only at the third.
TEST_F(CollectionFixture, GrandTourCountsFinishesInAnyOrder) {
  const char* orders[][3] = {{"glh_final", "plw_final", "stk_final"},
                             {"stk_final", "glh_final", "plw_final"}};
  for (const auto& order : orders) {
    engine.store = {};
    engine.popups.clear();
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(engine.store.unlocked.count("all_grandtour"));
      engine.unlock(order[i], "t", "d");
      EXPECT_EQ(engine.store.progress["all_grandtour"], i + 1);
    }
    EXPECT_EQ(engine.store.unlocked["all_grandtour"], kToday);
    // Three final pop-ups plus the tour's own make 4, with the tour last.
    ASSERT_EQ(engine.popups.size(), 4u);
    EXPECT_EQ(engine.popups[3].title, "Grand Tour");
    // Completionist still waits for glh_boss1 and plw_key.
    EXPECT_FALSE(engine.store.unlocked.count("all_complete"));
  }
}

TEST_F(CollectionFixture, CompletionistNeedsEveryGameAchievementAndTheTour) {
  unlock_all_of(a);
  unlock_all_of(b);
  // Everything but one of game C's: game C's only one is its final.
  EXPECT_FALSE(engine.store.unlocked.count("all_grandtour"));
  unlock_all_of(c);
  EXPECT_TRUE(engine.store.unlocked.count("all_grandtour"));
  EXPECT_TRUE(engine.store.unlocked.count("all_complete"));
  ASSERT_GE(engine.popups.size(), 2u);
  // Within the same unlock call, the tour's pop-up comes just before Completionist's, at the end
  // of the queue.
  EXPECT_EQ(engine.popups[engine.popups.size() - 2].title, "Grand Tour");
  EXPECT_EQ(engine.popups.back().title, "Completionist");
}

// The last missing achievement is plw_key, which is not a final; Completionist follows it all the
// same.
TEST_F(CollectionFixture, CompletionistWaitsForTheLastMissingOne) {
  engine.unlock("glh_final", "t", "d");
  engine.unlock("plw_final", "t", "d");
  engine.unlock("stk_final", "t", "d");
  engine.unlock("glh_boss1", "t", "d");
  EXPECT_FALSE(engine.store.unlocked.count("all_complete"));
  engine.unlock("plw_key", "t", "d");
  EXPECT_TRUE(engine.store.unlocked.count("all_complete"));
}

TEST_F(CollectionFixture, GrandTourProgressNeverDrops) {
  engine.store.progress["all_grandtour"] = 3;  // from an older file
  engine.unlock("glh_final", "t", "d");
  // One final would count 1, but the stored 3 is kept because it is the larger value.
  EXPECT_EQ(engine.store.progress["all_grandtour"], 3);
  // A count of 3 at the goal, read from a file, does not unlock by itself.
  EXPECT_FALSE(engine.store.unlocked.count("all_grandtour"));
}

TEST(CollectionList, TwoInOrder) {
  const std::vector<AchievementDef> defs = collection_achievements();
  // Exactly two collection achievements, in this order; Grand Tour has a goal of 3 and
  // Completionist a goal of 0.
  ASSERT_EQ(defs.size(), 2u);
  EXPECT_EQ(defs[0].id, "all_grandtour");
  EXPECT_EQ(defs[0].title, "Grand Tour");
  EXPECT_EQ(defs[0].description, "Finish all three games.");
  EXPECT_EQ(defs[0].goal, 3);
  EXPECT_EQ(defs[1].id, "all_complete");
  EXPECT_EQ(defs[1].title, "Completionist");
  EXPECT_EQ(defs[1].description, "Unlock every other achievement.");
  EXPECT_EQ(defs[1].goal, 0);
}

}  // namespace

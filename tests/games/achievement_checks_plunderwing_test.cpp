// Plunderwing's achievement list and its per-frame checks, driven by RAM
// scripts that stand in for the game's modes.

#include <gtest/gtest.h>

#include "games/achievement_checks_rig.h"
#include "games/plunderwing.h"

namespace {

// Work RAM addresses the scripts write. kScoreHigh is poked as a long and kScoreLow as a word. The
// score case expects nothing at 99990 and 9, and an unlock once the low part reaches 10.
constexpr uint32_t kMode = 0xFFFF19, kPause = 0xFFEE50, kArea = 0xFF8F54, kEntry = 0xFF8F56, kExit = 0xFF8F74,
                   kHealth = 0xFF8F96, kLives = 0xFF8F98, kAmmo = 0xFF8F90, kPowerMode = 0xFFEE62,
                   kScoreHigh = 0xFFEF34, kScoreLow = 0xFF8F7A, kTravel = 0xFFA344, kPlayerState = 0xFFA2C2,
                   kPlayerY = 0xFFA2D4, kClimbing = 0xFFEE43, kKeepHeight = 0xFFEE03, kAnchors = 0xFF9C00;

// Achievement indexes in list order. ListMatchesTheCollection pairs each index with its id by
// position, and the scripts' expected unlocks, progress and increments name achievements by these
// values.
enum {
  kKey,
  kGift,
  kBoss1,
  kBoss2,
  kBoss3,
  kBoss4,
  kFinal,
  kSteel,
  kUntouchable,
  kRide,
  kPowerUp,
  kRampage,
  kClimber,
  kHitch,
  kWall,
  kFullAmmo,
  kFlyer,
  kScore
};

// Three-step openings that end in mode 5 with 3 lives and 4 health. kNewGame and kContinued differ
// only in their first mode, 12 against 16. The cases that reach mode 9 expect kUntouchable only
// after kNewGame. kPlaying skips the opening altogether.
const std::vector<Step> kNewGame = {
    {{B(kMode, 12), W(kLives, 3), W(kHealth, 4)}}, {{B(kMode, 14)}}, {{B(kMode, 5)}}};
const std::vector<Step> kContinued = {
    {{B(kMode, 16), W(kLives, 3), W(kHealth, 4)}}, {{B(kMode, 14)}}, {{B(kMode, 5)}}};
const std::vector<Step> kPlaying = {{{B(kMode, 5), W(kLives, 3), W(kHealth, 4)}}};

// Every entry needs a title and a description, and none uses bits. Only kRampage, kFullAmmo and
// kFlyer carry goals, of 5, 95 and 15.
TEST(PlunderwingAchievements, ListMatchesTheCollection) {
  const std::vector<AchievementDef> defs = Plunderwing().achievements();
  const char* ids[] = {"plw_key",      "plw_gift",    "plw_boss1",   "plw_boss2",       "plw_boss3",
                       "plw_boss4",    "plw_final",   "plw_steel",   "plw_untouchable", "plw_ride",
                       "plw_powerup",  "plw_rampage", "plw_climber", "plw_hitch",       "plw_wall",
                       "plw_fullammo", "plw_flyer",   "plw_score"};
  ASSERT_EQ(defs.size(), std::size(ids));
  for (size_t i = 0; i < defs.size(); ++i) {
    EXPECT_EQ(defs[i].id, ids[i]);
    EXPECT_FALSE(defs[i].title.empty());
    EXPECT_FALSE(defs[i].description.empty());
    EXPECT_EQ(defs[i].goal, i == kRampage ? 5 : i == kFullAmmo ? 95 : i == kFlyer ? 15 : 0) << ids[i];
    EXPECT_EQ(defs[i].bits, 0) << ids[i];
  }
}

TEST(PlunderwingAchievements, RunScripts) {
  // Each case joins a shared opening to its own steps with then. Lives falling from 3 to 2, or a
  // pass through mode 15, withholds kUntouchable while kFinal still unlocks. Health falling from 4
  // to 1 withholds nothing. A set pause byte, mode 14, or a wall flag outside area 3 files
  // nothing. The step in mode 8 still lets boss flags count. Ammo rising from 95 to 99 does not
  // unlock kFullAmmo a second time.
  const ScriptCase cases[] = {
      {"new game finished untouched", then(kNewGame, {{{B(kMode, 9)}, {kFinal, kUntouchable}}})},
      {"continued run", then(kContinued, {{{B(kMode, 9)}, {kFinal}}})},
      {"a lost life", then(kNewGame, {{{W(kLives, 2)}}, {{B(kMode, 9)}, {kFinal}}})},
      {"a game over", then(kNewGame, {{{B(kMode, 15)}}, {{B(kMode, 5)}}, {{B(kMode, 9)}, {kFinal}}})},
      {"health lost but no life",
       then(kNewGame, {{{W(kHealth, 1)}}, {{B(kMode, 9)}, {kFinal, kUntouchable}}})},
      {"ending from a paused frame", then(kNewGame, {{{B(kPause, 1)}}, {{B(kMode, 9)}}})},
      {"progress flags during play", then(kPlaying, {{{B(0xFFEEE0, 1)}, {kKey}},
                                                     {{B(0xFFEEE7, 1)}, {kGift}},
                                                     {{B(0xFFEEF3, 2)}, {kBoss1}},
                                                     {{B(kMode, 8)}},
                                                     {{B(0xFFEEEE, 1)}, {kBoss2}},
                                                     {{B(0xFFEEED, 1)}, {kBoss3}},
                                                     {{B(0xFFEEF8, 1)}, {kBoss4}},
                                                     {{W(kArea, 3), B(0xFFEEF1, 1)}, {kWall}}})},
      {"wall flag outside area 3", then(kPlaying, {{{W(kArea, 2), B(0xFFEEF1, 1)}}})},
      {"flags set while the game starts", then(kPlaying, {{{B(kMode, 14), B(0xFFEEE0, 1)}}})},
      {"flags set behind a transition", then(kPlaying, {{{B(kPause, 1)}}, {{B(0xFFEEE0, 1)}}})},
      {"power mode", then(kPlaying, {{{B(kPowerMode, 1)}, {kPowerUp}}})},
      {"power mode while paused", then(kPlaying, {{{B(kPause, 1)}}, {{B(kPowerMode, 1)}}})},
      {"ammo full from 94",
       then(kPlaying, {{{W(kAmmo, 94)}}, {{W(kAmmo, 95)}, {kFullAmmo}}, {{W(kAmmo, 99)}}})},
      {"score above 99999",
       then(kPlaying, {{{L(kScoreHigh, 99990), W(kScoreLow, 9)}}, {{W(kScoreLow, 10)}, {kScore}}})},
      {"hitch", then(kPlaying, {{{W(kPlayerState, 0x8015)}, {kHitch}}})},
  };
  // A new Plunderwing and CheckRig for every case, so each script runs on its own module and
  // machine. SCOPED_TRACE names the case in any failure.
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Plunderwing game;
    CheckRig rig(game);
    rig.run(c.steps);
  }
}

// kTravel stepping 1, 2, 0 while in mode 2 makes one flight. The expectation is one kFlyer
// increment per cycle, not per frame, and none for the same rise in mode 5.
TEST(PlunderwingAchievements, FifteenthFlightUnlocksThroughTheIncrementCount) {
  Plunderwing game;
  CheckRig rig(game);
  rig.run({{{B(kMode, 2)}}});
  for (int flight = 0; flight < 15; ++flight)
    rig.run({{{W(kTravel, 1)}}, {{W(kTravel, 2)}}, {{W(kTravel, 0)}}});
  rig.run({{{B(kMode, 5), W(kTravel, 1)}}, {{W(kTravel, 2)}}});  // not on the map
  // Exactly fifteen entries, all kFlyer, which is also kFlyer's goal in the list. An increment
  // from the mode 5 step would make sixteen and fail here.
  EXPECT_EQ(rig.increments, std::vector<int32_t>(15, kFlyer));
}

// Ammo progress is filed only when it passes its best so far. 40 is reported and the fall to 30
// files nothing. 120 is reported as 95, the goal, on the same frame as the unlock.
TEST(PlunderwingAchievements, AmmoProgress) {
  Plunderwing game;
  CheckRig rig(game);
  rig.run(then(kPlaying, {{{W(kAmmo, 40)}}, {{W(kAmmo, 30)}}, {{W(kAmmo, 120)}, {kFullAmmo}}}));
  EXPECT_EQ(rig.progress, (std::vector<ProgressReport>{{kFullAmmo, 40}, {kFullAmmo, 95}}));
}

// An enemy slot ready to be defeated, then its defeat.
Poke enemy(uint32_t base, uint32_t offset, uint32_t value, int bytes = 1) {
  return {base + offset, value, bytes};
}
// A live slot as the rampage checks want it: type word 7 at offset 0, byte 0xFF at 0x0F, hit byte
// 3 at 0x39, and state word 1 at offset 2. RampageNeedsARealDefeat shows that changing the type or
// clearing the 0x0F byte keeps a defeat from counting.
std::vector<Poke> enemy_alive(uint32_t base) {
  return {enemy(base, 0, 7, 2), enemy(base, 0x0F, 0xFF), enemy(base, 0x39, 3), enemy(base, 2, 1, 2)};
}
// A defeat needs both writes: the hit byte at 0x39 goes to 0 and the state word goes from 1 to 4.
// The hit byte alone counts nothing.
std::vector<Poke> enemy_defeated(uint32_t base) { return {enemy(base, 0x39, 0), enemy(base, 2, 4, 2)}; }

TEST(PlunderwingAchievements, RampageCountsDefeatsInOnePowerMode) {
  Plunderwing game;
  CheckRig rig(game);
  std::vector<Poke> alive;
  // Five live slots are set in a single frame before the power mode begins. Three sit 0x40 apart
  // from 0xFF9000, and two sit at 0xFF9EC0 and 0xFF9F00.
  for (uint32_t base : {0xFF9000u, 0xFF9040u, 0xFF9EC0u, 0xFF9F00u, 0xFF9080u}) {
    const auto pokes = enemy_alive(base);
    alive.insert(alive.end(), pokes.begin(), pokes.end());
  }
  auto both = enemy_defeated(0xFF9000);
  const auto second = enemy_defeated(0xFF9EC0);
  both.insert(both.end(), second.begin(), second.end());
  // The power mode byte going from 0 to 1 unlocks kPowerUp. Two defeats in one later frame file a
  // single progress report of 2, not two reports.
  rig.run(then(kPlaying, {{alive}, {{B(kPowerMode, 1)}, {kPowerUp}}, {both}}));
  EXPECT_EQ(rig.progress, (std::vector<ProgressReport>{{kRampage, 2}}));

  // The power mode ends: the chain starts over.
  rig.run(
      {{{B(kPowerMode, 0)}}, {{B(kPowerMode, 1)}}, {enemy_defeated(0xFF9040)}, {enemy_defeated(0xFF9F00)}});
  // Leaving and re-entering the power mode resets the chain, so two defeats in separate frames
  // climb back to 2. kPowerUp is not filed again, since these steps expect no unlocks.
  EXPECT_EQ(rig.progress.back().value, 2);

  // Defeats outside the power mode count nothing.
  CheckRig calm(game);
  // A second rig on which the power mode byte is never set. The same two defeats file no progress
  // at all.
  calm.run(then(kPlaying, {{alive}, {both}}));
  EXPECT_TRUE(calm.progress.empty());
}

// Four defeats in slots 1 to 4 during one power mode bring the chain to four. The fifth, in slot
// 0, decides whether the goal of 5 unlocks kRampage.
TEST(PlunderwingAchievements, RampageNeedsARealDefeat) {
  struct Variant {
    const char* name;
    std::vector<Poke> defeat;
    bool counts;
  };
  const uint32_t base = 0xFF9000;
  // The hit byte is read as signed. 0xFE is -2, a drop of 5 from 3, and counts. 0xF3 is -13, a
  // drop of 16, and does not.
  const Variant variants[] = {
      {"hit byte to zero with a state change", enemy_defeated(base), true},
      {"hit byte below zero", {enemy(base, 0x39, 0xFE), enemy(base, 2, 4, 2)}, true},
      {"hit byte still positive", {enemy(base, 0x39, 1), enemy(base, 2, 4, 2)}, false},
      {"no state change", {enemy(base, 0x39, 0)}, false},
      {"type changed", {enemy(base, 0, 8, 2), enemy(base, 0x39, 0), enemy(base, 2, 4, 2)}, false},
      {"not marked", {enemy(base, 0x0F, 0), enemy(base, 0x39, 0), enemy(base, 2, 4, 2)}, false},
      {"a drop of 16 or more", {enemy(base, 0x39, 0xF3), enemy(base, 2, 4, 2)}, false},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    Plunderwing game;
    CheckRig rig(game);
    std::vector<Poke> five;
    // Slots are 64 bytes apart, so slots 1 to 4 start at 0xFF9040, 0xFF9080, 0xFF90C0 and
    // 0xFF9100.
    for (uint32_t slot = 1; slot < 5; ++slot) {
      const auto pokes = enemy_alive(base + slot * 64);
      five.insert(five.end(), pokes.begin(), pokes.end());
    }
    const auto first = enemy_alive(base);
    five.insert(five.end(), first.begin(), first.end());
    std::vector<Poke> four_down;
    for (uint32_t slot = 1; slot < 5; ++slot) {
      const auto pokes = enemy_defeated(base + slot * 64);
      four_down.insert(four_down.end(), pokes.begin(), pokes.end());
    }
    rig.run(then(kPlaying, {{five}, {{B(kPowerMode, 1)}, {kPowerUp}}, {four_down}}));
    // The variant's single frame must file exactly kRampage or exactly nothing, as counts says.
    rig.run({{v.defeat, v.counts ? std::vector<int32_t>{kRampage} : std::vector<int32_t>{}}});
  }
}

// Player Y shrinks as the player climbs. A climb recorded at 200 is kept across the gap only when
// kKeepHeight is set while kClimbing drops to 0. The next climb then unlocks kClimber at 191, nine
// higher, but not at 192, eight higher. Without kKeepHeight, or with a pause in between, even 100
// files nothing.
TEST(PlunderwingAchievements, ClimbingHigher) {
  // Anchor slot 3 sits at kAnchors plus 192. The anchor case sets no kClimbing, so the object
  // there, word 97 or 98 with byte 0x40 at offset 14, marks the climb. Y is signed: 0xFFF0 is -16
  // and 0xFFE0 is -32, sixteen higher.
  const uint32_t anchor = kAnchors + 3 * 64;
  const ScriptCase cases[] = {
      {"higher by nine", then(kPlaying, {{{B(kClimbing, 1), W(kPlayerY, 200)}},
                                         {{B(kClimbing, 0), B(kKeepHeight, 1)}},
                                         {{B(kClimbing, 1), W(kPlayerY, 191)}, {kClimber}}})},
      {"higher by eight only", then(kPlaying, {{{B(kClimbing, 1), W(kPlayerY, 200)}},
                                               {{B(kClimbing, 0), B(kKeepHeight, 1)}},
                                               {{B(kClimbing, 1), W(kPlayerY, 192)}}})},
      {"height forgotten in the air", then(kPlaying, {{{B(kClimbing, 1), W(kPlayerY, 200)}},
                                                      {{B(kClimbing, 0)}},
                                                      {{B(kClimbing, 1), W(kPlayerY, 100)}}})},
      {"height forgotten over a pause", then(kPlaying, {{{B(kClimbing, 1), W(kPlayerY, 200)}},
                                                        {{B(kPause, 1)}},
                                                        {{B(kPause, 0)}, {}, 2},
                                                        {{B(kClimbing, 0), B(kKeepHeight, 1)}},
                                                        {{B(kClimbing, 1), W(kPlayerY, 100)}}})},
      {"anchor objects and negative heights",
       then(kPlaying, {{{W(anchor, 97), B(anchor + 14, 0x40), W(kPlayerY, 0xFFF0)}},
                       {{B(anchor + 14, 0), B(kKeepHeight, 1)}},
                       {{W(anchor, 98), B(anchor + 14, 0x40), W(kPlayerY, 0xFFE0)}, {kClimber}}})},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Plunderwing game;
    CheckRig rig(game);
    rig.run(c.steps);
  }
}

// Steel: an area entered through mode 3 with 4 health counts when its own boss flag sets, 0xFFEEED
// for area 4, or when area 9 ends in mode 9. A health drop, a trip to mode 2, another area's flag,
// or area 10 files no kSteel. Ride: area 7 entered at 5 and left in mode 4 by exit 6 unlocks kRide
// if no health was lost. A failed try resets on returning to mode 5.
TEST(PlunderwingAchievements, SteelAndRide) {
  const ScriptCase cases[] = {
      {"area cleared without a hit",
       {{{B(kMode, 3), W(kArea, 4), W(kHealth, 4)}},
        {{B(kMode, 5)}, {}, 3},
        {{B(0xFFEEED, 1)}, {kBoss3, kSteel}}}},
      {"area cleared after a hit",
       {{{B(kMode, 3), W(kArea, 4), W(kHealth, 4)}},
        {{B(kMode, 5)}},
        {{W(kHealth, 3)}},
        {{B(0xFFEEED, 1)}, {kBoss3}}}},
      {"area left for the map",
       {{{B(kMode, 3), W(kArea, 2)}}, {{B(kMode, 5)}}, {{B(kMode, 2)}}, {{B(kMode, 5)}}, {{B(0xFFEEE4, 1)}}}},
      {"another area's flag", {{{B(kMode, 3), W(kArea, 2)}}, {{B(kMode, 5)}}, {{B(0xFFEEE1, 1)}}}},
      {"last area ends with the game",
       {{{B(kMode, 3), W(kArea, 9)}}, {{B(kMode, 5)}}, {{B(kMode, 9)}, {kFinal, kSteel}}}},
      {"area out of range", {{{B(kMode, 3), W(kArea, 10)}}, {{B(kMode, 5)}}, {{B(kMode, 9)}, {kFinal}}}},
      {"ride without a hit",
       {{{W(kArea, 7), W(kEntry, 5), B(kMode, 5), W(kHealth, 4)}},
        {{}, {}, 10},
        {{B(kMode, 4), W(kExit, 6)}, {kRide}}}},
      {"ride with a hit",
       {{{W(kArea, 7), W(kEntry, 5), B(kMode, 5), W(kHealth, 4)}},
        {{W(kHealth, 2)}},
        {{B(kMode, 4), W(kExit, 6)}}}},
      {"ride tried again after a hit",
       {{{W(kArea, 7), W(kEntry, 5), B(kMode, 5), W(kHealth, 4)}},
        {{W(kHealth, 2)}},
        {{B(kMode, 4), W(kExit, 1)}},
        {{B(kMode, 5)}},
        {{B(kMode, 4), W(kExit, 6)}, {kRide}}}},
      {"ride left by another exit",
       {{{W(kArea, 7), W(kEntry, 5), B(kMode, 5)}},
        {{W(kArea, 6)}},
        {{W(kArea, 7), W(kEntry, 1), B(kMode, 4), W(kExit, 6)}}}},
  };
  // Each case runs on its own module and rig, traced by name.
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Plunderwing game;
    CheckRig rig(game);
    rig.run(c.steps);
  }
}

// Without a prev_ram copy of full size the check files nothing. This holds even for the power mode
// byte going from 0 to 1, which otherwise unlocks kPowerUp.
TEST(PlunderwingAchievements, NothingWithoutAFullCopyOfTheRam) {
  Plunderwing game;
  CheckRig rig(game);
  rig.run(kPlaying);
  rig.tracker.prev_ram.clear();
  rig.poke(B(kPowerMode, 1));
  // Called directly rather than through frame(), which clears the reports after collecting them.
  // has_reports then reflects this one check alone.
  game.check_achievements(rig.md(), rig.tracker);
  EXPECT_FALSE(rig.tracker.has_reports());
}

}  // namespace

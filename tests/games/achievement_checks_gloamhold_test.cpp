// Gloamhold's achievement list and its per-frame checks, driven by RAM
// scripts that stand in for the game's states.

#include <gtest/gtest.h>

#include "games/achievement_checks_rig.h"
#include "games/gloamhold.h"

namespace {

// RAM addresses that the scripts write to set up game states; the checks read the same addresses.
constexpr uint32_t kState = 0xFFF300, kStage = 0xFFFF42, kPower = 0xFFF322, kTries = 0xFFF324,
                   kItems = 0xFFF320, kScore = 0xFFF22C, kDamage = 0xFFF40A, kDamage2 = 0xFFF422,
                   kActEnd = 0xFFF412, kBossDown = 0xFFF451, kDifficulty = 0xFFFF0D, kHardStart = 0xFFFF0F,
                   kItemPause = 0xFFF41D, kAnim = 0xFFDC03, kSpeedY = 0xFFDC1C, kLanding = 0xFFDC31,
                   kPlayerX = 0xFFDC10, kPlayerY = 0xFFDC14, kEnemies = 0xFFD000, kThrown = 0xFFDC40;

// Unlock ids in the order of the achievement list, which ListMatchesTheCollection holds to.
enum {
  kBoss1,
  kZone2,
  kZone3,
  kZone4,
  kZone5,
  kFinal,
  kHard,
  kNoScratch,
  kFlawless,
  kIron,
  kTwoSpots,
  kDouble,
  kHatTrick,
  kThrow,
  kJuggler,
  kScoreAch,
  kSpeedy
};

// Menu, then the run begins in `first_state` (40 or 42: from the opening).
std::vector<Step> run_start(uint16_t first_state, bool hard_at_start, bool hard_chosen) {
  // State 10 carries the difficulty flags and three tries, then comes the run's first state. The
  // continued-run case passes 30 to show that other states do not count as a fresh run.
  return {{{W(kState, 10), B(kHardStart, hard_at_start), B(kDifficulty, hard_chosen), W(kTries, 3)}},
          {{W(kState, first_state)}}};
}

std::vector<Step> act_start(uint16_t stage) {
  // State 12 sets the stage, then state 14 starts the act.
  return {{{W(kState, 12), W(kStage, stage)}}, {{W(kState, 14)}}};
}

// State 20 is the ending frame, carrying the unlocks expected on it.
Step finish_game(std::vector<int32_t> unlocks) { return {{W(kState, 20)}, std::move(unlocks)}; }

TEST(GloamholdAchievements, ListMatchesTheCollection) {
  const std::vector<AchievementDef> defs = Gloamhold().achievements();
  const char* ids[] = {"glh_boss1",    "glh_zone2",  "glh_zone3",     "glh_zone4",    "glh_zone5",
                       "glh_final",    "glh_hard",   "glh_noscratch", "glh_flawless", "glh_iron",
                       "glh_twospots", "glh_double", "glh_hattrick",  "glh_throw",    "glh_juggler",
                       "glh_score",    "glh_speedy"};
  ASSERT_EQ(defs.size(), std::size(ids));
  for (size_t i = 0; i < defs.size(); ++i) {
    EXPECT_EQ(defs[i].id, ids[i]);
    EXPECT_FALSE(defs[i].title.empty());
    EXPECT_FALSE(defs[i].description.empty());
    const bool twospots = i == kTwoSpots, juggler = i == kJuggler;
    // Only twospots and juggler have goals, 2 and 30, and only twospots keeps a bit.
    EXPECT_EQ(defs[i].goal, twospots ? 2 : juggler ? 30 : 0) << ids[i];
    EXPECT_EQ(defs[i].bits, twospots ? 1 : 0) << ids[i];
  }
}

TEST(GloamholdAchievements, RunScripts) {
  // Each step writes RAM and lists the unlocks that frame should file. In the speedy cases, 2879
  // earns speedy while 2880, one frame more, does not. State 0 between run start and act start
  // drops hard and iron, leaving flawless and final.
  const ScriptCase cases[] = {
      {"clean opening run finishes with iron",
       then(then(run_start(40, false, false), act_start(27)), {finish_game({kFlawless, kFinal, kIron})})},
      {"hard run chosen and kept", then(then(run_start(42, true, true), act_start(27)),
                                        {finish_game({kFlawless, kFinal, kHard, kIron})})},
      {"hard at start but not chosen at the act",
       then(then(run_start(40, true, false), act_start(27)), {finish_game({kFlawless, kFinal, kIron})})},
      {"continued run gets only the ending",
       then(then(run_start(30, true, true), act_start(27)), {finish_game({kFlawless, kFinal})})},
      {"a lost try spoils iron and the flawless act", then(then(run_start(40, true, true), act_start(27)),
                                                           {{{W(kTries, 2)}}, finish_game({kFinal, kHard})})},
      {"back to the title forgets the run", then(then(run_start(40, false, false), {{{W(kState, 0)}}}),
                                                 then(act_start(27), {finish_game({kFlawless, kFinal})}))},
      {"ending outside stage 27 is no ending", then(act_start(26), {finish_game({})})},
      {"zone ends", then(act_start(8), {{{W(kState, 36)}, {kZone2}},
                                        {{W(kState, 14), W(kStage, 12)}},
                                        {{W(kState, 38)}, {kZone3}},
                                        {{W(kState, 14), W(kStage, 22)}},
                                        {{W(kState, 36)}, {kZone4}},
                                        {{W(kState, 14), W(kStage, 26)}},
                                        {{W(kState, 36)}, {kZone5}}})},
      {"first boss beaten clean", then(act_start(4), {{{B(kBossDown, 1)}, {kBoss1, kFlawless}}})},
      {"first boss beaten after a hit",
       then(act_start(4),
            {{{W(kPower, 0)}, {}, 0}, {{W(kPower, 2)}}, {{W(kPower, 1)}}, {{B(kBossDown, 1)}, {kBoss1}}})},
      {"other bosses give flawless only", then(act_start(22), {{{B(kBossDown, 1)}, {kFlawless}}})},
      {"act cleared clean and fast",
       then(act_start(0), {{{}, {}, 2879}, {{B(kActEnd, 1)}, {kNoScratch, kSpeedy}}})},
      {"act cleared one frame too slow",
       then(act_start(0), {{{}, {}, 2880}, {{B(kActEnd, 1)}, {kNoScratch}}})},
      {"act cleared by the state, not a last act", then(act_start(3), {{{W(kState, 36)}, {kNoScratch}}})},
      {"a hit spoils the clean act",
       then(act_start(0), {{{W(kPower, 2)}}, {{W(kPower, 1)}}, {{B(kActEnd, 1)}, {kSpeedy}}})},
      {"damage ends the watched act",
       then(act_start(0), {{{B(kDamage2, 1)}}, {{B(kDamage2, 0)}, {}, 2}, {{B(kActEnd, 1)}}})},
      {"unlocks are filed once per run", then(act_start(4), {{{B(kBossDown, 1)}, {kBoss1, kFlawless}},
                                                             {{B(kBossDown, 0), W(kState, 12)}},
                                                             {{W(kState, 14)}},
                                                             {{B(kBossDown, 1)}, {}}})},
      {"items and score",
       {{{W(kState, 14), W(kItems, 12)}},
        {{W(kItems, 30), B(kItemPause, 1), L(kScore, 200000)}},
        {{B(kItemPause, 0)}, {kJuggler, kScoreAch}}}},
      {"score just short", {{{W(kState, 14), L(kScore, 99999)}}, {{W(kItems, 29)}}}},
  };
  // A fresh game and rig per case, so unlocks filed once per run cannot leak between cases.
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Gloamhold game;
    CheckRig rig(game);
    rig.run(c.steps);
  }
}

// Progress is reported at 7, not on the drop to 5, and the jump to 40 reports 30 together with the
// unlock.
TEST(GloamholdAchievements, JugglerProgressGrowsAndStopsAtThirty) {
  Gloamhold game;
  CheckRig rig(game);
  rig.run({{{W(kState, 14), W(kItems, 7)}}, {{W(kItems, 5)}}, {{W(kItems, 40)}, {kJuggler}}});
  EXPECT_EQ(rig.progress, (std::vector<ProgressReport>{{kJuggler, 7}, {kJuggler, 30}}));
}

TEST(GloamholdAchievements, SecretStagesFileBitsUnlessEnteredByLevelSelect) {
  Gloamhold game;
  CheckRig rig(game);
  // Entering stage 18 and then stage 20 files bits 0 and 1 of twospots.
  rig.run(then(act_start(18), act_start(20)));
  EXPECT_EQ(rig.bits, (std::vector<BitReport>{{kTwoSpots, 0}, {kTwoSpots, 1}}));

  CheckRig resumed(game);
  // With resumed set, the first act start files no bit and clears the flag.
  resumed.tracker.resumed = 1;
  resumed.run({{{W(kStage, 18), W(kState, 14)}}, {{W(kState, 12)}}});
  EXPECT_TRUE(resumed.bits.empty());
  EXPECT_EQ(resumed.tracker.resumed, 0);
  // The level-select start still counts as an act start.
  resumed.run({{{W(kState, 14)}}, {{B(kActEnd, 1)}, {kNoScratch}}});
  EXPECT_EQ(resumed.bits, (std::vector<BitReport>{{kTwoSpots, 0}}));
}

// Bounces on defeated enemies: each bounce raises the landing bit while an
// enemy slot next to the player turns to state 3.
std::vector<Step> bounce_on(int slot, int enemy_dx = 10) {
  // Enemy slots are 64 bytes apart. The enemy sits at x 100 + dx, y 120, against the player's
  // 100,100 from in_level, and the landing bit goes up on the frame it turns to state 3.
  const uint32_t enemy = kEnemies + uint32_t(slot) * 64;
  return {{{W(enemy, 1), W(enemy + 0x10, uint32_t(100 + enemy_dx)), W(enemy + 0x14, 120)}},
          {{W(enemy, 3), B(kLanding, 2)}},
          {{B(kLanding, 0)}}};
}

std::vector<Step> in_level() {
  // Animation 19 with the player at 100,100; the empty step lets a frame pass before any bounce.
  return {{{W(kState, 14), B(kAnim, 19), W(kPlayerX, 100), W(kPlayerY, 100)}}, {{}}};
}

TEST(GloamholdAchievements, BounceChains) {
  auto expect_on = [](std::vector<Step> steps, size_t step, int32_t unlock) {
    steps[step].unlocks = {unlock};
    return steps;
  };
  // Each bounce is three steps, so in three, index 4 is the second landing and index 7 the third.
  const std::vector<Step> three = then(then(bounce_on(0), bounce_on(1)), bounce_on(2));
  // Distance 49 earns nothing while -48 does, so the reach is 48 pixels on either side. A vertical
  // speed growing more negative counts as a bounce without the landing bit.
  const ScriptCase cases[] = {
      {"three bounces award double and hat trick",
       then(in_level(), expect_on(expect_on(three, 4, kDouble), 7, kHatTrick))},
      {"damage breaks the chain",
       then(in_level(), then(then(bounce_on(0), {{{B(kDamage, 1)}}, {{B(kDamage, 0)}, {}, 2}}),
                             expect_on(then(bounce_on(1), bounce_on(2)), 4, kDouble)))},
      {"an animation outside the chain breaks it",
       then(in_level(), then(then(bounce_on(0), {{{B(kAnim, 2)}}, {{B(kAnim, 19)}}}), bounce_on(1)))},
      {"an enemy 49 pixels away is no stomp", then(in_level(), then(bounce_on(0), bounce_on(1, 49)))},
      {"an enemy 48 pixels away is",
       then(in_level(), expect_on(then(bounce_on(0), bounce_on(1, -48)), 4, kDouble))},
      {"rising speed counts as a bounce",
       then(in_level(), {{{L(kSpeedY, 0xFFFFFF00)}},
                         {{W(kEnemies, 1), W(kEnemies + 0x10, 100), W(kEnemies + 0x14, 100)}},
                         {{W(kEnemies, 3), L(kSpeedY, 0xFFFFFE00)}},
                         {{W(kEnemies + 64, 1), W(kEnemies + 64 + 0x10, 100), W(kEnemies + 64 + 0x14, 100)}},
                         {{W(kEnemies + 64, 3), L(kSpeedY, 0xFFFFFD00)}, {kDouble}}})},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Gloamhold game;
    CheckRig rig(game);
    rig.run(c.steps);
  }
}

TEST(GloamholdAchievements, ThrownItemHitsAnEnemy) {
  // The thrown item in slot 2 at 300,50 vanishes on the frame the enemy in slot 5, 40 pixels right
  // and 40 lower, turns to state 3. Only a flying item, with the word at +0x22 clear, earns throw.
  for (const bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled item" : "flying item");
    Gloamhold game;
    CheckRig rig(game);
    const uint32_t item = kThrown + 2 * 64;
    rig.run(then(in_level(), {{{W(item, 2), W(item + 0x22, settled), W(item + 0x10, 300), W(item + 0x14, 50),
                                W(kEnemies + 5 * 64, 1), W(kEnemies + 5 * 64 + 0x10, 340),
                                W(kEnemies + 5 * 64 + 0x14, 90)}},
                              {{W(item, 0), W(kEnemies + 5 * 64, 3)},
                               settled ? std::vector<int32_t>{} : std::vector<int32_t>{kThrow}}}));
  }
}

TEST(GloamholdAchievements, NothingWithoutAFullCopyOfTheRam) {
  Gloamhold game;
  CheckRig rig(game);
  rig.run(act_start(4));
  // With prev_ram shorter than a full copy, the check files nothing and leaves scratch as it was.
  rig.tracker.prev_ram.resize(100);
  rig.poke(B(kBossDown, 1));
  const auto scratch = rig.tracker.scratch;
  game.check_achievements(rig.md(), rig.tracker);
  EXPECT_FALSE(rig.tracker.has_reports());
  EXPECT_EQ(rig.tracker.scratch, scratch);
}

}  // namespace

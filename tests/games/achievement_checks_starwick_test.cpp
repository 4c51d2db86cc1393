// Starwick's achievement list and its per-frame checks, driven by RAM
// scripts that stand in for the game's states, for one player or two.

#include <gtest/gtest.h>

#include "games/achievement_checks_rig.h"
#include "games/starwick.h"

namespace {

// Work RAM addresses. kP1 and kP2 are the two player blocks, 0x80 apart, and the offsets below are
// added to either. In the run cases kRoute 0 gives Wendel's run, 1 Tobin's, and 3 both players'.
constexpr uint32_t kState = 0xFFFFD1, kZone = 0xFFFFDA, kScene = 0xFFFFDE, kStartMarker = 0xFFFFE0,
                   kRoute = 0xFFFFD8, kP1 = 0xFFA000, kP2 = 0xFFA080, kPause = 0xFFFD5E,
                   kBossResult = 0xFFFD2B, kCollection = 0xFFFCC2, kComplete = 0xFFFD52, kSpells = 0xFFFC7B,
                   kNoCount = 0xFFFC72;
// Offsets inside a player block. kStateOf holds the action state that the attack, ride and assist
// cases write. kTime is the attack time, read only alongside an attacking state.
constexpr uint32_t kStateOf = 2, kTime = 6, kX = 0x10, kY = 0x14, kHearts = 0x38, kKnockedOut = 0x6D;

// Indexes in list order. kHearts2 is the entry whose id is stk_hearts, named apart from the
// kHearts offset.
enum {
  kZone1,
  kZone2,
  kZone3,
  kZone4,
  kFinal,
  kTobin,
  kWendel,
  kTogether,
  kSpotless,
  kRide,
  kCollect,
  kHearts2,
  kTriple,
  kSpell,
  kAssist,
  kDetour
};

// Title, then a game on `route` from zone `zone`, scene 0, then play.
std::vector<Step> game_start(uint8_t route, uint16_t zone = 1) {
  // Frames in states 13, 1 and 3 with both players at 3 hearts. A run that counts for kTobin,
  // kWendel or kTogether must begin here in zone 1 with kStartMarker at 0. The cases starting in
  // zone 2, or past the marker, get kFinal alone.
  return {{{B(kState, 13), B(kRoute, route), W(kZone, zone), W(kScene, 0), W(kP1, 1), B(kP1 + kHearts, 3),
            B(kP2 + kHearts, 3)}},
          {{B(kState, 1)}},
          {{B(kState, 3)}}};
}
// In play in zone 3 with live enemies (type 30) in the slots the attack
// tests use.
const std::vector<Step> kPlaying = {
    {{B(kState, 3), W(kP1, 1), W(kZone, 3), W(kScene, 2), B(kP1 + kHearts, 3), W(0xFF9C00, 30),
      W(0xFF9C40, 30), W(0xFF9C80, 30), W(0xFF9CC0, 30), W(0xFF9100, 30), W(0xFFA640, 30)}},
    {{}}};

// Only kCollect has a goal, 52, and no entry uses bits.
TEST(StarwickAchievements, ListMatchesTheCollection) {
  const std::vector<AchievementDef> defs = Starwick().achievements();
  const char* ids[] = {"stk_zone1",  "stk_zone2",    "stk_zone3",    "stk_zone4", "stk_final",   "stk_tobin",
                       "stk_wendel", "stk_together", "stk_spotless", "stk_ride",  "stk_collect", "stk_hearts",
                       "stk_triple", "stk_spell",    "stk_assist",   "stk_detour"};
  ASSERT_EQ(defs.size(), std::size(ids));
  for (size_t i = 0; i < defs.size(); ++i) {
    EXPECT_EQ(defs[i].id, ids[i]);
    EXPECT_FALSE(defs[i].title.empty());
    EXPECT_FALSE(defs[i].description.empty());
    EXPECT_EQ(defs[i].goal, i == kCollect ? 52 : 0) << ids[i];
    EXPECT_EQ(defs[i].bits, 0) << ids[i];
  }
}

// The spell case expects kSpell when the byte at kSpells + 2 reaches 0x80, and nothing at 0x7F.
// The detour case unlocks on zone 1, scene 1, coming from kPlaying's zone 3, scene 2.
TEST(StarwickAchievements, RunScripts) {
  // kFinal unlocks in state 17 after any start. The character achievements also need the route
  // unchanged and no game over, so a switch from route 1 to 3 or a pass through state 16 leaves
  // kFinal alone. State 18 clears zones 1 and 4, while zones 5 and 0 file nothing, nor does state
  // 18 reached from state 12. kCollect is filed on the frame after 52 with kComplete set. kHearts2
  // needs player 1 at 8, and player 2's 9 counts nothing here.
  const ScriptCase cases[] = {
      {"Tobin's run", then(game_start(1), {{{B(kState, 17)}, {kFinal, kTobin}}})},
      {"Wendel's run", then(game_start(0), {{{B(kState, 17)}, {kFinal, kWendel}}})},
      {"two players' run", then(game_start(3), {{{B(kState, 17)}, {kFinal, kTogether}}})},
      {"Tobin joined by a second player",
       then(game_start(1), {{{B(kRoute, 3)}}, {{B(kState, 17)}, {kFinal}}})},
      {"a game over on the way",
       then(game_start(1), {{{B(kState, 16)}}, {{B(kState, 3)}}, {{B(kState, 17)}, {kFinal}}})},
      {"a run begun elsewhere", then(game_start(1, 2), {{{B(kState, 17)}, {kFinal}}})},
      {"a run begun past the start",
       then(then({{{W(kStartMarker, 1)}}}, game_start(1)), {{{B(kState, 17)}, {kFinal}}})},
      {"zones cleared", then(kPlaying, {{{W(kZone, 1), B(kState, 18)}, {kZone1}},
                                        {{B(kState, 3), W(kZone, 4)}},
                                        {{B(kState, 18)}, {kZone4}},
                                        {{B(kState, 3), W(kZone, 5)}},
                                        {{B(kState, 18)}},
                                        {{B(kState, 3), W(kZone, 0)}},
                                        {{B(kState, 18)}}})},
      {"zone cleared from a pause is not counted",
       then(kPlaying, {{{B(kState, 12), W(kZone, 2)}}, {{B(kState, 18)}}})},
      {"collection", then(kPlaying, {{{W(kCollection, 51)}},
                                     {{W(kCollection, 0)}},
                                     {{W(kCollection, 52), W(kComplete, 1)}},
                                     {{W(kCollection, 0)}, {kCollect}}})},
      {"hearts",
       then(kPlaying,
            {{{B(kP1 + kHearts, 7)}}, {{B(kP2 + kHearts, 9)}}, {{B(kP1 + kHearts, 8)}, {kHearts2}}})},
      {"hearts while paused", then(kPlaying, {{{B(kPause, 1), B(kP1 + kHearts, 8)}}})},
      {"spell", then(kPlaying, {{{B(kSpells + 2, 0x7F)}}, {{B(kSpells + 2, 0x80)}, {kSpell}}})},
      {"detour", then(kPlaying, {{{W(kZone, 1), W(kScene, 1)}, {kDetour}}})},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Starwick game;
    CheckRig rig(game);
    rig.run(c.steps);
  }
}

// Progress is filed only on a new best: 5, then nothing for 3, then 9.
TEST(StarwickAchievements, CollectionProgress) {
  Starwick game;
  CheckRig rig(game);
  rig.run(then(kPlaying, {{{W(kCollection, 5)}}, {{W(kCollection, 3)}}, {{W(kCollection, 9)}}}));
  EXPECT_EQ(rig.progress, (std::vector<ProgressReport>{{kCollect, 5}, {kCollect, 9}}));
}

// Zone 1's boss lives in scene 5, zone 2's in scene 17, zone 5's in scene 25.
std::vector<Step> boss(uint16_t zone, uint16_t scene) {
  return {{{B(kState, 2), B(kBossResult, 0)}},
          {{B(kState, 3), W(kP1, 1), W(kZone, zone), W(kScene, scene), B(kP1 + kHearts, 3)}}};
}

TEST(StarwickAchievements, SpotlessAndRide) {
  const ScriptCase cases[] = {
      {"boss beaten without a heart lost",
       then(boss(1, 5), {{{}, {}, 5}, {{B(kBossResult, 0x99)}, {kSpotless}}})},
      {"a heart lost withholds this boss only",
       then(then(boss(1, 5), {{{B(kP1 + kHearts, 2)}}, {{B(kBossResult, 0x99)}}}),
            then(boss(2, 17), {{{B(kBossResult, 0x99)}, {kSpotless}}}))},
      {"knocked out counts as a heart lost",
       then(boss(1, 5),
            {{{B(kP1 + kKnockedOut, 1)}}, {{B(kP1 + kKnockedOut, 0)}}, {{B(kBossResult, 0x99)}}})},
      {"wrong scene is no boss", then(boss(1, 6), {{{B(kBossResult, 0x99)}}})},
      {"result while paused", then(boss(1, 5), {{{B(kState, 12), B(kBossResult, 0x99)}}})},
      {"last boss ends with the game", then(boss(5, 25), {{{B(kState, 17)}, {kFinal, kSpotless}}})},
      {"watch left for the map", then(boss(5, 25), {{{B(kState, 2)}}, {{B(kState, 17)}}})},
      {"ride without a hit",
       {{{B(kState, 3), W(kP1, 1), W(kZone, 2), W(kScene, 0), B(kP1 + kHearts, 3)}},
        {{W(kP1 + kStateOf, 14)}},
        {{W(kP1 + kStateOf, 15)}, {}, 30},
        {{B(kState, 2), W(kScene, 3)}, {kRide}}}},
      {"ride with a lost heart",
       {{{B(kState, 3), W(kP1, 1), W(kZone, 2), W(kScene, 0), B(kP1 + kHearts, 3)}},
        {{W(kP1 + kStateOf, 14)}},
        {{B(kP1 + kHearts, 2)}},
        {{B(kState, 2), W(kScene, 3)}}}},
      {"already aboard when watching began",
       {{{B(kState, 12), W(kP1, 1), W(kZone, 2), W(kScene, 0), W(kP1 + kStateOf, 14)}},
        {{B(kState, 3)}},
        {{B(kState, 2), W(kScene, 3)}}}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Starwick game;
    CheckRig rig(game);
    rig.run(c.steps);
  }
}

// Slot `slot` of enemy range `range`; a live enemy is defeated by its type
// turning to 5.
uint32_t slot_at(int range, int slot) {
  // Three ranges of 64-byte slots. slot_at(1, 4) is 0xFF9100, and slot_at(2, 21) is 0xFFA100 plus
  // 0x540, giving 0xFFA640. kPlaying makes both of them live.
  const uint32_t firsts[] = {0xFF9C00, 0xFF9000, 0xFFA100};
  return firsts[range] + uint32_t(slot) * 64;
}
// Type word 5 ends a live enemy. The x coordinate lets the check give the defeat to the nearer
// attacker.
std::vector<Poke> defeat(uint32_t slot, uint16_t x) { return {W(slot, 5), W(slot + kX, x)}; }
std::vector<Poke> join(std::vector<Poke> first, const std::vector<Poke>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}
// Sets player 1 in action state 36 with attack time `time`. Times 1, 2, 3 keep one attack going,
// while a time that fails to advance, 6 after 6, starts a new one.
Step attack_frame(uint16_t time, std::vector<Poke> more, std::vector<int32_t> unlocks = {}) {
  more.push_back(W(kP1 + kStateOf, 36));
  more.push_back(W(kP1 + kTime, time));
  return {more, unlocks};
}

// Three defeats in one attack unlock kTriple, whether spread over frames or in one frame. An
// action state of 0 between them, a repeated time, or a set kNoCount byte each leave the count
// short. A type 240 slot counts when its state word goes from 1 to 4, not when its type just drops
// to 0.
TEST(StarwickAchievements, TripleNeedsThreeDefeatsInOneAttack) {
  const ScriptCase cases[] = {
      {"three in one attack", then(kPlaying, {attack_frame(1, defeat(slot_at(0, 0), 100)),
                                              attack_frame(2, defeat(slot_at(1, 4), 110)),
                                              attack_frame(3, defeat(slot_at(2, 21), 90), {kTriple})})},
      {"three in one frame",
       then(kPlaying, {attack_frame(1,
                                    join(join(defeat(slot_at(0, 0), 100), defeat(slot_at(0, 1), 100)),
                                         defeat(slot_at(0, 2), 100)),
                                    {kTriple})})},
      {"two attacks of two", then(kPlaying, {attack_frame(1, defeat(slot_at(0, 0), 100)),
                                             attack_frame(2, defeat(slot_at(0, 1), 100)),
                                             {{W(kP1 + kStateOf, 0)}},
                                             attack_frame(3, defeat(slot_at(0, 2), 100)),
                                             attack_frame(4, defeat(slot_at(0, 3), 100))})},
      {"an attack begun again restarts the count",
       then(kPlaying,
            {attack_frame(5, defeat(slot_at(0, 0), 100)), attack_frame(6, defeat(slot_at(0, 1), 100)),
             attack_frame(6, defeat(slot_at(0, 2), 100))})},
      {"nothing counts while the no-count byte is set",
       then(kPlaying,
            {attack_frame(1, defeat(slot_at(0, 0), 100)), attack_frame(2, defeat(slot_at(0, 1), 100)),
             attack_frame(3, join(defeat(slot_at(0, 2), 100), {B(kNoCount, 1)}))})},
      {"type 240 counts when it finishes",
       then(kPlaying, {{{W(slot_at(1, 0), 240), W(slot_at(1, 0) + 2, 1), W(slot_at(1, 0) + kX, 80),
                         W(slot_at(1, 1), 240), W(slot_at(1, 1) + 2, 1)}},
                       attack_frame(1, defeat(slot_at(0, 0), 100)),
                       attack_frame(2, defeat(slot_at(0, 1), 100)),
                       attack_frame(3, {W(slot_at(1, 0), 0), W(slot_at(1, 1) + 2, 4)}, {kTriple})})},
      {"type 240 gone without finishing", then(kPlaying, {{{W(slot_at(1, 0), 240), W(slot_at(1, 0) + 2, 1)}},
                                                          attack_frame(1, defeat(slot_at(0, 0), 100)),
                                                          attack_frame(2, defeat(slot_at(0, 1), 100)),
                                                          attack_frame(3, {W(slot_at(1, 0), 0)})})},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Starwick game;
    CheckRig rig(game);
    rig.run(c.steps);
  }
}

TEST(StarwickAchievements, OtherDefeatKinds) {
  struct Kind {
    const char* name;
    std::vector<Poke> before, after;
  };
  // e is slot 3 of the third range, 0xFFA1C0. Each kind writes it before the attack and again as
  // the third defeat.
  const uint32_t e = slot_at(2, 3);
  // Each kind pairs a type with the state or type change that counts as its defeat. The state word
  // 0x8005 is expected to count as state 5.
  const Kind kinds[] = {
      {"type 203 to state 5", {W(e, 203), W(e + 2, 1)}, {W(e + 2, 0x8005)}},
      {"type 55 to state 4", {W(e, 55), W(e + 2, 1)}, {W(e + 2, 4)}},
      {"type 160 to state 3", {W(e, 160), W(e + 2, 2)}, {W(e + 2, 3)}},
      {"type 168 appearing in state 3", {W(e, 0)}, {W(e, 168), W(e + 2, 3)}},
      {"type 242 from type 7", {W(e, 7)}, {W(e, 242)}},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    Starwick game;
    CheckRig rig(game);
    rig.run(then(kPlaying, {{kind.before},
                            attack_frame(1, defeat(slot_at(0, 0), 100)),
                            attack_frame(2, defeat(slot_at(0, 1), 100)),
                            attack_frame(3, kind.after, {kTriple})}));
  }
}

TEST(StarwickAchievements, DefeatsGoToTheNearestAttacker) {
  // Both players attack; each defeat lands next to player 2, so player 1's
  // count never grows and player 2 reaches three.
  Starwick game;
  CheckRig rig(game);
  // Player 1 stands at x 100 and player 2 at x 300, both in attacking states. Defeats at 250, 260
  // and 290 lie 50, 40 and 10 from player 2, against 150 or more from player 1.
  const std::vector<Step> two_attacking = {
      {{B(kState, 3), W(kP1, 1), B(kRoute, 3), W(kP1 + kX, 100), W(kP2 + kX, 300), W(0xFF9C00, 30),
        W(0xFF9C40, 30), W(0xFF9C80, 30)}},
      {{W(kP1 + kStateOf, 84), W(kP2 + kStateOf, 124)}}};
  // Only player 2's time advances. Its second frame brings two defeats at once, making three for
  // kTriple.
  rig.run(then(two_attacking,
               {{join(defeat(slot_at(0, 0), 250), {W(kP2 + kTime, 1)})},
                {join(join(defeat(slot_at(0, 1), 260), defeat(slot_at(0, 2), 290)), {W(kP2 + kTime, 2)}),
                 {kTriple}}}));
}

TEST(StarwickAchievements, Assist) {
  // Two players at y 100 and 130. The case names treat the smaller y as higher, so player 1 starts
  // above.
  const std::vector<Step> two = {
      {{B(kState, 3), W(kP1, 1), B(kRoute, 3), W(kP1 + kY, 100), W(kP2 + kY, 130)}}, {{}}};
  // States 34 and 0x8023 are throws that unlock kAssist at once. Letting go from 32 unlocks with
  // player 1 above. Letting go from 33 with player 2 moved up to 60 does not. With route 1,
  // nothing counts.
  const ScriptCase cases[] = {
      {"player 1 thrown", then(two, {{{W(kP1 + kStateOf, 34)}, {kAssist}}})},
      {"player 2 thrown", then(two, {{{W(kP2 + kStateOf, 0x8023)}, {kAssist}}})},
      {"player 1 lets go from above",
       then(two, {{{W(kP1 + kStateOf, 32)}}, {{W(kP1 + kStateOf, 0)}, {kAssist}}})},
      {"player 1 lets go below player 2",
       then(two, {{{W(kP2 + kY, 60), W(kP1 + kStateOf, 33)}}, {{W(kP1 + kStateOf, 0)}}})},
      {"one player only", {{{B(kState, 3), W(kP1, 1), B(kRoute, 1)}}, {{}}, {{W(kP1 + kStateOf, 34)}}}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    Starwick game;
    CheckRig rig(game);
    rig.run(c.steps);
  }
}

// A prev_ram one byte longer than the RAM is refused as well. Zone 1, scene 1 would otherwise
// unlock kDetour.
TEST(StarwickAchievements, NothingWithoutAFullCopyOfTheRam) {
  Starwick game;
  CheckRig rig(game);
  rig.run(kPlaying);
  rig.tracker.prev_ram.resize(AchievementTracker::kRamBytes + 1);
  rig.poke(W(kZone, 1));
  rig.poke(W(kScene, 1));
  game.check_achievements(rig.md(), rig.tracker);
  EXPECT_FALSE(rig.tracker.has_reports());
}

}  // namespace

/*
 * Detects Starwick achievements by comparing the previous and current frames of work RAM on each
 * call. starwick_check_achievements loads a Scratch record from the tracker, and check_frame runs
 * the run, boss, ride and in-play checks against it. The record is then stored back, so its flags
 * carry across frames, while run progress lives in tracker.run_state. Every unlock goes through
 * unlock_once with Scratch::reported.
 */
#include "games/starwick_achievements.h"

#include <cstdlib>

#include "games/achievement_check_support.h"

namespace {

// Achievement indices, in list order.
enum : int32_t {
  // These values are positions in starwick_achievement_defs, so both lists must keep the same
  // order; for example, kZone1 + 3 is kZone4.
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
  kHearts,
  kTriple,
  kSpell,
  kAssist,
  kDetour,
};

// Work RAM.
constexpr uint32_t kState = 0xFFFFD1;  // low 7 bits
constexpr uint32_t kZone = 0xFFFFDA;
constexpr uint32_t kScene = 0xFFFFDE;
constexpr uint32_t kStartMarker = 0xFFFFE0;
constexpr uint32_t kRoute = 0xFFFFD8;
// The two player records sit 0x80 bytes apart, and the kPlayer* offsets below index into either
// one.
constexpr uint32_t kPlayers[] = {0xFFA000, 0xFFA080};
constexpr uint32_t kPlayerState = 2;
constexpr uint32_t kPlayerAttackTime = 6;
constexpr uint32_t kPlayerX = 0x10;
constexpr uint32_t kPlayerY = 0x14;
constexpr uint32_t kPlayerHearts = 0x38;
constexpr uint32_t kPlayerKnockedOut = 0x6D;
constexpr uint32_t kPause = 0xFFFD5E;
constexpr uint32_t kBossResult = 0xFFFD2B;
constexpr uint32_t kCollection = 0xFFFCC2;
constexpr uint32_t kCollectionComplete = 0xFFFD52;
constexpr uint32_t kSpells = 0xFFFC7B;  // four bytes
constexpr uint32_t kNoCount = 0xFFFC72;
constexpr uint32_t kSlotBytes = 64;
struct SlotRange {
  uint32_t first;
  int count;
};
// Three blocks give 16 + 48 + 22 = 86 slots of kSlotBytes each. Within a slot, the word at 0 is
// the type, the word at 2 is the state and the word at 0x10 is X.
constexpr SlotRange kEnemyRanges[] = {{0xFF9C00, 16}, {0xFF9000, 48}, {0xFFA100, 22}};

// Game states.
constexpr uint8_t kStateTitle = 13;
constexpr uint8_t kStateStarting = 1;
constexpr uint8_t kStateMap = 2;
constexpr uint8_t kStateStage = 3;
constexpr uint8_t kStateStagePaused = 12;
constexpr uint8_t kStateGameOver = 16;
constexpr uint8_t kStateFinished = 17;
constexpr uint8_t kStateZoneCleared = 18;

// run_state bits.
constexpr uint32_t kRunNewGame = 1;
constexpr uint32_t kRunElsewhere = 2;
constexpr int kRunRouteShift = 2;
constexpr uint32_t kRunGameOver = 16;

// Route byte, low two bits.
constexpr uint8_t kRouteWendel = 0;
constexpr uint8_t kRouteTobin = 1;
constexpr uint8_t kRouteBoth = 3;

constexpr uint16_t kBossScenes[] = {5, 17, 8, 16, 25};  // zones 1-5
constexpr uint16_t kLastZone = 5;
constexpr uint8_t kBossBeaten = 0x99;
constexpr size_t kMaxDefeats = 24;
constexpr size_t kMaxWaiting240 = 16;

// Persisted in the tracker between calls. watched_zone and riding, each with its no-hit flag,
// follow one boss fight and one ride. attack[p] is 0 when player p is not attacking; otherwise it
// is 1 plus the defeats already credited to that attack.
struct Scratch {
  uint32_t reported;
  uint32_t watched_zone;  // 0: no boss watched
  uint32_t watched_no_heart_lost;
  uint32_t riding;
  uint32_t ride_no_hit;
  uint32_t attack[2];
};

// Only the low 7 bits carry the state; player_state likewise drops bit 15.
uint8_t game_state(const RamView& ram) { return ram.byte(kState) & 0x7F; }
int players(const RamView& ram) { return (ram.byte(kRoute) & 2) ? 2 : 1; }
uint16_t player_state(const RamView& ram, int player) {
  return ram.word(kPlayers[player] + kPlayerState) & 0x7FFF;
}
bool in_play(const RamView& ram) {
  // Live play requires the stage state, a zero pause byte, and the word at offset 0 of the first
  // player's record reading 1.
  return game_state(ram) == kStateStage && ram.byte(kPause) == 0 && ram.word(kPlayers[0]) == 1;
}
bool in_boss_scene(const RamView& ram) {
  const uint16_t zone = ram.word(kZone);
  return zone >= 1 && zone <= kLastZone && ram.word(kScene) == kBossScenes[zone - 1];
}

// Counts a drop in hearts for players present in the previous frame, and a nonzero knocked-out
// byte for players present now. The result is computed once and serves both the boss and ride
// checks.
bool heart_lost(const RamFrames& ram) {
  for (int player = 0; player < players(ram.prev); ++player) {
    if (ram.cur.byte(kPlayers[player] + kPlayerHearts) < ram.prev.byte(kPlayers[player] + kPlayerHearts)) {
      return true;
    }
  }
  for (int player = 0; player < players(ram.cur); ++player) {
    if (ram.cur.byte(kPlayers[player] + kPlayerKnockedOut) != 0) return true;
  }
  return false;
}

bool is_attack_state(uint16_t state) {
  return state == 36 || state == 37 || state == 84 || state == 85 || state == 124 || state == 125;
}
bool is_ride_state(uint16_t state) { return state == 14 || state == 15; }

// A run is recorded only on the title-to-starting edge, and it replaces run_state wholly; it
// counts as new only at zone 1, scene 0 with a zero start marker. The game-over bit then stays set
// until the next start. Clears and finishes are examined only when the previous state was stage. A
// route finish also needs the stored route to equal the current route.
void check_run(const RamFrames& ram, AchievementTracker& tracker, Scratch& s) {
  const uint8_t state = game_state(ram.cur);
  const uint8_t before = game_state(ram.prev);
  const uint8_t route = ram.cur.byte(kRoute) & 3;
  if (state == kStateStarting && before == kStateTitle) {
    const bool new_game =
        ram.cur.word(kZone) == 1 && ram.cur.word(kScene) == 0 && ram.cur.word(kStartMarker) == 0;
    tracker.run_state = uint32_t(route) << kRunRouteShift | (new_game ? kRunNewGame : kRunElsewhere);
  }
  if (state == kStateGameOver && before != kStateGameOver) tracker.run_state |= kRunGameOver;
  if (before != kStateStage) return;

  const uint16_t zone = ram.cur.word(kZone);
  if (state == kStateZoneCleared && zone >= 1 && zone <= 4)
    unlock_once(tracker, s.reported, kZone1 + zone - 1);
  if (state == kStateFinished) {
    unlock_once(tracker, s.reported, kFinal);
    const uint32_t run = tracker.run_state;
    if ((run & kRunNewGame) && ((run >> kRunRouteShift) & 3) == route && !(run & kRunGameOver)) {
      if (route == kRouteTobin) unlock_once(tracker, s.reported, kTobin);
      if (route == kRouteWendel) unlock_once(tracker, s.reported, kWendel);
      if (route == kRouteBoth) unlock_once(tracker, s.reported, kTogether);
    }
  }
}

// Watching starts on live play in a boss scene, either when nothing is being watched or on the
// first frame back from the map, which restarts the heart check for a new attempt. In stage states
// outside the boss scene, the watch is kept but hearts are ignored. When the boss byte turns to
// kBossBeaten while unpaused, the watch ends with a possible unlock. Any other state also ends it,
// unlocking only if the last zone's clean fight reached the finished state.
void check_spotless(const RamFrames& ram, bool heart_lost_now, AchievementTracker& tracker, Scratch& s) {
  const uint8_t state = game_state(ram.cur);
  const bool boss_scene = in_boss_scene(ram.cur);
  if (in_play(ram.cur) && boss_scene && (s.watched_zone == 0 || game_state(ram.prev) == kStateMap)) {
    s.watched_zone = ram.cur.word(kZone);
    s.watched_no_heart_lost = 1;
  }
  if (s.watched_zone == 0) return;
  if (state == kStateStage || state == kStateStagePaused) {
    if (!boss_scene) return;
    if (heart_lost_now) s.watched_no_heart_lost = 0;
    const bool beaten = ram.cur.byte(kBossResult) == kBossBeaten && ram.prev.byte(kBossResult) != kBossBeaten;
    if (beaten && state == kStateStage) {
      if (s.watched_no_heart_lost) unlock_once(tracker, s.reported, kSpotless);
      s.watched_zone = 0;
    }
    return;
  }
  if (state == kStateFinished && s.watched_zone == kLastZone && s.watched_no_heart_lost) {
    unlock_once(tracker, s.reported, kSpotless);
  }
  s.watched_zone = 0;
}

// A ride starts in live play at zone 2, scene 0 when some player is in a ride state and no player
// was in one in both frames, so joining partway does not count. Losing a heart in any stage state
// spoils the ride. The first non-stage state ends it, and it unlocks only on a stage-to-map change
// that lands in zone 2 at a nonzero scene.
void check_ride(const RamFrames& ram, bool heart_lost_now, AchievementTracker& tracker, Scratch& s) {
  if (in_play(ram.cur) && ram.cur.word(kZone) == 2 && ram.cur.word(kScene) == 0 && !s.riding) {
    bool someone_boards = false;
    bool someone_aboard_already = false;
    for (int player = 0; player < players(ram.cur); ++player) {
      const bool now = is_ride_state(player_state(ram.cur, player));
      const bool before = player < players(ram.prev) && is_ride_state(player_state(ram.prev, player));
      someone_boards = someone_boards || now;
      someone_aboard_already = someone_aboard_already || (now && before);
    }
    if (someone_boards && !someone_aboard_already) {
      s.riding = 1;
      s.ride_no_hit = 1;
    }
  }
  if (!s.riding) return;
  const uint8_t state = game_state(ram.cur);
  if (state == kStateStage || state == kStateStagePaused) {
    if (heart_lost_now) s.ride_no_hit = 0;
    return;
  }
  if (game_state(ram.prev) == kStateStage && state == kStateMap && ram.cur.word(kZone) == 2 &&
      ram.cur.word(kScene) != 0 && s.ride_no_hit) {
    unlock_once(tracker, s.reported, kRide);
  }
  s.riding = 0;
}

// attack[p] becomes 1 when an attack state begins or its time word does not increase, which starts
// a fresh attack. It is zeroed only when neither frame is attacking, so for one frame after an
// attack ends its count survives to credit late defeats. Absent players are always zeroed.
void track_attacks(const RamFrames& ram, Scratch& s) {
  for (int player = 0; player < 2; ++player) {
    if (player >= players(ram.cur)) {
      s.attack[player] = 0;
      continue;
    }
    const bool attacking = is_attack_state(player_state(ram.cur, player));
    const bool was_attacking = player < players(ram.prev) && is_attack_state(player_state(ram.prev, player));
    const uint32_t time_at = kPlayers[player] + kPlayerAttackTime;
    if (attacking && (!was_attacking || ram.cur.word(time_at) <= ram.prev.word(time_at))) {
      s.attack[player] = 1;
    } else if (!attacking && !was_attacking) {
      s.attack[player] = 0;
    }
  }
}

// X positions of the enemies defeated this frame, in slot order; the type
// 240 enemies are only counted once they finish, at the X they were last seen.
std::vector<int> defeated_enemy_xs(const RamFrames& ram) {
  std::vector<int> defeats;
  std::vector<int> waiting;
  size_t finished = 0;
  for (const SlotRange& range : kEnemyRanges) {
    for (int slot = 0; slot < range.count; ++slot) {
      const uint32_t base = range.first + uint32_t(slot) * kSlotBytes;
      const uint16_t type = ram.cur.word(base);
      const uint16_t type_before = ram.prev.word(base);
      const uint16_t state = ram.cur.word(base + 2) & 0x7FFF;
      const uint16_t state_before = ram.prev.word(base + 2) & 0x7FFF;
      const auto one_of = [](uint16_t value, std::initializer_list<uint16_t> set) {
        for (const uint16_t member : set) {
          if (value == member) return true;
        }
        return false;
      };
      const bool defeated =
          (one_of(type, {5, 90, 91, 92, 242}) && !one_of(type_before, {0, 5, 90, 91, 92, 242})) ||
          (type == 203 && type_before == 203 && one_of(state, {5, 6}) && !one_of(state_before, {5, 6})) ||
          ((type == 55 || type == 160) && type_before == type && one_of(state, {3, 4}) &&
           !one_of(state_before, {3, 4})) ||
          (type == 168 && state == 3 && !(type_before == 168 && state_before == 3));
      if (defeated && defeats.size() < kMaxDefeats) defeats.push_back(ram.cur.word(base + 0x10));

      // A live type-240 slot that changes type queues its previous X. Each type-240 slot newly at
      // state 4 this frame releases one queued X, oldest first, in the loop below.
      const bool was_live_240 = type_before == 240 && state_before != 4 && state_before != 5;
      if (was_live_240 && type != 240 && waiting.size() < kMaxWaiting240) {
        waiting.push_back(ram.prev.word(base + 0x10));
      }
      if (type == 240 && state == 4 && !(type_before == 240 && state_before == 4)) ++finished;
    }
  }
  for (size_t i = 0; i < waiting.size() && i < finished && defeats.size() < kMaxDefeats; ++i) {
    defeats.push_back(waiting[i]);
  }
  return defeats;
}

// Does nothing while the no-count byte is set in either frame. Each defeat goes to the attacking
// player nearest in X, with the lower index winning a tie. The counts 1, 2, 3 become 2, 3, 4, so
// the third defeat sees a prior value of 3 and unlocks kTriple.
void credit_defeats(const RamFrames& ram, AchievementTracker& tracker, Scratch& s) {
  if (ram.cur.byte(kNoCount) != 0 || ram.prev.byte(kNoCount) != 0) return;
  for (const int defeat_x : defeated_enemy_xs(ram)) {
    int nearest = -1;
    int nearest_distance = 0;
    for (int player = 0; player < players(ram.cur); ++player) {
      if (s.attack[player] == 0) continue;
      const int distance = std::abs(int(ram.cur.word(kPlayers[player] + kPlayerX)) - defeat_x);
      if (nearest < 0 || distance < nearest_distance) {
        nearest = player;
        nearest_distance = distance;
      }
    }
    if (nearest < 0) continue;
    const uint32_t before = s.attack[nearest]++;
    if (before > 2) unlock_once(tracker, s.reported, kTriple);
  }
}

// Unlocks when a player enters state 34 or 35, or leaves 32/33 while the other player's Y plus 8
// is at least this player's Y. For example, with Y 100 and other Y 95, 103 >= 100 qualifies.
// Player 1's previous state is used only if two players were present before.
void check_assist(const RamFrames& ram, AchievementTracker& tracker, Scratch& s) {
  if (players(ram.cur) != 2) return;
  const bool two_before = players(ram.prev) == 2;
  for (int player = 0; player < 2; ++player) {
    const int other = 1 - player;
    const uint16_t state = player_state(ram.cur, player);
    // A player who was not there before had no state to leave.
    const bool known_before = player == 0 || two_before;
    const uint16_t before = known_before ? player_state(ram.prev, player) : 0;
    const bool thrown = (state == 34 || state == 35) && !(known_before && (before == 34 || before == 35));
    const bool left_carry = known_before && (before == 32 || before == 33) && state != 32 && state != 33;
    const bool other_below =
        int(ram.cur.word(kPlayers[other] + kPlayerY)) + 8 >= int(ram.cur.word(kPlayers[player] + kPlayerY));
    if (thrown || (left_carry && other_below)) unlock_once(tracker, s.reported, kAssist);
  }
}

// The collection word falling while the complete flag is set unlocks kCollect, and any rise
// reports the new count as progress toward the 52 in its definition. Attacks are tracked before
// defeats are credited, so an attack that starts this frame can take them.
void check_play(const RamFrames& ram, AchievementTracker& tracker, Scratch& s) {
  const uint16_t collection = ram.cur.word(kCollection);
  const uint16_t collection_before = ram.prev.word(kCollection);
  if (collection < collection_before && ram.cur.word(kCollectionComplete) != 0) {
    unlock_once(tracker, s.reported, kCollect);
  }
  if (collection > collection_before) tracker.progress_max.push_back({kCollect, collection});

  for (int player = 0; player < players(ram.cur); ++player) {
    if (ram.cur.byte(kPlayers[player] + kPlayerHearts) > 7) unlock_once(tracker, s.reported, kHearts);
  }
  for (uint32_t spell = 0; spell < 4; ++spell) {
    if ((ram.cur.byte(kSpells + spell) & 0x80) && !(ram.prev.byte(kSpells + spell) & 0x80)) {
      unlock_once(tracker, s.reported, kSpell);
    }
  }
  if (ram.cur.word(kZone) == 1 && ram.cur.word(kScene) == 1) unlock_once(tracker, s.reported, kDetour);

  track_attacks(ram, s);
  credit_defeats(ram, tracker, s);
  check_assist(ram, tracker, s);
}

// check_play requires live play in both frames, so pauses and transitions skip it.
void check_frame(const RamFrames& ram, AchievementTracker& tracker, Scratch& s) {
  const bool heart_lost_now = heart_lost(ram);
  check_run(ram, tracker, s);
  check_spotless(ram, heart_lost_now, tracker, s);
  check_ride(ram, heart_lost_now, tracker, s);
  if (in_play(ram.cur) && in_play(ram.prev)) check_play(ram, tracker, s);
}

}  // namespace

std::vector<AchievementDef> starwick_achievement_defs() {
  return {
      {"stk_zone1", "First Light", "Clear the first zone.", 0, 0},
      {"stk_zone2", "Second Star", "Clear the second zone.", 0, 0},
      {"stk_zone3", "Third Watch", "Clear the third zone.", 0, 0},
      {"stk_zone4", "Fourth Wind", "Clear the fourth zone.", 0, 0},
      {"stk_final", "Wick Relit", "Finish the game.", 0, 0},
      {"stk_tobin", "Tobin's Tale", "Finish a new game as Tobin alone.", 0, 0},
      {"stk_wendel", "Wendel's Way", "Finish a new game as Wendel alone.", 0, 0},
      {"stk_together", "Better Together", "Finish a new two-player game.", 0, 0},
      {"stk_spotless", "Spotless", "Defeat a boss without losing a heart.", 0, 0},
      {"stk_ride", "Smooth Ride", "Finish the ride in the second zone without losing a heart.", 0, 0},
      {"stk_collect", "Collector", "Complete the collection.", 52, 0},
      {"stk_hearts", "Big Hearted", "Hold more than seven hearts.", 0, 0},
      {"stk_triple", "Triple Strike", "Defeat three enemies with one attack.", 0, 0},
      {"stk_spell", "Spellbound", "Learn a spell.", 0, 0},
      {"stk_assist", "Lend a Hand", "Help the other player up in a two-player game.", 0, 0},
      {"stk_detour", "Scenic Route", "Take the detour only Wendel's road reaches.", 0, 0},
  };
}

// Without a RAM pair nothing is checked and the scratch record is not rewritten.
void starwick_check_achievements(const MegaDrive& md, AchievementTracker& tracker) {
  const std::optional<RamFrames> ram = ram_frames(md, tracker);
  if (!ram) return;
  Scratch scratch = load_scratch<Scratch>(tracker);
  check_frame(*ram, tracker, scratch);
  store_scratch(tracker, scratch);
}

/*
 * Watches the game's work RAM from one frame to the next and turns its changes into achievement
 * unlocks and progress. Each call loads this file's Scratch from the tracker, runs check_frame on
 * the previous and current RAM, and stores Scratch back. That round trip lets the frame count, the
 * act under watch and the bounce chain survive between calls. check_frame derives run flags from
 * menu and title transitions, opens an act on entering play, then hands the frame to the act,
 * zone, item and stomp checks.
 */
#include "games/gloamhold_achievements.h"

#include <algorithm>
#include <cstdlib>

#include "games/achievement_check_support.h"

namespace {

// Achievement indices, in list order.
enum : int32_t {
  // These values are positions in gloamhold_achievement_defs, so both lists must keep the same
  // order and the same count of 17.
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
  kScore,
  kSpeedy,
};

// Work RAM.
constexpr uint32_t kGameState = 0xFFF300;
constexpr uint32_t kStage = 0xFFFF42;
constexpr uint32_t kPower = 0xFFF322;
constexpr uint32_t kTries = 0xFFF324;
constexpr uint32_t kItems = 0xFFF320;
constexpr uint32_t kScore32 = 0xFFF22C;
constexpr uint32_t kDamageFlags[] = {0xFFF40A, 0xFFF422};
constexpr uint32_t kActEndFlag = 0xFFF412;  // bit 0
constexpr uint32_t kBossDefeated = 0xFFF451;
constexpr uint32_t kDifficultyChosen = 0xFFFF0D;
constexpr uint32_t kDifficultyAtStart = 0xFFFF0F;
constexpr uint32_t kItemPause = 0xFFF41D;  // bit 0
constexpr uint32_t kPlayerAnimation = 0xFFDC03;
constexpr uint32_t kPlayerSpeedY = 0xFFDC1C;
constexpr uint32_t kPlayerLanding = 0xFFDC31;  // bit 1
constexpr uint32_t kPlayerX = 0xFFDC10;
constexpr uint32_t kPlayerY = 0xFFDC14;
constexpr uint32_t kEnemyTable = 0xFFD000;
constexpr int kEnemySlots = 64;
constexpr uint32_t kThrownTable = 0xFFDC40;
constexpr int kThrownSlots = 5;
constexpr uint32_t kSlotBytes = 64;
constexpr uint32_t kSlotX = 0x10;
constexpr uint32_t kSlotY = 0x14;
constexpr uint32_t kThrownSettled = 0x22;

// Game states.
constexpr uint16_t kTitle = 0;
constexpr uint16_t kMenu = 10;
constexpr uint16_t kStageIntro = 12;
constexpr uint16_t kPlaying = 14;
constexpr uint16_t kPlayingAlt = 16;

// run_state bits.
constexpr uint32_t kRunNewGame = 1;
constexpr uint32_t kRunFromOpening = 2;
constexpr uint32_t kRunHard = 4;
constexpr uint32_t kRunTryLost = 8;

// This is counted in check_frame calls, so 48 seconds assumes one call per frame at 60 frames a
// second (48 × 60 = 2880).
constexpr uint32_t kSpeedyFrames = 2880;  // 48 seconds
constexpr int kDefeatsConsidered = 16;
constexpr int kReach = 48;

// Kept in the tracker between calls. in_act, boss_act, act_clean and act_done are used as 0/1
// flags; act_stage and act_start_frame describe the watched act; bounces counts stomps in the
// current chain.
struct Scratch {
  uint32_t frame;
  uint32_t reported;
  uint32_t in_act;
  uint32_t act_stage;
  uint32_t boss_act;
  uint32_t act_start_frame;
  uint32_t act_clean;
  uint32_t act_done;
  uint32_t bounces;
};

bool is_boss_stage(uint32_t stage) {
  return stage == 4 || stage == 8 || stage == 12 || stage == 22 || stage == 26 || stage == 27;
}
// Stage 27 is a boss stage but not a last act, so its end is recognised by the ending states
// rather than by the boss-defeated byte.
bool is_last_act_stage(uint32_t stage) { return is_boss_stage(stage) && stage != 27; }
bool is_act_end_state(uint16_t state) { return state == 36 || state == 38; }
bool is_ending_state(uint16_t state) { return state == 20 || state == 22 || state == 44 || state == 46; }
bool in_level(uint16_t state) { return state == kPlaying || state == kPlayingAlt; }

bool damaged(const RamView& ram) {
  return std::any_of(std::begin(kDamageFlags), std::end(kDamageFlags),
                     [&ram](uint32_t address) { return ram.byte(address) != 0; });
}

// Animations during which a chain of bounces may go on.
bool keeps_bounce_chain(uint8_t animation) {
  return (animation >= 5 && animation <= 12) || animation == 19 || animation == 20 ||
         (animation >= 23 && animation <= 26);
}
bool is_bounce_animation(uint8_t animation) { return animation == 19 || animation == 20; }

struct Point {
  int x = 0;
  int y = 0;
};

// An enemy counts as defeated on the frame its status word turns to 3 from anything but 0 or 3, so
// an empty or already defeated slot is not counted again. The scan stops after 16 finds.
std::vector<Point> defeated_enemies(const RamFrames& ram) {
  std::vector<Point> defeated;
  for (int slot = 0; slot < kEnemySlots && defeated.size() < kDefeatsConsidered; ++slot) {
    const uint32_t base = kEnemyTable + uint32_t(slot) * kSlotBytes;
    const uint16_t before = ram.prev.word(base);
    if (ram.cur.word(base) == 3 && before != 0 && before != 3) {
      defeated.push_back({ram.cur.word(base + kSlotX), ram.cur.word(base + kSlotY)});
    }
  }
  return defeated;
}

bool bounced(const RamFrames& ram) {
  const uint8_t animation = ram.cur.byte(kPlayerAnimation);
  if (!is_bounce_animation(animation)) return false;
  const bool was_landed = (ram.prev.byte(kPlayerLanding) & 2) != 0;
  // A rise of landing bit 1 during a bounce animation counts at once. Otherwise the bounce
  // animation must carry over from the previous frame, unlanded, with a negative vertical speed
  // that fell further, e.g. -0x30000 after -0x20000.
  if ((ram.cur.byte(kPlayerLanding) & 2) && !was_landed) return true;
  const auto speed_now = int32_t(ram.cur.long_word(kPlayerSpeedY));
  const auto speed_before = int32_t(ram.prev.long_word(kPlayerSpeedY));
  return is_bounce_animation(ram.prev.byte(kPlayerAnimation)) && !was_landed && speed_now < 0 &&
         speed_now < speed_before;
}

void start_act(const RamFrames& ram, AchievementTracker& tracker, Scratch& s) {
  // resumed is read here before it is cleared at the end, so an act entered from level select
  // records no hideout bit.
  const bool from_level_select = tracker.resumed != 0;
  const uint16_t stage = ram.cur.word(kStage);
  s.in_act = 1;
  s.act_stage = stage;
  s.boss_act = is_boss_stage(stage);
  s.act_start_frame = s.frame;
  s.act_clean = 1;
  s.act_done = 0;
  s.bounces = 0;
  // The hard flag survives only if the chosen-difficulty byte reads 1 at the start of every act of
  // a new game.
  if ((tracker.run_state & kRunNewGame) && ram.cur.byte(kDifficultyChosen) != 1)
    tracker.run_state &= ~kRunHard;
  if (!from_level_select) {
    if (stage == 18) tracker.bit_sets.push_back({kTwoSpots, 0});
    if (stage == 20) tracker.bit_sets.push_back({kTwoSpots, 1});
  }
  tracker.resumed = 0;
}

// Act clears and boss wins while an act is being watched.
void watch_act(const RamFrames& ram, uint16_t state, AchievementTracker& tracker, Scratch& s) {
  if (!s.in_act || s.act_done) return;
  const bool act_end_rose = (ram.cur.byte(kActEndFlag) & 1) && !(ram.prev.byte(kActEndFlag) & 1);
  // A rising act-end bit clears any act. The act-end states also count, except on a last act
  // stage, whose end is left to the boss check.
  const bool act_cleared = act_end_rose || (is_act_end_state(state) && !is_last_act_stage(s.act_stage));
  // A boss act never unlocks Not a Scratch or Speedy, even when the act-end bit rises; it falls
  // through to the boss branches instead.
  if (act_cleared && !s.boss_act) {
    s.act_done = 1;
    if (s.act_clean) unlock_once(tracker, s.reported, kNoScratch);
    if (s.act_stage == 0 && s.frame - s.act_start_frame <= kSpeedyFrames) {
      unlock_once(tracker, s.reported, kSpeedy);
    }
  } else if (is_last_act_stage(s.act_stage) && ram.cur.byte(kBossDefeated) && !ram.prev.byte(kBossDefeated)) {
    s.act_done = 1;
    if (s.act_stage == 4) unlock_once(tracker, s.reported, kBoss1);
    if (s.act_clean) unlock_once(tracker, s.reported, kFlawless);
  } else if (s.act_stage == 27 && is_ending_state(state)) {
    s.act_done = 1;
    if (s.act_clean) unlock_once(tracker, s.reported, kFlawless);
  }
}

void check_zone_ends(const RamFrames& ram, uint16_t state, AchievementTracker& tracker, Scratch& s) {
  const uint16_t stage = ram.cur.word(kStage);
  // Zones are credited from the stage number as the state moves into an act-end state; check_frame
  // calls this only when the previous state was playing.
  if (is_act_end_state(state)) {
    if (stage == 8) unlock_once(tracker, s.reported, kZone2);
    if (stage == 12) unlock_once(tracker, s.reported, kZone3);
    if (stage == 22) unlock_once(tracker, s.reported, kZone4);
    if (stage == 26) unlock_once(tracker, s.reported, kZone5);
  }
  if (is_ending_state(state) && stage == 27) {
    unlock_once(tracker, s.reported, kFinal);
    const uint32_t opening_run = kRunNewGame | kRunFromOpening;
    // Hard and Iron Will need both the new-game and from-opening bits. A run started into any
    // other state can still earn the finish but not these two.
    if ((tracker.run_state & opening_run) == opening_run) {
      if (tracker.run_state & kRunHard) unlock_once(tracker, s.reported, kHard);
      if (!(tracker.run_state & kRunTryLost)) unlock_once(tracker, s.reported, kIron);
    }
  }
}

void check_items_and_score(const RamFrames& ram, AchievementTracker& tracker, Scratch& s) {
  const uint16_t items = ram.cur.word(kItems);
  if (items > 29) unlock_once(tracker, s.reported, kJuggler);
  // Progress is reported only on frames where the count rises, clipped at the goal of 30; for
  // example, a rise from 12 to 14 reports 14.
  if (items > ram.prev.word(kItems)) tracker.progress_max.push_back({kJuggler, std::min<int32_t>(items, 30)});
  if (ram.cur.long_word(kScore32) >= 100000) unlock_once(tracker, s.reported, kScore);
}

void check_stomps_and_throws(const RamFrames& ram, AchievementTracker& tracker, Scratch& s) {
  if (!keeps_bounce_chain(ram.cur.byte(kPlayerAnimation))) s.bounces = 0;
  const std::vector<Point> defeated = defeated_enemies(ram);
  const Point player{ram.cur.word(kPlayerX), ram.cur.word(kPlayerY)};
  const bool stomped = std::any_of(defeated.begin(), defeated.end(), [&player](const Point& enemy) {
    // The vertical test means enemy Y minus player Y is at most 80, with no limit the other way.
    // Player Y 100 with enemy Y 170 gives 102 and counts; enemy Y 200 gives 132 and does not.
    return std::abs(enemy.x - player.x) <= kReach && enemy.y - player.y + 32 <= 112;
  });
  if (stomped && bounced(ram)) {
    ++s.bounces;
    if (s.bounces > 1) unlock_once(tracker, s.reported, kDouble);
    if (s.bounces > 2) unlock_once(tracker, s.reported, kHatTrick);
  }
  for (int slot = 0; slot < kThrownSlots; ++slot) {
    const uint32_t base = kThrownTable + uint32_t(slot) * kSlotBytes;
    const bool was_flying = ram.prev.word(base) == 2 && ram.prev.word(base + kThrownSettled) == 0;
    // An item counts only on the frame its status leaves 2 after flying unsettled. Its position
    // from the previous frame is the one tested.
    if (!was_flying || ram.cur.word(base) == 2) continue;
    const Point item{ram.prev.word(base + kSlotX), ram.prev.word(base + kSlotY)};
    const bool hit = std::any_of(defeated.begin(), defeated.end(), [&item](const Point& enemy) {
      return std::abs(enemy.x - item.x) <= kReach && std::abs(enemy.y - item.y) <= kReach;
    });
    if (hit) unlock_once(tracker, s.reported, kThrow);
  }
}

void check_frame(const RamFrames& ram, AchievementTracker& tracker, Scratch& s) {
  const uint16_t before = ram.prev.word(kGameState);
  const uint16_t now = ram.cur.word(kGameState);
  // The frame count rises before the damage return below, so damaged frames still advance the
  // Speedy timer.
  ++s.frame;

  // Leaving the menu starts a fresh run_state. It always sets new game, adds hard if the start
  // difficulty byte is 1, and adds from-opening when the next state is 40 or 42.
  if (before == kMenu && now != kMenu) {
    tracker.run_state = (ram.cur.byte(kDifficultyAtStart) == 1 ? kRunHard : 0) |
                        (now == 40 || now == 42 ? kRunNewGame | kRunFromOpening : kRunNewGame);
  }
  if (now == kTitle && before != kTitle) {
    tracker.run_state = 0;
    s.in_act = 0;
  }
  // Because in_act drops to 0 here, an act in which damage was seen can finish no act achievements
  // until another act starts.
  if (damaged(ram.cur) || damaged(ram.prev)) {
    s.in_act = 0;
    s.bounces = 0;
    return;
  }
  // An act starts on entering state 14 from the stage intro, or on any playing frame while
  // tracker.resumed is set.
  if (now == kPlaying && ((before == kStageIntro) || tracker.resumed)) start_act(ram, tracker, s);

  if (in_level(before)) {
    const bool tries_dropped = ram.cur.word(kTries) < ram.prev.word(kTries);
    const bool power_dropped = ram.cur.word(kPower) < ram.prev.word(kPower);
    // A lost try marks the run only during a new game. Any drop in tries or power spoils the act
    // and breaks the bounce chain.
    if (tries_dropped && (tracker.run_state & kRunNewGame)) tracker.run_state |= kRunTryLost;
    if (tries_dropped || power_dropped) {
      s.bounces = 0;
      if (s.in_act && !s.act_done) s.act_clean = 0;
    }
    watch_act(ram, now, tracker, s);
  }
  if (before == kPlaying) check_zone_ends(ram, now, tracker, s);
  if (now == kPlaying && !(ram.cur.byte(kItemPause) & 1)) check_items_and_score(ram, tracker, s);
  if (in_level(before) && in_level(now)) check_stomps_and_throws(ram, tracker, s);
}

}  // namespace

std::vector<AchievementDef> gloamhold_achievement_defs() {
  return {
      {"glh_boss1", "Lights Out", "Defeat the first boss.", 0, 0},
      {"glh_zone2", "Deeper Still", "Clear the second zone.", 0, 0},
      {"glh_zone3", "Halfway Down", "Clear the third zone.", 0, 0},
      {"glh_zone4", "Into the Dark", "Clear the fourth zone.", 0, 0},
      {"glh_zone5", "Edge of the Hold", "Clear the fifth zone.", 0, 0},
      {"glh_final", "Dawn over Gloamhold", "Finish the game.", 0, 0},
      {"glh_hard", "Hard as Nails", "Finish a new game on hard difficulty.", 0, 0},
      {"glh_noscratch", "Not a Scratch", "Clear an act without getting hurt.", 0, 0},
      {"glh_flawless", "Flawless", "Defeat a boss without getting hurt in its act.", 0, 0},
      {"glh_iron", "Iron Will", "Finish a new game without losing a try.", 0, 0},
      {"glh_twospots", "Both Hideouts", "Visit both secret stages.", 2, 1},
      {"glh_double", "Double Bounce", "Defeat two enemies in one chain of bounces.", 0, 0},
      {"glh_hattrick", "Hat Trick", "Defeat three enemies in one chain of bounces.", 0, 0},
      {"glh_throw", "Good Arm", "Defeat an enemy with a thrown item.", 0, 0},
      {"glh_juggler", "Juggler", "Carry 30 items at once.", 30, 0},
      {"glh_score", "Six Figures", "Score 100,000 points.", 0, 0},
      {"glh_speedy", "Speedy", "Clear the first act within 48 seconds.", 0, 0},
  };
}

void gloamhold_check_achievements(const MegaDrive& md, AchievementTracker& tracker) {
  const std::optional<RamFrames> ram = ram_frames(md, tracker);
  if (!ram) return;
  Scratch scratch = load_scratch<Scratch>(tracker);
  check_frame(*ram, tracker, scratch);
  store_scratch(tracker, scratch);
}

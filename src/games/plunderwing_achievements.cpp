/*
 * Detects Plunderwing's achievements from two snapshots of work RAM, the previous frame and the
 * current one. plunderwing_check_achievements gets both from ram_frames and loads the Scratch kept
 * in the tracker. It then runs check_frame and stores the Scratch back, so Scratch is all that
 * persists between calls. check_frame unlocks on rises of progress flags, counters and modes. The
 * climb, no-hit area and ride checks go to helpers, each with its own Scratch fields. Mode and
 * pause checks on both frames keep loads and resets from counting.
 */
#include "games/plunderwing_achievements.h"

#include <algorithm>

#include "games/achievement_check_support.h"

namespace {

// Achievement indices, in list order.
enum : int32_t {
  // The values index the list returned by plunderwing_achievement_defs, so this order must match
  // it entry for entry.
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
  kScore,
};

// Work RAM.
constexpr uint32_t kMode = 0xFFFF19;
// A non-zero value means play is paused or in transition; in_play and was_playing both need it to
// be zero.
constexpr uint32_t kPauseOrTransition = 0xFFEE50;
constexpr uint32_t kArea = 0xFF8F54;
constexpr uint32_t kEntry = 0xFF8F56;
constexpr uint32_t kExit = 0xFF8F74;
constexpr uint32_t kHealth = 0xFF8F96;
constexpr uint32_t kLives = 0xFF8F98;
constexpr uint32_t kAmmo = 0xFF8F90;
constexpr uint32_t kPowerMode = 0xFFEE62;
constexpr uint32_t kScoreHigh = 0xFFEF34;
constexpr uint32_t kScoreLow = 0xFF8F7A;
constexpr uint32_t kMapTravel = 0xFFA344;
constexpr uint32_t kPlayerState = 0xFFA2C2;
constexpr uint32_t kPlayerY = 0xFFA2D4;
constexpr uint32_t kClimbing = 0xFFEE43;
constexpr uint32_t kStandingHint = 0xFFEE03;  // bit 0 keeps a remembered height
constexpr uint32_t kSlotBytes = 64;
constexpr uint32_t kAnchorTable = 0xFF9C00;
constexpr int kAnchorSlots = 11;
struct SlotRange {
  uint32_t first;
  int count;
};
// Two blocks of 64-byte object slots scanned by defeated_enemies: 48 from 0xFF9000 and 16 from
// 0xFF9EC0.
constexpr SlotRange kEnemyRanges[] = {{0xFF9000, 48}, {0xFF9EC0, 16}};

// Modes.
constexpr uint8_t kModeMap = 2;
constexpr uint8_t kModeAreaStart = 3;
constexpr uint8_t kModeLeaving = 4;
constexpr uint8_t kModePlay = 5;
constexpr uint8_t kModeBossPlay = 8;
constexpr uint8_t kModeEnding = 9;
constexpr uint8_t kModeTitle = 12;
constexpr uint8_t kModeStart = 14;
constexpr uint8_t kModeGameOver = 15;
constexpr uint8_t kModeContinue = 16;

// run_state bits.
constexpr uint32_t kRunNewGame = 1;
// kRunNewGame is set only when a game starts from the title. kRunNotClean marks a continue, a lost
// life or a game over since then. Untouchable needs the first bit without the second.
constexpr uint32_t kRunNotClean = 2;

// Ride states.
constexpr uint32_t kRideNone = 0;
constexpr uint32_t kRideClean = 1;
constexpr uint32_t kRideHit = 2;

// Per-frame state kept in the tracker. reported is passed to every unlock_once, and chain counts
// defeats in the current power mode. The watched_, ride and standing fields belong to check_steel,
// check_ride and check_climb.
struct Scratch {
  uint32_t frame;
  uint32_t reported;
  uint32_t chain;
  uint32_t watched_area;  // 0: none
  uint32_t watched_no_hit;
  uint32_t ride;
  uint32_t on_anchor;
  int32_t standing_y;
  uint32_t standing_y_valid;
};

struct FlagUnlock {
  uint32_t address;
  int32_t index;
};
// Each flag that rises to non-zero during play unlocks the achievement paired with it.
constexpr FlagUnlock kProgressUnlocks[] = {{0xFFEEE0, kKey},   {0xFFEEE7, kGift},  {0xFFEEF3, kBoss1},
                                           {0xFFEEEE, kBoss2}, {0xFFEEED, kBoss3}, {0xFFEEF8, kBoss4}};
constexpr uint32_t kWallFlag = 0xFFEEF1;
constexpr uint16_t kWallArea = 3;

// Progress flags that mark each area cleared; area 9 has none (the ending counts).
struct AreaClearFlags {
  uint32_t addresses[3];
  int count;
};
// The table is indexed by area minus 1, and an area counts as cleared when any one of its flags
// rises. For example, area 2 clears on 0xFFEEC1 or on 0xFFEEE4.
constexpr AreaClearFlags kAreaClearFlags[] = {
    {{0xFFEEC0, 0xFFEEE0, 0xFFEEE7}, 3},
    {{0xFFEEC1, 0xFFEEE4}, 2},
    {{0xFFEEF3}, 1},
    {{0xFFEEED}, 1},
    {{0xFFEEE1, 0xFFEEF9}, 2},
    {{0xFFEEE2}, 1},
    {{0xFFEEE3}, 1},
    {{0xFFEEF8}, 1},
    {{}, 0},
};
constexpr uint16_t kLastArea = 9;
constexpr uint16_t kRideArea = 7;
constexpr uint16_t kRideEntry = 5;
constexpr uint16_t kRideExit = 6;

// This accepts only mode 5, whereas was_playing also accepts boss play.
bool in_play(const RamView& ram) { return ram.byte(kMode) == kModePlay && ram.byte(kPauseOrTransition) == 0; }

// Only a change from zero to non-zero counts, so a flag that is already set or stays set never
// fires again.
bool rose(const RamFrames& ram, uint32_t address) {
  return ram.prev.byte(address) == 0 && ram.cur.byte(address) != 0;
}

// Progress flags count only when set during play, not by a load or a reset.
bool was_playing(const RamFrames& ram) {
  const uint8_t before = ram.prev.byte(kMode);
  return (before == kModePlay || before == kModeBossPlay) && ram.prev.byte(kPauseOrTransition) == 0;
}

// The two parts are added, not joined: a high long of 100000 plus a low word of 5 gives 100005.
uint64_t score(const RamView& ram) { return uint64_t{ram.long_word(kScoreHigh)} + ram.word(kScoreLow); }

// A slot counts when all of these hold: it has the same non-zero type, other than 18, on both
// frames; byte 0x0F is 0xFF; the byte at 0x39 changed by a drop under 16 to zero or below as
// signed; and the word at +2 changed. For example, 3 to 0 counts, while 0 to 0xF0 (a drop of 16)
// does not.
int defeated_enemies(const RamFrames& ram) {
  int count = 0;
  for (const SlotRange& range : kEnemyRanges) {
    for (int slot = 0; slot < range.count; ++slot) {
      const uint32_t base = range.first + uint32_t(slot) * kSlotBytes;
      const uint16_t type = ram.cur.word(base);
      const uint8_t hits_now = ram.cur.byte(base + 0x39);
      const uint8_t hits_before = ram.prev.byte(base + 0x39);
      const auto drop = uint8_t(hits_before - hits_now);
      if (type != 0 && type == ram.prev.word(base) && type != 18 && ram.cur.byte(base + 0x0F) == 0xFF &&
          hits_now != hits_before && drop < 16 && int8_t(hits_now) <= 0 &&
          ram.cur.word(base + 2) != ram.prev.word(base + 2)) {
        ++count;
      }
    }
  }
  return count;
}

// Climbing counts as anchored. Otherwise the player is anchored if any anchor slot has type 97 or
// 98 with bit 6 of byte 14 set.
bool on_anchor(const RamView& ram) {
  if (ram.byte(kClimbing) != 0) return true;
  for (int slot = 0; slot < kAnchorSlots; ++slot) {
    const uint32_t base = kAnchorTable + uint32_t(slot) * kSlotBytes;
    const uint16_t type = ram.word(base);
    if ((type == 97 || type == 98) && (ram.byte(base + 14) & 0x40)) return true;
  }
  return false;
}

void check_climb(const RamFrames& ram, bool both_in_play, AchievementTracker& tracker, Scratch& s) {
  // The on-anchor flag is left alone: standing on through a pause is not a
  // fresh landing, and a forgotten height makes no climb.
  if (!both_in_play) {
    s.standing_y_valid = 0;
    return;
  }
  const bool anchored = on_anchor(ram.cur);
  // Only the first anchored frame counts as a landing, and it is compared with the remembered Y,
  // where smaller is higher. With 200 remembered, a landing at 191 unlocks Climber but one at 192
  // does not.
  if (anchored && !s.on_anchor) {
    const int32_t y = int16_t(ram.cur.word(kPlayerY));
    if (s.standing_y_valid && y < s.standing_y - 8) unlock_once(tracker, s.reported, kClimber);
    s.standing_y = y;
    s.standing_y_valid = 1;
  }
  s.on_anchor = anchored;
  // Off an anchor, the height is forgotten unless bit 0 of the standing hint keeps it.
  if (!anchored && !(ram.cur.byte(kStandingHint) & 1)) s.standing_y_valid = 0;
}

void check_steel(const RamFrames& ram, bool hit, AchievementTracker& tracker, Scratch& s) {
  const uint8_t mode = ram.cur.byte(kMode);
  const uint8_t mode_before = ram.prev.byte(kMode);
  const uint16_t area = ram.cur.word(kArea);
  // Watching starts on entry to area-start mode for areas 1 to 9 and begins with no hit.
  if (mode == kModeAreaStart && mode_before != kModeAreaStart && area >= 1 && area <= kLastArea) {
    s.watched_area = area;
    s.watched_no_hit = 1;
  }
  if (s.watched_area == 0) return;
  // The map, modes 14 to 16 or a change of area end the watch without an unlock.
  if (mode == kModeMap || (mode >= kModeStart && mode <= kModeContinue) || area != s.watched_area) {
    s.watched_area = 0;
    return;
  }
  if (hit) s.watched_no_hit = 0;
  const AreaClearFlags& flags = kAreaClearFlags[s.watched_area - 1];
  bool cleared = false;
  if (was_playing(ram)) {
    for (int i = 0; i < flags.count; ++i) cleared = cleared || rose(ram, flags.addresses[i]);
  }
  // Area 9 has no clear flags, so for it the switch from play to the ending counts as the clear.
  if (s.watched_area == kLastArea && mode == kModeEnding && mode_before == kModePlay) cleared = true;
  if (cleared) {
    if (s.watched_no_hit) unlock_once(tracker, s.reported, kSteel);
    s.watched_area = 0;
  }
}

void check_ride(const RamFrames& ram, bool hit, AchievementTracker& tracker, Scratch& s) {
  const uint8_t mode = ram.cur.byte(kMode);
  const bool in_ride_area = ram.cur.word(kArea) == kRideArea;
  // A ride starts clean in area 7, entry 5, in play mode, either fresh or right after leaving
  // mode. Re-boarding that way wipes an earlier hit.
  if (in_ride_area && ram.cur.word(kEntry) == kRideEntry && mode == kModePlay &&
      (s.ride == kRideNone || ram.prev.byte(kMode) == kModeLeaving)) {
    s.ride = kRideClean;
  }
  if (s.ride == kRideNone) return;
  if (!in_ride_area || mode == kModeMap || mode == kModeGameOver) {
    s.ride = kRideNone;
  } else if (hit) {
    s.ride = kRideHit;
  } else if (mode == kModeLeaving && ram.cur.word(kExit) == kRideExit) {
    if (s.ride == kRideClean) unlock_once(tracker, s.reported, kRide);
    s.ride = kRideNone;
  }
}

void check_frame(const RamFrames& ram, AchievementTracker& tracker, Scratch& s) {
  const uint8_t mode = ram.cur.byte(kMode);
  const uint8_t mode_before = ram.prev.byte(kMode);
  const bool both_in_play = in_play(ram.cur) && in_play(ram.prev);
  const bool lives_dropped = ram.cur.word(kLives) < ram.prev.word(kLives);
  // A lost life or a drop in health counts as a hit, both by unsigned word comparison.
  const bool hit = lives_dropped || ram.cur.word(kHealth) < ram.prev.word(kHealth);
  ++s.frame;

  // Starting from the title resets run_state to just kRunNewGame, dropping any earlier
  // kRunNotClean.
  if (mode == kModeStart && mode_before == kModeTitle) {
    tracker.run_state = kRunNewGame;
    s.frame = 0;
  }
  if (mode == kModeStart && mode_before == kModeContinue) tracker.run_state |= kRunNotClean;

  if (mode != kModeStart && was_playing(ram)) {
    for (const FlagUnlock& flag : kProgressUnlocks) {
      if (rose(ram, flag.address)) unlock_once(tracker, s.reported, flag.index);
    }
    if (rose(ram, kWallFlag) && ram.cur.word(kArea) == kWallArea) unlock_once(tracker, s.reported, kWall);
  }
  // Finishing means play turning into the ending while the previous frame was not paused.
  if (mode == kModeEnding && mode_before == kModePlay && ram.prev.byte(kPauseOrTransition) == 0) {
    unlock_once(tracker, s.reported, kFinal);
    if ((tracker.run_state & (kRunNewGame | kRunNotClean)) == kRunNewGame) {
      unlock_once(tracker, s.reported, kUntouchable);
    }
  }
  if ((tracker.run_state & kRunNewGame) && (lives_dropped || mode == kModeGameOver)) {
    tracker.run_state |= kRunNotClean;
  }

  const bool powered_now = ram.cur.byte(kPowerMode) != 0;
  if (both_in_play && rose(ram, kPowerMode)) unlock_once(tracker, s.reported, kPowerUp);
  if (both_in_play) {
    const int defeated = defeated_enemies(ram);
    // A defeat also counts on the frame power mode ends, since either frame may be powered. Chain
    // then resets once power is off. For example, defeats of 3 and then 2 make 5, reported as
    // progress capped at 5, and unlock Rampage.
    if (defeated > 0 && (powered_now || ram.prev.byte(kPowerMode) != 0)) {
      s.chain += uint32_t(defeated);
      tracker.progress_max.push_back({kRampage, int32_t(std::min<uint32_t>(s.chain, 5))});
      if (s.chain > 4) unlock_once(tracker, s.reported, kRampage);
    }
  }
  if (!powered_now) s.chain = 0;

  if (both_in_play) {
    const uint16_t ammo = ram.cur.word(kAmmo);
    const uint16_t ammo_before = ram.prev.word(kAmmo);
    // The unlock needs the crossing to 95. Progress is recorded only when ammo rises, capped at
    // 95.
    if (ammo >= 95 && ammo_before < 95) unlock_once(tracker, s.reported, kFullAmmo);
    if (ammo > ammo_before) tracker.progress_max.push_back({kFullAmmo, std::min<int32_t>(ammo, 95)});

    const uint64_t points = score(ram.cur);
    if (points > 99999 && points > score(ram.prev)) unlock_once(tracker, s.reported, kScore);

    // The mask ignores bits 0 and 15, so states 0x14 and 0x15 both count; only the change into
    // that state unlocks.
    const bool hitched = (ram.cur.word(kPlayerState) & 0x7FFE) == 0x14;
    if (hitched && (ram.prev.word(kPlayerState) & 0x7FFE) != 0x14) unlock_once(tracker, s.reported, kHitch);
  }
  // Each step of the travel word from 1 to 2 within map mode adds one trip toward the 15.
  if (mode == kModeMap && mode_before == kModeMap && ram.prev.word(kMapTravel) == 1 &&
      ram.cur.word(kMapTravel) == 2) {
    tracker.increments.push_back(kFlyer);
  }

  check_climb(ram, both_in_play, tracker, s);
  check_steel(ram, hit, tracker, s);
  check_ride(ram, hit, tracker, s);
}

}  // namespace

// The fourth value is the count of each progress achievement (5, 95 and 15) and zero for the rest.
std::vector<AchievementDef> plunderwing_achievement_defs() {
  return {
      {"plw_key", "Skeleton Key", "Find the key.", 0, 0},
      {"plw_gift", "Sweet Tooth", "Find the hidden gift.", 0, 0},
      {"plw_boss1", "First Mate Down", "Defeat the first boss.", 0, 0},
      {"plw_boss2", "Second Wind", "Defeat the second boss.", 0, 0},
      {"plw_boss3", "Third Time Lucky", "Defeat the third boss.", 0, 0},
      {"plw_boss4", "Captain's Fall", "Defeat the fourth boss.", 0, 0},
      {"plw_final", "Home Port", "Finish the game.", 0, 0},
      {"plw_steel", "Nerves of Steel", "Clear an area without getting hit.", 0, 0},
      {"plw_untouchable", "Untouchable", "Finish a new game without losing a life or continuing.", 0, 0},
      {"plw_ride", "Smooth Sailing", "Finish the ride without getting hit.", 0, 0},
      {"plw_powerup", "Full Power", "Reach the power mode.", 0, 0},
      {"plw_rampage", "Rampage", "Defeat five enemies in one power mode.", 5, 0},
      {"plw_climber", "Rope Climber", "Climb from one anchor up to a higher one.", 0, 0},
      {"plw_hitch", "Hitchhiker", "Hitch a ride on something that flies.", 0, 0},
      {"plw_wall", "Through the Wall", "Find the hidden passage in the third area.", 0, 0},
      {"plw_fullammo", "Locked and Loaded", "Carry 95 shots at once.", 95, 0},
      {"plw_flyer", "Frequent Flyer", "Fly across the map 15 times.", 15, 0},
      {"plw_score", "Treasure Hoard", "Score 100,000 points.", 0, 0},
  };
}

void plunderwing_check_achievements(const MegaDrive& md, AchievementTracker& tracker) {
  const std::optional<RamFrames> ram = ram_frames(md, tracker);
  // With no RAM frames, nothing runs and the stored Scratch stays as it was.
  if (!ram) return;
  Scratch scratch = load_scratch<Scratch>(tracker);
  check_frame(*ram, tracker, scratch);
  store_scratch(tracker, scratch);
}

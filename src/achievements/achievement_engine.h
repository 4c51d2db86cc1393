#pragma once
// Turns what the game checks report each frame into progress counts and
// unlocks, awards the two collection-wide achievements, queues the unlock
// pop-ups and keeps the store saved. Counting is fair only from a clean game
// start or Reset Game: a level-select start, a switch of the setting and a
// save state made without tracking all stop the run until the next reset.

#include <functional>
#include <string>
#include <vector>

#include "achievements/achievement_store.h"
#include "achievements/achievement_tracker.h"
#include "games/game_records.h"

class GameModule;
class MegaDrive;

// One unlock waiting to be announced; `age` is how long it has been shown.
struct AchievementPopup {
  std::string title;
  std::string description;
  float age = 0.0f;
};

// The collection's own achievements: "all_grandtour" and "all_complete".
std::vector<AchievementDef> collection_achievements();

inline constexpr const char kStateWithoutAchievementsNotice[] =
    "This save state was made without achievements: they count again after Reset Game";

class AchievementEngine {
 public:
  AchievementEngine();

  // The three games whose lists "all_complete" asks for, in slot order.
  void set_games(std::vector<const GameModule*> games) { games_ = std::move(games); }
  // Where unlock dates come from; today's local date unless replaced.
  void set_date_source(std::function<std::string()> today) { today_ = std::move(today); }

  // False when `id` was already unlocked; otherwise records it with today's
  // date, queues its pop-up, awards what the collection has now earned and
  // saves.
  bool unlock(const std::string& id, const std::string& title, const std::string& description);

  // A clean start of a run (game start, Reset Game; off after a level-select
  // start). `md` is the running machine, null when none runs.
  void restart_tracking(bool on, const MegaDrive* md);
  // The setting was switched: nothing from before counts any more.
  void stop_tracking();

  // After every emulated frame of the running game while the setting is on.
  void frame(const GameModule& module, const MegaDrive& md);

  // The marker slot saves carry ("a1.0000002a"), and taking one back after
  // a state `md` now holds was loaded. True when the player must be told
  // that this state does not count (kStateWithoutAchievementsNotice).
  std::string state_marker() const;
  bool load_state_marker(const std::string& marker, bool setting_on, const MegaDrive& md);

  AchievementStore store;
  AchievementTracker tracker;
  std::vector<AchievementPopup> popups;  // oldest first; drawn and dropped by the pop-up layer

 private:
  // Records and announces one id; false when it was unlocked already.
  bool record_unlock(const std::string& id, const std::string& title, const std::string& description);
  void award_collection();
  void restart_run(bool on, const MegaDrive* md);

  std::vector<const GameModule*> games_;
  std::function<std::string()> today_;
};

/*
 * Turns a game module's per-frame reports into lasting achievement progress and unlocks. frame()
 * lets the module inspect the machine against the previous frame's RAM, then folds the tracker's
 * reports into store.progress and unlocks each index that reached its goal. unlock() records the
 * date, queues a popup, checks the two collection achievements and saves the store. The restart
 * and stop methods reset the tracker, and the marker methods carry the tracking flag and run_state
 * through save states as text such as "a1.0000002a".
 */
#include "achievements/achievement_engine.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "achievements/local_date.h"
#include "console/megadrive.h"
#include "games/game_module.h"

namespace {

constexpr char kGrandTour[] = "all_grandtour";
constexpr char kComplete[] = "all_complete";
// The three finishing achievements whose unlocks count toward the Grand Tour.
constexpr const char* kFinishes[] = {"glh_final", "plw_final", "stk_final"};
// Bit reports above bit 30 are ignored, so a bit set never touches the sign bit.
constexpr int kHighestBit = 30;

void copy_ram(const MegaDrive& md, std::vector<uint8_t>& into) {
  // Fails to compile if the machine's RAM and the tracker's copy ever differ in size.
  static_assert(sizeof md.ram == AchievementTracker::kRamBytes);
  into.assign(md.ram, md.ram + sizeof md.ram);
}

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Leading hexadecimal digits; more than eight keep the last eight.
uint32_t leading_hex(std::string_view text) {
  // Stops at the first character that is not a hex digit, and an empty or non-hex start gives 0.
  // Each digit shifts the value left by four, so older digits fall off the top: "123456789" gives
  // 0x23456789.
  uint32_t value = 0;
  for (const char c : text) {
    if (!is_hex_digit(c)) break;
    // c | 0x20 lowercases 'A' to 'F', so both cases give 10 to 15.
    const uint32_t digit = c <= '9' ? uint32_t(c - '0') : uint32_t((c | 0x20) - 'a' + 10);
    value = (value << 4) | digit;
  }
  return value;
}

}  // namespace

std::vector<AchievementDef> collection_achievements() {
  // The Grand Tour goal of 3 matches the three finishes. Completionist has goal 0 and is only
  // granted by award_collection.
  return {
      {kGrandTour, "Grand Tour", "Finish all three games.", 3, 0},
      {kComplete, "Completionist", "Unlock every other achievement.", 0, 0},
  };
}

AchievementEngine::AchievementEngine() : today_(unlock_date_today) {}

bool AchievementEngine::record_unlock(const std::string& id, const std::string& title,
                                      const std::string& description) {
  // A repeated id is refused: the first date stays and no popup is queued.
  if (store.unlocked.count(id)) return false;
  store.unlocked[id] = today_();
  popups.push_back({title, description, 0.0f});
  return true;
}

void AchievementEngine::award_collection() {
  int finished = 0;
  for (const char* id : kFinishes) finished += int(store.unlocked.count(id));
  int32_t& tour = store.progress[kGrandTour];
  // The tour count only rises, so progress already in the store is never lowered.
  tour = std::max(tour, int32_t(finished));

  const std::vector<AchievementDef> collection = collection_achievements();
  // Grand Tour is recorded here without saving; unlock() saves the store afterwards.
  if (finished == 3) record_unlock(collection[0].id, collection[0].title, collection[0].description);
  // Completionist needs the Grand Tour first and is granted once. The loop returns at the first
  // game achievement still locked, and null game slots are skipped.
  if (!store.unlocked.count(kGrandTour) || store.unlocked.count(kComplete)) return;
  for (const GameModule* game : games_) {
    if (!game) continue;
    for (const AchievementDef& def : game->achievements()) {
      if (!store.unlocked.count(def.id)) return;
    }
  }
  record_unlock(collection[1].id, collection[1].title, collection[1].description);
}

bool AchievementEngine::unlock(const std::string& id, const std::string& title,
                               const std::string& description) {
  // Only the first unlock of an id goes on to the collection check and the save.
  if (!record_unlock(id, title, description)) return false;
  award_collection();
  store.save();
  return true;
}

// Resets the per-run tracker but keeps run_state. With a machine, prev_ram starts from its current
// RAM, so the first frame compares against that; without one, prev_ram is left empty.
void AchievementEngine::restart_run(bool on, const MegaDrive* md) {
  tracker.active = on;
  tracker.resumed = 0;
  tracker.epoch = 1;
  tracker.scratch.fill(0);
  tracker.clear_reports();
  if (md) {
    copy_ram(*md, tracker.prev_ram);
  } else {
    tracker.prev_ram.clear();
  }
}

void AchievementEngine::restart_tracking(bool on, const MegaDrive* md) {
  restart_run(on, md);
  // Unlike restart_run, this also clears run_state.
  tracker.run_state = 0;
}

void AchievementEngine::stop_tracking() {
  tracker.active = false;
  tracker.scratch.fill(0);
  tracker.prev_ram.clear();
}

void AchievementEngine::frame(const GameModule& module, const MegaDrive& md) {
  if (!tracker.active) return;
  // The check runs before the RAM copy, so the module sees this frame's RAM in md and the last
  // frame's in prev_ram.
  module.check_achievements(md, tracker);
  copy_ram(md, tracker.prev_ram);
  if (!tracker.has_reports()) return;

  const std::vector<AchievementDef> defs = module.achievements();
  // Report indices outside the module's list are ignored.
  const auto known = [&defs](int32_t index) { return index >= 0 && size_t(index) < defs.size(); };
  bool changed = false;

  for (const ProgressReport& report : tracker.progress_max) {
    if (!known(report.index)) continue;
    int32_t& value = store.progress[defs[report.index].id];
    if (report.value > value) {
      value = report.value;
      changed = true;
    }
  }
  for (const int32_t index : tracker.increments) {
    if (!known(index)) continue;
    int32_t& value = store.progress[defs[index].id];
    // Held at the top instead of wrapping round to a negative count.
    if (value < INT32_MAX) {
      value += 1;
      changed = true;
    }
    // The unlock is queued on every increment at or past the goal; repeats are harmless because
    // record_unlock refuses known ids. A goal of 0 or less never unlocks through increments.
    if (defs[index].goal > 0 && value >= defs[index].goal) tracker.unlocks.push_back(index);
  }
  for (const BitReport& report : tracker.bit_sets) {
    if (!known(report.index) || report.bit < 0 || report.bit > kHighestBit) continue;
    int32_t& value = store.progress[defs[report.index].id];
    const int32_t grown = value | int32_t(1u << report.bit);
    if (grown != value) {
      value = grown;
      changed = true;
    }
    // Only bits 0 to 30 are counted, in case a loaded value is negative. For example, bits 0 and 2
    // set with a goal of 2 unlock, and a goal of 0 or less unlocks on any valid bit report.
    const int set_bits = std::popcount(uint32_t(grown) & 0x7FFFFFFFu);
    if (set_bits >= defs[report.index].goal) tracker.unlocks.push_back(report.index);
  }
  // Appends above extend the list; iterate by position, not by iterator.
  for (size_t i = 0; i < tracker.unlocks.size(); ++i) {
    const int32_t index = tracker.unlocks[i];
    if (known(index)) unlock(defs[index].id, defs[index].title, defs[index].description);
  }

  // Reports are cleared once used. The store is saved only for progress changes, since unlocks
  // save themselves.
  tracker.clear_reports();
  if (changed) store.save();
}

std::string AchievementEngine::state_marker() const {
  // "a", one digit, ".", eight hex digits and the NUL need 12 bytes, well under 16.
  char text[16];
  std::snprintf(text, sizeof text, "a%d.%08x", tracker.active ? 1 : 0, unsigned(tracker.run_state));
  return text;
}

bool AchievementEngine::load_state_marker(const std::string& marker, bool setting_on, const MegaDrive& md) {
  // Tracking is resumed only for a marker starting "a1" with at least three characters, and only
  // while the setting is on.
  const bool tracked = marker.size() >= 3 && marker[0] == 'a' && marker[1] == '1';
  restart_run(tracked && setting_on, &md);
  // run_state is read from the fourth character on, whatever the second is. For example,
  // "a0.0000002a" restores 0x2a with tracking off. The third character is never checked.
  tracker.run_state = !marker.empty() && marker[0] == 'a' && marker.size() > 3
                          ? leading_hex(std::string_view(marker).substr(3))
                          : 0;
  // True when the setting is on but the state was saved untracked, including an empty marker.
  return setting_on && !tracked;
}

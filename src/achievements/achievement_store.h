#pragma once
// The player's unlocked achievements and progress counts, and the small text
// file they live in. The file is kept apart from the settings so that
// deleting it starts the achievements again and touches nothing else.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "settings/file_io.h"
#include "settings/paths.h"

// A real file holds a few kilobytes; anything far larger is not ours.
constexpr uint64_t kMaxAchievementsFileBytes = 4u << 20;

struct AchievementStore {
  bool notice_shown = false;                    // the first-start notice has been shown
  fs::path path;                                // empty: nothing is saved
  std::map<std::string, std::string> unlocked;  // id -> local date "YYYY-MM-DD"
  std::map<std::string, int32_t> progress;      // id -> count or bit set, never negative
  KeptFileLoad loaded;                          // how the last load went

  // Remembers `path` and reads the file if it can; a missing, unreadable or
  // oversized file leaves nothing unlocked. `notice_shown` keeps its value
  // unless the file sets it. A file that exists but cannot be read is moved
  // aside first (load_kept_file), so that no save destroys it; when it
  // cannot be moved, `path` stays empty and nothing is ever saved over it.
  // What can still be read of a file that is not clean text is kept.
  void load(const fs::path& file);
  // Writes the whole file atomically; false when `path` is empty or the
  // write failed (the caller retries at the next change).
  bool save() const;
};

// An unlock line with an empty date still means unlocked: the date was lost,
// the achievement was not (the engine, the export and the pages all agree).
// Pages show this text in place of the date.
inline constexpr const char* kUnknownUnlockDate = "date unknown";
// The date a page shows for `id`: empty while locked, the stored date, or
// kUnknownUnlockDate for an unlock stored without one.
std::string shown_unlock_date(const AchievementStore& store, const std::string& id);

// The file's text, and reading it into a store. Reading never fails: lines
// it does not understand are skipped and numbers are clamped into range.
std::string format_achievements_file(const AchievementStore& store);
void parse_achievements_file(std::string_view text, AchievementStore& store);

#pragma once
// The player's unlocked achievements and progress counts, and the small text
// file they live in. The file is kept apart from the settings so that
// deleting it starts the achievements again and touches nothing else.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "settings/paths.h"

struct AchievementStore {
  bool notice_shown = false;                    // the first-start notice has been shown
  fs::path path;                                // empty: nothing is saved
  std::map<std::string, std::string> unlocked;  // id -> local date "YYYY-MM-DD"
  std::map<std::string, int32_t> progress;      // id -> count or bit set, never negative

  // Remembers `path` and reads the file if it can; a missing, unreadable or
  // oversized file leaves nothing unlocked. `notice_shown` keeps its value
  // unless the file sets it.
  void load(const fs::path& file);
  // Writes the whole file atomically; false when `path` is empty or the
  // write failed (the caller retries at the next change).
  bool save() const;
};

// The file's text, and reading it into a store. Reading never fails: lines
// it does not understand are skipped and numbers are clamped into range.
std::string format_achievements_file(const AchievementStore& store);
void parse_achievements_file(std::string_view text, AchievementStore& store);

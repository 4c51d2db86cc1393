#pragma once
// The achievements pages: the one-time notice at first start, the list of
// achievements (one game plus the collection from the pause menu, all three
// games plus the collection from the launcher) and the on/off switch row.
//
// The pages know nothing of the achievement engine: the App hands them the
// lists to show and hooks that read the store and flip the setting, so the
// rows always show what the store holds at the moment they are drawn.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/menu.h"

// One achievement as a page lists it.
struct AchievementListing {
  std::string id;
  std::string title;
  std::string description;
  int32_t goal = 0;  // 0: no progress count is shown
  int32_t bits = 0;  // 1: progress is a set of bits, counted by the bits set
};

// A heading and the achievements under it, in display order.
struct AchievementGroup {
  std::string heading;
  std::vector<AchievementListing> achievements;
};

inline constexpr const char* kAchievementsTitle = "Achievements";
inline constexpr const char* kCollectionHeading = "Across the collection";
inline constexpr const char* kCountFromResetValue = "from your next Reset Game";
inline constexpr const char* kTurnOffQuestion = "Turn achievements off?";
inline constexpr const char* kTurnOffMessage =
    "Cheats, Level Select, Fast Forward and Rewind come back. Achievements count again after a Reset Game.";

struct AchievementSwitchHooks {
  Menu* menu = nullptr;
  std::function<bool()> setting;          // the `achievements` setting
  std::function<bool()> game_running;     // a game (not the launcher) is running
  std::function<bool()> tracking_active;  // the running game's play is being counted
  // Switches the setting with everything that goes with it (tracking stops,
  // rewind history, notice, settings applied and saved).
  std::function<void(bool)> set_enabled;
};

// The "Achievements" on/off row. Switching off in the middle of a counted
// run asks first, since that run can then never count again.
MenuItem build_achievements_switch(const AchievementSwitchHooks& hooks);

struct AchievementPageHooks {
  // The unlock date, empty while locked.
  std::function<std::string(const std::string& id)> unlocked_date;
  std::function<int32_t(const std::string& id)> progress;
  std::function<MenuItem()> switch_row;
  // Writes the export; absent while the export cannot be made.
  std::function<void()> export_csv;
};

// Progress as shown: set bits 0-30 for bit achievements, the count otherwise,
// never above the goal and never below 0.
int32_t shown_progress(const AchievementListing& listing, int32_t stored);
// The right-hand text of an achievement row.
std::string achievement_value_text(const AchievementListing& listing, const std::string& unlocked_date,
                                   int32_t stored_progress);
// "n of m unlocked" over every achievement of `groups`.
std::string achievements_subtitle(const std::vector<AchievementGroup>& groups,
                                  const std::function<std::string(const std::string&)>& unlocked_date);

// The page: switch, export, then a header and rows per group. `menu`, when
// given, lets the page refresh its subtitle while it is on top.
MenuPage build_achievements_page(const std::vector<AchievementGroup>& groups,
                                 const AchievementPageHooks& hooks, Menu* menu);

struct AchievementWelcomeHooks {
  Menu* menu = nullptr;
  int total = 0;  // how many achievements there are in all
  std::function<bool()> setting;
  std::function<void(bool)> set_enabled;
};

// The notice page shown once per installation.
MenuPage build_achievements_welcome(const AchievementWelcomeHooks& hooks);

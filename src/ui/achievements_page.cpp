/*
 * Builds the achievements menu: a page that lists groups with each row's progress or unlock date,
 * a live "N of M unlocked" subtitle, an export row, the on/off toggle with its confirmation, and a
 * welcome page. Every action and value comes from hook functions passed in. Each hook is checked
 * before it is called, so an empty one disables its row, skips its action or reads as false.
 */
#include "ui/achievements_page.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <memory>
#include <utility>

#include "ui/options.h"

namespace {

constexpr uint32_t kBitsCounted = 0x7FFFFFFFu;  // bits 0-30; bit 31 is never a thing done

MenuItem achievement_row(const AchievementListing& listing, const AchievementPageHooks& hooks) {
  // Selectable on purpose, with nothing to do: the selection shows the help line.
  MenuItem row = MenuItem::make_action(
      listing.title, [] {}, listing.description);
  // The lambda holds copies of the listing and the hooks and recomputes the text each time it is
  // asked, so an unlock after the page is built shows without a rebuild.
  row.value_text = [listing, unlocked = hooks.unlocked_date, progress = hooks.progress] {
    const std::string date = unlocked ? unlocked(listing.id) : std::string();
    return achievement_value_text(listing, date, progress ? progress(listing.id) : 0);
  };
  return row;
}

MenuItem export_row(const AchievementPageHooks& hooks) {
  MenuItem row = MenuItem::make_action(
      "Export to CSV",
      [run = hooks.export_csv] {
        if (run) run();
      },
      "Writes achievements.csv and a badge picture for each achievement (earned and locked) to an "
      "\"achievements export\" folder: ready for Playnite's achievements import.");
  // Without an export hook the row is disabled and shows kNotAvailable in place of a value.
  if (!hooks.export_csv) {
    row.enabled = [] { return false; };
    row.value_text = [] { return std::string(kNotAvailable); };
  }
  return row;
}

}  // namespace

int32_t shown_progress(const AchievementListing& listing, int32_t stored) {
  int32_t count = stored;
  // Bitmask listings count the set bits among bits 0-30, so a stored 0b1011 shows 3; otherwise the
  // stored number is used as is. Either way the result is clamped to 0..goal, and a negative goal
  // gives 0.
  if (listing.bits != 0) count = std::popcount(uint32_t(stored) & kBitsCounted);
  return std::clamp(count, int32_t{0}, std::max(listing.goal, int32_t{0}));
}

std::string achievement_value_text(const AchievementListing& listing, const std::string& unlocked_date,
                                   int32_t stored_progress) {
  // An unlock date wins over progress; progress shows as "3 / 5" only when the goal is at least 1,
  // otherwise the value is empty.
  if (!unlocked_date.empty()) return "✓  " + unlocked_date;
  if (listing.goal >= 1) {
    return std::to_string(shown_progress(listing, stored_progress)) + " / " + std::to_string(listing.goal);
  }
  return {};
}

std::string achievements_subtitle(const std::vector<AchievementGroup>& groups,
                                  const std::function<std::string(const std::string&)>& unlocked_date) {
  int listed = 0;
  int unlocked = 0;
  for (const AchievementGroup& group : groups) {
    for (const AchievementListing& listing : group.achievements) {
      ++listed;
      // Without the date hook every achievement counts as locked, giving "0 of M unlocked".
      if (unlocked_date && !unlocked_date(listing.id).empty()) ++unlocked;
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d of %d unlocked", unlocked, listed);
  return text;
}

MenuPage build_achievements_page(const std::vector<AchievementGroup>& groups,
                                 const AchievementPageHooks& hooks, Menu* menu) {
  MenuPage page;
  page.title = kAchievementsTitle;
  page.wide = true;
  page.subtitle = achievements_subtitle(groups, hooks.unlocked_date);
  // Row order: the optional switch row, the export row, then each group's header followed by its
  // achievements.
  if (hooks.switch_row) page.items.push_back(hooks.switch_row());
  page.items.push_back(export_row(hooks));
  for (const AchievementGroup& group : groups) {
    page.items.push_back(MenuItem::make_header(group.heading));
    for (const AchievementListing& listing : group.achievements) {
      page.items.push_back(achievement_row(listing, hooks));
    }
  }
  if (menu) {
    // Unlocks can still arrive while the page is open (scripts award them).
    auto shared_groups = std::make_shared<const std::vector<AchievementGroup>>(groups);
    page.on_tick = [menu, shared_groups, unlocked = hooks.unlocked_date] {
      // Rewrites the subtitle of whichever page is on top of the menu at that tick.
      if (MenuPage* top = menu->top()) top->subtitle = achievements_subtitle(*shared_groups, unlocked);
    };
  }
  return page;
}

MenuItem build_achievements_switch(const AchievementSwitchHooks& hooks) {
  // An empty hook counts as false.
  const auto ask = [](const std::function<bool()>& f) { return f && f(); };
  MenuItem row = MenuItem::make_toggle(
      "Achievements", [setting = hooks.setting] { return setting && setting(); },
      [hooks, ask](bool on) {
        // Confirmation is asked only when turning off while a game runs with tracking active and a
        // menu exists; every other change goes straight to set_enabled.
        if (!on && ask(hooks.game_running) && ask(hooks.tracking_active) && hooks.menu) {
          // Ending a counted run cannot be undone, so the dialog opens on "No".
          hooks.menu->confirm(
              kTurnOffQuestion,
              [set = hooks.set_enabled] {
                if (set) set(false);
              },
              kTurnOffMessage, /*default_yes=*/false);
          return;
        }
        if (hooks.set_enabled) hooks.set_enabled(on);
      },
      "On: earn achievements; cheats, level select, fast forward and rewind are off. Off: those come back.");
  row.value_text = [hooks, ask]() -> std::string {
    // Shown when achievements are on and a game is running but tracking is not active.
    if (ask(hooks.setting) && ask(hooks.game_running) && !ask(hooks.tracking_active)) {
      return kCountFromResetValue;
    }
    return {};
  };
  return row;
}

MenuPage build_achievements_welcome(const AchievementWelcomeHooks& hooks) {
  MenuPage page;
  page.title = kAchievementsTitle;
  page.items.push_back(MenuItem::make_info(std::to_string(hooks.total) +
                                           " to earn across Gloamhold, Plunderwing and Starwick"));
  page.items.push_back(
      MenuItem::make_info("Bosses, finales, secrets, high scores and a few tricky feats for steady hands."));
  page.items.push_back(MenuItem::make_header("To keep them fair, while achievements are on"));
  page.items.push_back(
      MenuItem::make_info("Cheats, Level Select, Fast Forward and Rewind are switched off."));
  page.items.push_back(MenuItem::make_info(
      "Save states still work. Turn achievements off any time on the Achievements page."));
  page.items.push_back(MenuItem::make_info(
      "Each one pops up as you earn it; the launcher's Achievements page lists them all."));
  Menu* menu = hooks.menu;
  page.items.push_back(MenuItem::make_action("Play with achievements", [menu] {
    // Only closes the page; the setting is left as it is.
    if (menu) menu->pop();
  }));
  page.items.push_back(MenuItem::make_action(
      "Turn achievements off",
      [menu, setting = hooks.setting, set = hooks.set_enabled] {
        // Turns achievements off only when the setting reads on and a setter exists; the page is
        // closed either way.
        if (setting && setting() && set) set(false);
        if (menu) menu->pop();
      },
      "Cheats, Level Select, Fast Forward and Rewind stay available. Turn achievements on again on their "
      "page."));
  return page;
}

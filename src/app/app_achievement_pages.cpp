// The App's side of the achievements pages: the lists they show, the on/off
// switch with what switching sets off, the first-start notice and the
// unlock pop-ups drawn over everything.

#include <algorithm>

#include "achievements/export.h"
#include "app/app.h"
#include "settings/paths.h"
#include "ui/achievement_popups.h"
#include "ui/achievements_page.h"

namespace {

// Length in seconds of the notice shown when achievements are switched on while a game is running.
constexpr double kCountFromResetNoticeSeconds = 4.0;

// Copies the five fields the page needs from a definition, in the order of the brace initialiser.
AchievementListing listing_of(const AchievementDef& def) {
  return {def.id, def.title, def.description, def.goal, def.bits};
}

// An empty defs list still gives a group that has the heading and no rows.
AchievementGroup group_of(std::string heading, const std::vector<AchievementDef>& defs) {
  AchievementGroup group;
  group.heading = std::move(heading);
  for (const AchievementDef& def : defs) group.achievements.push_back(listing_of(def));
  return group;
}

}  // namespace

void App::set_achievements_enabled(bool on) {
  // An unchanged value returns here, so repeating a call never stops tracking, clears the rewind
  // history or writes the settings a second time.
  if (settings_.achievements == on) return;
  settings_.achievements = on;
  // Nothing played before the switch may count: the run ends here and only
  // a clean start or Reset Game begins a new one.
  achievements_.stop_tracking();
  if (on) {
    // Switching on drops the rewind history that was captured while achievements were off.
    rewind_.clear();
    // The notice appears only over a running game, because the next start from the launcher begins
    // a clean run anyway.
    if (game_running())
      notify("Achievements will count from your next Reset Game", kCountFromResetNoticeSeconds);
  }
  // The flag is stored before this call, so apply_settings sees the new value.
  apply_settings();
  // Under autotest the change stays in memory and the settings file is not written.
  if (!autotest_) save_settings_now();
}

// Each hook captures this, so the row reads the current setting and tracking state whenever it
// asks, and toggling goes through set_achievements_enabled.
MenuItem App::achievements_switch() {
  AchievementSwitchHooks hooks;
  hooks.menu = &menu_;
  hooks.setting = [this] { return settings_.achievements; };
  hooks.game_running = [this] { return game_running(); };
  hooks.tracking_active = [this] { return achievements_.tracker.active; };
  hooks.set_enabled = [this](bool on) { set_achievements_enabled(on); };
  return build_achievements_switch(hooks);
}

// A negative game lists every slot that has a module, and an index lists only that slot. The
// collection group always comes last, so game=1 gives slot 1's group (if it has a module) followed
// by the collection.
MenuPage App::achievements_page(int game) {
  std::vector<AchievementGroup> groups;
  for (int slot = 0; slot < GameSlots::kCount; ++slot) {
    if (game >= 0 && slot != game) continue;
    const GameModule* module = slots_[slot].module.get();
    if (module) groups.push_back(group_of(module->title(), module->achievements()));
  }
  groups.push_back(group_of(kCollectionHeading, collection_achievements()));

  AchievementPageHooks hooks;
  hooks.unlocked_date = [this](const std::string& id) { return shown_unlock_date(achievements_.store, id); };
  // An id with no stored progress shows 0.
  hooks.progress = [this](const std::string& id) {
    const auto found = achievements_.store.progress.find(id);
    return found == achievements_.store.progress.end() ? int32_t{0} : found->second;
  };
  hooks.switch_row = [this] { return achievements_switch(); };
  hooks.export_csv = [this] { export_achievements_now(); };
  return build_achievements_page(groups, hooks, &menu_);
}

void App::export_achievements_now() {
  std::vector<const GameModule*> games;
  for (int slot = 0; slot < GameSlots::kCount; ++slot) games.push_back(slots_[slot].module.get());
  std::string error;
  // The file goes into the export folder inside the data folder. A failure shows the failed prefix
  // followed by the error text that export_achievements filled in.
  if (export_achievements(data_folder() / kExportFolderName, achievement_export_groups(games),
                          achievements_.store, error)) {
    notify(kExportDoneNotice, kExportDoneSeconds);
  } else {
    notify(kExportFailedPrefix + error, kExportFailedSeconds);
  }
}

void App::ach_welcome() {
  AchievementWelcomeHooks hooks;
  hooks.menu = &menu_;
  // The total is the collection's achievements plus those of each slot that has a module.
  hooks.total = int(collection_achievements().size());
  for (int slot = 0; slot < GameSlots::kCount; ++slot) {
    if (slots_[slot].module) hooks.total += int(slots_[slot].module->achievements().size());
  }
  hooks.setting = [this] { return settings_.achievements; };
  hooks.set_enabled = [this](bool on) { set_achievements_enabled(on); };
  MenuPage page = build_achievements_welcome(hooks);
  // A first start without any of the games' ROMs says where they go.
  bool any_rom = false;
  // One slot with at least one found candidate is enough to leave the ROM hint out.
  for (int slot = 0; slot < GameSlots::kCount; ++slot) any_rom = any_rom || slots_.found_candidates(slot) > 0;
  if (!any_rom) {
    // The hint goes just above the first Action row. With no Action row, find_if returns end() and
    // the hint becomes the last row.
    auto at = std::find_if(page.items.begin(), page.items.end(),
                           [](const MenuItem& row) { return row.kind == MenuItem::Kind::Action; });
    std::string where = "Your ROM files go in ";
    const std::vector<std::string> folders = searched_folder_texts();
    // Folders are joined with " or ", so folders A and B give "Your ROM files go in A or B".
    for (size_t i = 0; i < folders.size(); ++i) where += (i == 0 ? "" : " or ") + folders[i];
    page.items.insert(at, MenuItem::make_info(where));
  }
  menu_.push(std::move(page));
}

void App::draw_popups(double dt) {
  // advance_popups ages the queue by dt and returns the popup to draw, or null when there is none;
  // that popup's age is passed to the drawing.
  const AchievementPopup* shown = advance_popups(achievements_.popups, float(dt));
  if (!shown) return;
  draw_popup(overlay_, renderer_.width(), renderer_.height(), shown->title, shown->description, shown->age);
}

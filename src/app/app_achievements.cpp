// The App's side of achievements: the file at start-up, the first-start
// marking, the autotest award command and save-state markers.

#include <cstdio>

#include "app/app.h"
#include "settings/file_io.h"
#include "settings/paths.h"

namespace {

constexpr double kMarkerNoticeSeconds = 4.0;
constexpr double kUnreadableFileNoticeSeconds = 8.0;

}  // namespace

void App::load_achievements() {
  std::vector<const GameModule*> games;
  for (int slot = 0; slot < GameSlots::kCount; ++slot) games.push_back(slots_[slot].module.get());
  // The games are handed over before the store loads.
  achievements_.set_games(std::move(games));
  const fs::path file = join(data_folder(), "achievements.ini");
  achievements_.store.load(file);
  // An empty message means there is nothing to report; otherwise the message is printed to stderr
  // and also shown on screen.
  const std::string unreadable = unreadable_file_notice(file, achievements_.store.loaded);
  if (!unreadable.empty()) {
    std::fprintf(stderr, "achievements: %s\n", unreadable.c_str());
    notify(unreadable, kUnreadableFileNoticeSeconds);
  }
  // notice_shown is set and saved before the welcome page opens, so the page appears on one start
  // only. With achievements off, the start is still marked as shown but no page opens. Autotest
  // skips all of this.
  if (autotest_ || achievements_.store.notice_shown) return;
  achievements_.store.notice_shown = true;
  achievements_.store.save();
  if (settings_.achievements) ach_welcome();
}

void App::take_achievements_marker(const std::string& marker) {
  if (!session_) return;
  // A game without achievements has no run to lose by loading any state.
  if (achievements_.load_state_marker(marker, achievements_lock(), *session_->machine)) {
    notify(kStateWithoutAchievementsNotice, kMarkerNoticeSeconds);
  }
}

// The id is looked up among the collection and every present module. An unknown id still unlocks,
// using the id as its title and an empty description.
void App::script_award(const std::string& id) {
  std::vector<AchievementDef> known = collection_achievements();
  for (int slot = 0; slot < GameSlots::kCount; ++slot) {
    if (!slots_[slot].module) continue;
    for (AchievementDef& def : slots_[slot].module->achievements()) known.push_back(std::move(def));
  }
  for (const AchievementDef& def : known) {
    if (def.id == id) {
      achievements_.unlock(def.id, def.title, def.description);
      return;
    }
  }
  achievements_.unlock(id, id, "");
}

// The launcher's place in the App: its input turned into actions, the cover
// and background pictures kept in line with the settings (a card showing its
// cover runs no preview), and the drawing with live previews.

#include <array>
#include <system_error>

#include "app/app.h"
#include "app/rom_files.h"
#include "settings/paths.h"
#include "ui/launcher_draw.h"
#include "update/release_version.h"

namespace {

constexpr const char* kCoversFolder = "covers";

}  // namespace

// force is passed to the picture loader. When the loader returns true, the previews are rebuilt
// from the settings.
void App::load_launcher_pictures(bool force) {
  std::array<std::string, GameSlots::kCount> ids;
  // An empty slot passes an empty id.
  for (int i = 0; i < GameSlots::kCount; ++i) ids[size_t(i)] = slots_[i].module ? slots_[i].module->id() : "";
  if (launcher_pictures_.load(force, settings_.covers, settings_.background,
                              join(data_folder(), kCoversFolder), ids)) {
    slots_.update_previews(settings_);
  }
  for (int i = 0; i < GameSlots::kCount; ++i) {
    // This runs after update_previews on every call, so a preview rebuilt for a card that shows
    // its cover is dropped again.
    if (settings_.covers && launcher_pictures_.cover[size_t(i)].loaded()) slots_[i].preview.reset();
  }
}

void App::update_launcher(const UiInput& input, double dt) {
  std::array<bool, GameSlots::kCount> found = {};
  for (int i = 0; i < GameSlots::kCount; ++i) found[size_t(i)] = slots_.found_candidates(i) > 0;
  const LauncherAction action = launcher_.update(input, float(dt), found);
  // The chosen card is copied on every update because the accent colour and screenshots read
  // selected_card_.
  selected_card_ = launcher_.selected_card;
  using Kind = LauncherAction::Kind;
  switch (action.kind) {
    case Kind::StartGame:
      // -1 is passed as the ROM choice, unlike Reset Game, which passes the slot's stored choice.
      start_game(action.slot, -1);
      break;
    case Kind::Quit:
      running_ = false;
      break;
    case Kind::ConfirmQuit:
      // Quitting happens only when the dialog is confirmed.
      menu_.confirm(
          "Quit?", [this] { running_ = false; }, "", false);
      break;
    case Kind::OpenReleasePage:
      release_check_.open_release_page();
      break;
    case Kind::Notice:
      notify(action.text, kLauncherNoticeSeconds);
      break;
    case Kind::OtherRom:
      open_other_roms(true);
      break;
    case Kind::Options:
      open_options_menu(true);
      break;
    case Kind::Credits:
      open_credits(true);
      break;
    case Kind::Achievements:
      // -1 lists the achievements of every game.
      menu_.open(achievements_page(-1));
      break;
    case Kind::MusicPlayer:
      open_jukebox(action.slot, false);
      break;
    default:
      break;
  }
}

std::vector<std::string> App::searched_folder_texts() {
  // Worked out once: the folders are fixed for the run, and drawing asks every frame.
  if (searched_folders_.empty()) {
    for (const fs::path& folder : search_folders()) {
      std::error_code error;
      const fs::path shown = fs::weakly_canonical(folder, error);
      searched_folders_.push_back(shorten_home(path_to_utf8(error ? folder : shown)));
    }
  }
  return searched_folders_;
}

void App::draw_launcher() {
  // Runs every frame with force left at its default.
  load_launcher_pictures();
  LauncherScene scene;
  scene.width = renderer_.width();
  scene.height = renderer_.height();
  scene.menu_style = settings_.menu_style;
  scene.covers = settings_.covers;
  scene.background = settings_.background;
  scene.cover_fill = settings_.cover_fill;
  scene.notice_level = menu_.notice_level();
  scene.time = total_time_;
  scene.newer_version = display_version(release_check_.newer_version());
  const std::vector<std::string> folders = searched_folder_texts();
  for (int i = 0; i < GameSlots::kCount; ++i) {
    const GameSlot& slot = slots_[i];
    if (!slot.module) continue;
    // Slots without a module get no card.
    scene.cards[size_t(i)] = make_launcher_card(*slot.module, slot.candidates, slot.chosen, folders);
    scene.has_preview[size_t(i)] = slot.preview != nullptr;
  }
  scene.draw_preview = [this](int slot, RectF area) {
    Session* preview = slots_[slot].preview.get();
    // The slot index is passed to draw_session shifted up by one.
    if (preview) renderer_.draw_session(slot + 1, *preview, area);
  };
  ::draw_launcher(overlay_, launcher_, launcher_pictures_, scene);
}

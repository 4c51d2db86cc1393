// The App's side of the menus: the pause menu over a running game with its
// ways out, and the drawing of pages, notices and the on-screen labels.

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app/app.h"
#include "session/save_state_file.h"
#include "settings/paths.h"
#include "ui/pause_menu.h"

namespace {

constexpr uint32_t kSpeedLabelColour = 0xFFFFFFC0;
constexpr uint32_t kFpsColour = 0xFFFFFF80;
// Label positions as fractions of the output height.
constexpr float kLabelInset = 0.02f;
constexpr float kLabelTop = 0.01f;
// The speed label and the fps line share this style.
constexpr int kLabelStyle = 0;

}  // namespace

void App::open_pause_menu() {
  // Without a session no pause menu opens.
  if (!session_) return;
  const GameModule* module = session_->module;
  PauseGameInfo game;
  if (module) {
    game.title = module->title();
    // Each flag depends on whether the module's list is empty. Without a module, every flag keeps
    // its default.
    game.has_levels = !module->levels().empty();
    game.has_cheats = !module->cheats().empty();
    game.has_sound_test = !module->tracks().empty();
    game.two_players = module->max_players() >= 2;
  }
  if (current_game_ >= 0) {
    const GameSlot& slot = slots_[current_game_];
    const std::vector<RomVariant> variants = slot.module->rom_variants();
    // A version is shown only when the slot has two or more variants and its choice is within
    // range. With 2 variants and a choice of 2, no version is shown.
    if (variants.size() >= 2 && slot.choice >= 0 && size_t(slot.choice) < variants.size()) {
      game.version = variants[size_t(slot.choice)].revision;
    }
  }

  PauseMenuHooks hooks;
  hooks.get_slot = [this] { return save_slot_; };
  // Values outside kFirstSlot..kLastSlot are clamped, so the slot stays within the range of save
  // files.
  hooks.set_slot = [this](int slot) { save_slot_ = std::clamp(slot, kFirstSlot, kLastSlot); };
  hooks.achievements_on = [this] { return achievements_lock(); };
  // The slot argument is ignored; the save and load use save_slot_.
  hooks.save_state = [this](int) { quick_save(); };
  hooks.slot_readable = [this](int slot) { return slot_file_readable(slot); };
  hooks.load_state = [this](int) { quick_load(); };
  hooks.can_undo_load = [this] { return session_ && state_undo_.can_undo_load(*session_); };
  hooks.undo_load = [this] { undo_quick_load(); };
  hooks.can_undo_save = [this] { return session_ && state_undo_.can_undo_save(*session_); };
  hooks.undo_save = [this] { undo_quick_save(); };
  // The lock is checked again when the row is chosen, so level select and cheats do nothing while
  // achievements hold the lock.
  hooks.level_select = [this] {
    if (session_ && !achievements_lock()) menu_.push(level_page());
  };
  hooks.cheats = [this] {
    if (session_ && !achievements_lock()) menu_.push(cheats_page());
  };
  // The jukebox opens over the pause menu, which reappears when it closes.
  hooks.sound_test = [this] { open_jukebox(current_game_, true); };
  hooks.music_player = [this] { open_jukebox(current_game_, false); };
  // The player 2 controls page plugs in here once it exists.
  hooks.achievements = [this] { menu_.push(achievements_page(current_game_)); };
  hooks.player2_controls = [this] { open_player2_controls(); };
  hooks.other_rom = [this] { open_other_roms(false); };
  hooks.options = [this] { open_options_menu(false); };
  hooks.credits = [this] { open_credits(false); };
  hooks.reset_game = [this] { reset_running_game(); };
  hooks.return_to_launcher = [this] { return_to_launcher(); };
  hooks.quit = [this] { running_ = false; };
  menu_.open(build_pause_menu(menu_, game, hooks));
}

bool App::slot_file_readable(int slot) const {
  // Without a session there is no state tag, so no slot counts as readable; otherwise readable
  // means the file opens.
  if (!session_) return false;
  std::ifstream file(slot_path(data_folder(), session_->state_tag(), slot), std::ios::binary);
  return file.is_open();
}

void App::reset_running_game() {
  if (!session_) return;
  // resume_on_start_ is off only during this restart and is set back on right after it.
  if (current_game_ >= 0 && wanted_soundtrack_name() != soundtrack_in_use()) {
    // A soundtrack chosen during play needs a freshly patched ROM.
    resume_on_start_ = false;
    start_game(current_game_, slots_[current_game_].choice);
    resume_on_start_ = true;
    return;
  }
  // Without a soundtrack change the game resets in place, and the rewind history, the undo history
  // and the achievement run all start over.
  session_->reset();
  rewind_.clear();
  state_undo_.clear();
  achievements_.restart_tracking(achievements_lock(), session_->machine.get());
}

void App::return_to_launcher() {
  // The resume state is written while the session still exists, that is, before it is released.
  write_resume_state_now();
  release_session();
}

uint32_t App::accent_colour() const {
  if (game_running() && session_->module) return session_->module->accent_color();
  // With a launcher button focused, the card that had the focus last stands for the game.
  const int card_index = selected_card_ < GameSlots::kCount ? selected_card_ : launcher_.last_card;
  const GameSlot& card = slots_[card_index];
  if (card.module) return card.module->accent_color();
  return kDefaultAccent;
}

void App::draw_menus_and_notices(double dt) {
  const int width = renderer_.width();
  const int height = renderer_.height();
  menu_.accent = accent_colour();
  // The menu pages are hidden while the music player is open, but notices are still drawn.
  if (!music_player_open_) menu_.draw(overlay_, width, height, total_time_);
  const bool game_layout = game_running() && !menu_open() && !music_player_open_;
  // The last argument is true whenever the game layout does not apply.
  menu_.draw_notices(overlay_, width, height, float(dt), !game_layout);
}

void App::draw_labels() {
  if (!game_running() || menu_open() || music_player_open_) return;
  // Only rewinding or fast forward gets a label, and rewinding wins when both are set.
  if (!rewinding_ && !fast_forward_) return;
  const float height = float(renderer_.height());
  overlay_.text(kLabelStyle, kLabelInset * height, kLabelTop * height, rewinding_ ? "◀◀" : "▶▶",
                kSpeedLabelColour, kAlignLeft, 1.0f);
}

void App::draw_fps_line() {
  if (!settings_.show_fps) return;
  // snprintf truncates anything longer than 64 bytes.
  char text[64];
  if (game_running() && !menu_open()) {
    // Pictures left out so that the game keeps its speed are counted too.
    if (skipped_fps_ >= 0.5) {
      std::snprintf(text, sizeof text, "game %.1f fps  •  display %.0f  •  %.0f skipped", game_fps_,
                    display_fps_, skipped_fps_);
    } else {
      std::snprintf(text, sizeof text, "game %.1f fps  •  display %.0f", game_fps_, display_fps_);
    }
  } else {
    // Outside play only the display rate is shown.
    std::snprintf(text, sizeof text, "%.1f fps", display_fps_);
  }
  const float height = float(renderer_.height());
  // The right edge is inset by the same fraction of the height that the left label uses.
  overlay_.text(kLabelStyle, float(renderer_.width()) - kLabelInset * height, kLabelTop * height, text,
                kFpsColour, kAlignRight, 1.0f);
}

// The App's side of the option pages and the credits: what the pages read
// from the window, input and launcher pictures, and what their changes set off.

#include <memory>
#include <system_error>

#include "app/app.h"
#include "platform/process.h"
#include "settings/paths.h"
#include "ui/credits.h"
#include "ui/options.h"

namespace {

constexpr const char* kCoversFolderName = "covers";

}  // namespace

// From the launcher the options replace the open pages; over a game they are pushed on top of the
// pause menu.
void App::open_options_menu(bool from_launcher) {
  const OptionsRef shared = options_context(from_launcher);
  if (from_launcher) {
    menu_.open(build_options_menu(shared));
  } else {
    menu_.push(build_options_menu(shared));
  }
}

void App::open_player2_controls() {
  // Index 1 picks the second player's controls.
  MenuPage page = build_controls_page(options_context(false), 1);
  menu_.push(std::move(page));
}

// Every lambda captures this, so the App must outlive the pages that keep this context.
std::shared_ptr<OptionsContext> App::options_context(bool from_launcher) {
  auto context = std::make_shared<OptionsContext>();
  context->settings = &settings_;
  context->menu = &menu_;
  context->from_launcher = from_launcher;
  // This value is taken once, when the page is built, not each time it is read.
  context->game_running = game_running();
  if (game_running() && session_->module) {
    context->game_id = session_->module->id();
    context->max_players = session_->module->max_players();
    context->max_wide = session_->module->max_wide();
  }
  // True only while a game is running and rom_module_ is set.
  context->game_without_achievements = game_running() && rom_module_ != nullptr;
  context->autotest = autotest_ != nullptr;
  context->apply_settings = [this] { apply_settings(); };
  context->write_settings = [this] { save_settings_now(); };
  context->discard_rewind = [this] { rewind_.clear(); };
  context->key_name = [this](int vk) { return input_.key_name(vk); };

  for (const DisplayInfo& display : window_.displays()) context->display_labels.push_back(display.label);
  context->current_display = [this] { return window_.current_display(); };
  context->move_to_display = [this](int index) { window_.move_to_display(index, settings_); };
  context->resize_window = [this] { window_.apply_window_scale(settings_); };
  context->max_window_scale = [this] { return window_.max_window_scale(settings_); };
  // Read each time the page is drawn, so a move to another display shows at once.
  context->bfi_status = [this] {
    // Vsync counts only when it is both set and in effect.
    return bfi_status(settings_.black_frames, settings_.vsync && vsync_effective_,
                      window_.display_refresh(refresh_override_));
  };
  context->hfr_status = [this] {
    return hfr_status(settings_.high_frame_rate, settings_.black_frames,
                      window_.display_refresh(refresh_override_));
  };

  context->covers_loaded = [this] {
    int loaded = 0;
    // Counts how many cover slots have a picture loaded.
    for (const LauncherPicture& cover : launcher_pictures_.cover) loaded += cover.loaded() ? 1 : 0;
    return loaded;
  };
  context->background_loaded = [this] { return launcher_pictures_.background.loaded(); };
  // The reload passes force, so pictures are read again even when the settings have not changed.
  context->reload_pictures = [this] { load_launcher_pictures(true); };
  context->open_covers_folder = [] {
    const fs::path folder = join(data_folder(), kCoversFolderName);
    std::error_code error;
    // Errors go into error_code rather than throwing; the folder opens only if it exists as a
    // directory afterwards.
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder, error)) return;
    platform::open_in_desktop(path_to_utf8(folder));
  };

  context->device_suffix = [this](int slot) -> std::string {
    const DeviceSlot& device = input_.device(slot);
    // An empty device slot shows " (empty)", and an ignored device gets " (ignored)" after its
    // name.
    if (!device.present) return " (empty)";
    return " - " + device.name + (device.ignored ? " (ignored)" : "");
  };
  context->update_check_changed = [this] { release_check_.set_update_check(settings_.update_check); };
  context->latest_version_action = [this] { release_check_.latest_version_chosen(); };
  context->latest_version_text = [this] { return release_check_.latest_version_value(); };
  context->achievements_switch = [this] { return achievements_switch(); };
  context->soundtracks = soundtrack_choices();
  // The audio page rescans when it opens; the rows it builds read the list.
  OptionsContext* rows_context = context.get();
  context->rescan_soundtracks = [this, rows_context] {
    rescan_soundtrack_packs();
    rows_context->soundtracks = soundtrack_choices();
  };
  // The slang page is built only when it is asked for.
  context->slang_page = [this] { return slang_page(); };

  return context;
}

void App::open_credits(bool from_launcher) {
  CreditsHooks hooks;
  hooks.menu = &menu_;
  hooks.autotest = autotest_ != nullptr;
  hooks.open_address = [](const std::string& address) { platform::open_in_desktop(address); };
  // The credits follow the same rule as the options: open from the launcher, push over the pause
  // menu.
  if (from_launcher) {
    menu_.open(build_credits_page(hooks));
  } else {
    menu_.push(build_credits_page(hooks));
  }
}

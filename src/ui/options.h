#pragma once
// The option pages: the "Options" menu and its Video, Colour, Audio,
// Launcher & Menus and Controls pages. Every row reads and writes one field
// of the settings record; whatever else a change sets off (applying the
// settings, resizing the window, moving it to another display, reloading
// the launcher's pictures) goes through the context's hooks, which the App
// fills with its own operations. A hook left empty is simply not called.
//
// Pages are built fresh on every opening; their rows hold the context by a
// shared pointer, so the settings record and the menu it names must outlive
// the pages.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "ui/menu.h"

// One game's soundtrack packs, in the order the pack search found them.
struct SoundtrackGameChoice {
  std::string game_id;
  std::string title;
  std::vector<std::string> pack_names;  // full names, as stored in the settings
  std::vector<std::string> short_names;
};

struct OptionsContext {
  Settings* settings = nullptr;
  Menu* menu = nullptr;
  // Opened from the launcher's button rather than over a running game.
  bool from_launcher = true;
  // The running game, when there is one.
  bool game_running = false;
  std::string game_id;
  int max_players = 1;
  int max_wide = 108;
  // While an autotest run is active the settings file is never written.
  bool autotest = false;

  std::function<void()> apply_settings;
  std::function<void()> write_settings;
  std::function<void()> discard_rewind;
  std::function<std::string(int)> key_name;

  // Video
  std::vector<std::string> display_labels;
  std::function<int()> current_display;  // -1 when unknown
  std::function<void(int)> move_to_display;
  std::function<void()> resize_window;
  std::function<std::string()> bfi_status;
  std::function<std::string()> hfr_status;
  // Shader presets; without it the row says why it cannot be used.
  std::function<MenuPage()> slang_page;

  // Audio: the packs per game (only the running game's while one runs).
  std::vector<SoundtrackGameChoice> soundtracks;
  std::function<void()> rescan_soundtracks;

  // Launcher & Menus
  std::function<int()> covers_loaded;
  std::function<bool()> background_loaded;
  std::function<void()> reload_pictures;
  std::function<void()> open_covers_folder;

  // Controls: the text after "Slot n" for device slot 0..7 (" - name",
  // " - name (ignored)" or " (empty)").
  std::function<std::string(int)> device_suffix;

  // Rows owned by other parts of the program; absent ones are shown greyed
  // out with the reason.
  std::function<MenuItem()> achievements_switch;
  // The largest Window Size whose window fits the display (absent: no limit).
  std::function<int()> max_window_scale;
  // The running game has no achievements (any ROM from outside the
  // collection), so the switch holds nothing back.
  bool game_without_achievements = false;
  std::function<void()> update_check_changed;
  std::function<void()> latest_version_action;
  std::function<std::string()> latest_version_text;
};

using OptionsRef = std::shared_ptr<const OptionsContext>;

inline constexpr const char* kAchievementsLock = "Off (achievements on)";
inline constexpr const char* kSoundtrackChangesNotice = "The soundtrack changes at the next Reset Game";
inline constexpr const char* kControlsResetNotice = "Controls reset";
constexpr float kSoundtrackNoticeSeconds = 3.0f;
constexpr float kControlsResetSeconds = 2.2f;
// Shown on rows whose machinery is not part of this build.
inline constexpr const char* kNotAvailable = "not available in this build";

// "Opened from the launcher, or the running game is for two players".
bool two_players_apply(const OptionsContext& context);

MenuPage build_options_menu(const OptionsRef& context);
MenuPage build_video_page(const OptionsRef& context);
MenuPage build_colour_page(const OptionsRef& context);
MenuPage build_audio_page(const OptionsRef& context);
MenuPage build_launcher_page(const OptionsRef& context);
// `player` 0 or 1.
MenuPage build_controls_page(const OptionsRef& context, int player);

// Writes the settings file unless an autotest run is active; every page's on_close.
void write_settings_unless_autotest(const OptionsContext& context);
// Key name and pad button name joined by " / ", either alone, or "-".
std::string hotkey_text(const OptionsContext& context, int hotkey);
// The key's name, "-" for none.
std::string bound_key_text(const OptionsContext& context, int key);

// The "Options" menu: the doors to the option pages, speed, achievements,
// updates and the hotkeys at a glance.

#include <utility>

#include "devices/pad_buttons.h"
#include "ui/launcher_cards.h"
#include "ui/options.h"

namespace {

// Indices into hotkey_keys and hotkey_pads, in the same order as the Controls page's hotkey
// labels.
constexpr int kHotkeyFastForward = 0;
constexpr int kHotkeyRewind = 1;
constexpr int kHotkeyMenu = 2;
constexpr int kHotkeyQuickSave = 3;
constexpr int kHotkeyQuickLoad = 4;
constexpr int kHotkeyScreenshot = 5;

// cpu_speed values behind the choices "Off", "150%", "200%", "300%".
constexpr int kCpuSpeeds[] = {100, 150, 200, 300};

// Maps a stored speed to the highest choice it reaches; e.g. 250 gives 2 (200%) and anything below
// 150 gives 0, so values not in kCpuSpeeds still show a choice.
int cpu_choice(int cpu_speed) {
  if (cpu_speed >= 300) return 3;
  if (cpu_speed >= 200) return 2;
  if (cpu_speed >= 150) return 1;
  return 0;
}

void apply(const OptionsContext& context) {
  if (context.apply_settings) context.apply_settings();
}

// Locked while achievements are on, unless the running game has none.
bool speed_locked(const OptionsContext& context) {
  return context.settings->achievements && !context.game_without_achievements;
}

// Fast Forward and Rewind: off and greyed while achievements are on, so the
// stored choice comes back untouched when they are switched off.
MenuItem held_speed_toggle(const OptionsRef& context, std::string label, bool Settings::*field, int hotkey,
                           std::string help, bool discard_history_when_off) {
  // The toggle reads as off while locked but the stored field is kept. Its value text shows the
  // hotkey's keyboard key instead of on/off.
  MenuItem item = MenuItem::make_toggle(
      std::move(label),
      [context, field] { return context->settings->*field && !speed_locked(*context); },
      [context, field, discard_history_when_off](bool on) {
        context->settings->*field = on;
        // Turning Rewind off also asks the host to drop its rewind history; Fast Forward passes
        // false, so nothing is discarded.
        if (!on && discard_history_when_off && context->discard_rewind) context->discard_rewind();
      },
      std::move(help));
  item.enabled = [context] { return !speed_locked(*context); };
  item.value_text = [context, hotkey]() -> std::string {
    if (speed_locked(*context)) return kAchievementsLock;
    // Shows only the keyboard binding; a hotkey bound only to a pad button shows a dash.
    return bound_key_text(*context, context->settings->hotkey_keys[size_t(hotkey)]);
  };
  return item;
}

// Greys a row out and replaces its value text, keeping its label and help.
MenuItem unavailable(MenuItem item) {
  item.enabled = [] { return false; };
  item.value_text = [] { return std::string(kNotAvailable); };
  return item;
}

MenuItem achievements_row(const OptionsRef& context) {
  // A host-supplied switch row takes precedence over the fallback.
  if (context->achievements_switch) return context->achievements_switch();
  // The switch also starts and stops the achievement engine's tracking;
  // without the engine, changing the setting alone would mislead.
  return unavailable(
      MenuItem::make_toggle("Achievements", [context] { return context->settings->achievements; }, {}));
}

}  // namespace

// True from the launcher, or in a running game with two or more players; it decides both the
// Player 2 Controls row and the Player 1 title.
bool two_players_apply(const OptionsContext& context) {
  return context.from_launcher || (context.game_running && context.max_players >= 2);
}

// Autotest runs never write, and without a write hook nothing is written.
void write_settings_unless_autotest(const OptionsContext& context) {
  if (!context.autotest && context.write_settings) context.write_settings();
}

// Key 0 means unbound; without a key_name hook the raw key code is shown.
std::string bound_key_text(const OptionsContext& context, int key) {
  if (key == 0) return "-";
  return context.key_name ? context.key_name(key) : std::to_string(key);
}

// Combines both bindings of one hotkey: key and pad give "key / pad", and one alone gives just
// that one. No binding, or an index outside 0..kHotkeys-1, gives a dash.
std::string hotkey_text(const OptionsContext& context, int hotkey) {
  if (hotkey < 0 || hotkey >= kHotkeys) return "-";
  const int key = context.settings->hotkey_keys[size_t(hotkey)];
  const uint32_t mask = context.settings->hotkey_pads[size_t(hotkey)];
  const std::string key_text = key != 0 ? bound_key_text(context, key) : "";
  const std::string pad_text = mask != 0 ? pad_button_name(mask) : "";
  if (!key_text.empty() && !pad_text.empty()) return key_text + " / " + pad_text;
  if (!key_text.empty()) return key_text;
  if (!pad_text.empty()) return pad_text;
  return "-";
}

MenuPage build_options_menu(const OptionsRef& context) {
  MenuPage page;
  page.title = "Options";
  // The action lambdas capture this raw menu pointer and push the next page onto it.
  Menu* menu = context->menu;
  auto& rows = page.items;
  rows.push_back(MenuItem::make_action(
      "Video", [context, menu] { menu->push(build_video_page(context)); },
      "Display mode, widescreen, scaling and filters."));
  rows.push_back(MenuItem::make_action(
      "Colour", [context, menu] { menu->push(build_colour_page(context)); },
      "Colour profiles and picture adjustments."));
  rows.push_back(MenuItem::make_action(
      "Audio", [context, menu] { menu->push(build_audio_page(context)); }, "Volume and sound-chip options."));
  rows.push_back(MenuItem::make_action(
      "Launcher & Menus", [context, menu] { menu->push(build_launcher_page(context)); },
      "The menus' look, and your own game covers and launcher background."));
  // Evaluated once when the menu is built, so these rows don't change until it is rebuilt.
  const bool two_players = two_players_apply(*context);
  rows.push_back(MenuItem::make_action(
      two_players ? "Controls - Player 1" : "Controls",
      [context, menu] { menu->push(build_controls_page(context, 0)); }, "Keyboard and gamepad bindings."));
  // Only in this case does Player 2 get a row; from the launcher the label also names the game.
  if (two_players) {
    rows.push_back(MenuItem::make_action(
        context->from_launcher ? "Controls - Player 2 (Starwick)" : "Controls - Player 2",
        [context, menu] { menu->push(build_controls_page(context, 1)); },
        "Second player's keys and gamepad (Starwick is the only 2-player game)."));
  }

  rows.push_back(MenuItem::make_header("Speed"));
  rows.push_back(MenuItem::make_choice(
      "CPU Overclock", {"Off", "150%", "200%", "300%"},
      [context] { return cpu_choice(context->settings->cpu_speed); },
      [context](int32_t choice) {
        // Choices outside 0..3 are ignored, so kCpuSpeeds is never indexed out of range.
        if (choice < 0 || choice > 3) return;
        context->settings->cpu_speed = kCpuSpeeds[choice];
        apply(*context);
      },
      "Speeds up the console's processor, so busy scenes no longer slow down as they do on a real console. "
      "The game's music and speed stay the same."));
  // Any timing value other than 1 shows as Original.
  rows.push_back(MenuItem::make_choice(
      "Timing", {"Original", "Hardware"}, [context] { return context->settings->timing == 1 ? 1 : 0; },
      [context](int32_t choice) {
        if (choice < 0 || choice > 1) return;
        context->settings->timing = choice;
        apply(*context);
      },
      "Original keeps the timing these games were made for; Hardware follows the console's own raster and "
      "bus timing. Takes effect when a game starts or is reset. Other ROMs always use Hardware."));
  rows.push_back(held_speed_toggle(
      context, "Fast Forward", &Settings::fast_forward, kHotkeyFastForward,
      "Hold the fast forward key or button for 4x speed (they can be changed under Controls).", false));
  rows.push_back(held_speed_toggle(
      context, "Rewind", &Settings::rewind, kHotkeyRewind,
      "Hold the rewind key or button to step back up to a minute (they can be changed under Controls).",
      true));
  // Stored without calling apply_settings; it is saved when the page closes.
  rows.push_back(MenuItem::make_toggle(
      "Resume Where You Left Off", [context] { return context->settings->resume; },
      [context](bool on) { context->settings->resume = on; },
      "Leaving a game keeps its place; the next start continues from there (Reset Game starts over)."));

  rows.push_back(MenuItem::make_header("Achievements"));
  rows.push_back(achievements_row(context));

  rows.push_back(MenuItem::make_header("Updates"));
  rows.push_back(MenuItem::make_toggle(
      "Check for Updates", [context] { return context->settings->update_check; },
      [context](bool on) {
        // The change hook runs after the field is stored, so it sees the new value.
        context->settings->update_check = on;
        if (context->update_check_changed) context->update_check_changed();
      },
      std::string("Once a day the launcher looks up the latest release on GitHub (nothing about you or your "
                  "games is sent) and shows a badge when there's a newer version than this one (") +
          kProgramVersion + ")."));
  MenuItem latest = MenuItem::make_action(
      "Latest Version", context->latest_version_action,
      "Opens the new version's page on GitHub (saves and settings carry over), or checks now.");
  // Without an action hook the row is greyed out; otherwise its value text comes from the host.
  if (context->latest_version_action) {
    latest.value_text = context->latest_version_text;
  } else {
    latest = unavailable(std::move(latest));
  }
  rows.push_back(std::move(latest));

  rows.push_back(MenuItem::make_header("Hotkeys (changed under Controls)"));
  // Fast forward and rewind are left out; their toggles above already show their keys.
  const std::pair<const char*, int> hotkey_rows[] = {{"Menu", kHotkeyMenu},
                                                     {"Quick save", kHotkeyQuickSave},
                                                     {"Quick load", kHotkeyQuickLoad},
                                                     {"Screenshot", kHotkeyScreenshot}};
  for (const auto& row : hotkey_rows) {
    const int hotkey = row.second;
    // The text is computed by a lambda each time it is read, so it follows bindings changed under
    // Controls.
    rows.push_back(MenuItem::make_info(row.first, [context, hotkey] { return hotkey_text(*context, hotkey); }));
  }
  // Fixed text; these keys are not taken from the settings.
  rows.push_back(MenuItem::make_info("Fullscreen", [] { return std::string("F11 / Alt+Enter"); }));

  page.on_close = [context] { write_settings_unless_autotest(*context); };
  return page;
}

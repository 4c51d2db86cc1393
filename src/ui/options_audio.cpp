// The Audio page with the soundtrack pack choices, and the Launcher & Menus
// page with the menu style and the user's own pictures.

#include <algorithm>
#include <utility>

#include "ui/options.h"

namespace {

// Only used as the denominator of the covers count, as in "2 of 3 found".
constexpr int kGameCount = 3;

void apply(const OptionsContext& context) {
  // An empty hook is skipped.
  if (context.apply_settings) context.apply_settings();
}

std::string percent_text(int32_t value) { return std::to_string(value) + "%"; }

// One helper serves both volume rows, since the settings field is passed as a pointer to member.
MenuItem percent_slider(const OptionsRef& context, std::string label, int Settings::*field) {
  return MenuItem::make_slider(
      std::move(label), 0, 100, 5, [context, field] { return context->settings->*field; },
      [context, field](int32_t value) {
        // Values from the slider are clamped to 0..100 before they are stored.
        context->settings->*field = std::clamp(value, 0, 100);
        apply(*context);
      },
      percent_text);
}

MenuItem soundtrack_row(const OptionsRef& context, const SoundtrackGameChoice& game) {
  // Index 0 is "Original", and pack i of `pack_names` is choice i + 1.
  std::vector<std::string> choices = {"Original"};
  for (const std::string& short_name : game.short_names) {
    // A short name that already contains "Resona" is shown as it is; any other gets it as a
    // prefix.
    choices.push_back(short_name.find("Resona") != std::string::npos ? short_name : "Resona " + short_name);
  }
  const std::string id = game.game_id;
  // The game's id and pack list are copied into the lambdas, so the row works without the
  // `SoundtrackGameChoice` it was built from.
  const std::vector<std::string> packs = game.pack_names;
  return MenuItem::make_choice(
      context->game_running && !context->from_launcher ? "Soundtrack" : game.title, std::move(choices),
      [context, id, packs]() -> int32_t {
        const auto stored = context->settings->soundtrack_choice.find(id);
        // No stored entry, or a stored pack no longer in the list, shows as "Original". For
        // example, with packs {A, B} and B stored, the result is 2.
        if (stored == context->settings->soundtrack_choice.end()) return 0;
        const auto found = std::find(packs.begin(), packs.end(), stored->second);
        return found == packs.end() ? 0 : int32_t(found - packs.begin()) + 1;
      },
      [context, id, packs](int32_t value) {
        // A value equal to `packs.size()` is the last pack; anything out of range changes nothing.
        if (value < 0 || size_t(value) > packs.size()) return;
        if (value == 0) {
          // Choosing "Original" removes the game's entry rather than storing a name.
          context->settings->soundtrack_choice.erase(id);
        } else {
          context->settings->soundtrack_choice[id] = packs[size_t(value) - 1];
        }
        // The pack's patch goes into the ROM when the game starts.
        if (context->game_running && !context->from_launcher && context->menu) {
          context->menu->notify(kSoundtrackChangesNotice, kSoundtrackNoticeSeconds);
        }
      },
      "CD-quality music from an Resona pack in the soundtracks folder. Starts with the game (or Reset "
      "Game).");
}

}  // namespace

MenuPage build_audio_page(const OptionsRef& context) {
  // The packs are searched again before the rows are built, so the list is current on each
  // opening.
  if (context->rescan_soundtracks) context->rescan_soundtracks();
  MenuPage page;
  page.title = "Audio";
  auto& rows = page.items;
  rows.push_back(percent_slider(context, "Volume", &Settings::volume));
  rows.push_back(MenuItem::make_choice(
      "Output Filter", {"Off (raw)", "Model 1 (warm)", "Model 2 (bright)"},
      [context] { return context->settings->audio_filter; },
      [context](int32_t value) {
        // The clamp keeps the value to the three listed filters.
        context->settings->audio_filter = std::clamp(value, 0, 2);
        apply(*context);
      },
      "Emulates the low-pass filter of the original console's audio output."));
  rows.push_back(MenuItem::make_toggle(
      "FM Chip Distortion", [context] { return context->settings->ladder_effect; },
      [context](bool on) {
        context->settings->ladder_effect = on;
        apply(*context);
      },
      "The YM2612 'ladder effect' heard on original Model 1 consoles."));
  bool any_soundtrack = false;
  for (const SoundtrackGameChoice& game : context->soundtracks) {
    if (game.pack_names.empty()) continue;
    // Over a running game, rows for every other game are skipped.
    if (context->game_running && !context->from_launcher && game.game_id != context->game_id) continue;
    // The header is added once, before the first soundtrack row.
    if (!any_soundtrack) rows.push_back(MenuItem::make_header("Soundtracks"));
    any_soundtrack = true;
    rows.push_back(soundtrack_row(context, game));
  }
  // The soundtrack volume row appears only when at least one soundtrack row was added.
  if (any_soundtrack)
    rows.push_back(percent_slider(context, "Soundtrack Volume", &Settings::soundtrack_volume));
  page.on_close = [context] { write_settings_unless_autotest(*context); };
  return page;
}

MenuPage build_launcher_page(const OptionsRef& context) {
  MenuPage page;
  page.title = "Launcher & Menus";
  auto& rows = page.items;
  rows.push_back(MenuItem::make_choice(
      "Menu Style", {"Theatre", "Classic"}, [context] { return context->settings->menu_style; },
      [context](int32_t value) {
        // The clamp keeps the value to the two listed styles.
        context->settings->menu_style = std::clamp(value, 0, 1);
        // The menu being looked at takes the new style at once.
        apply(*context);
      },
      "Theatre: midnight velvet and gold, a starry stage behind the games. Classic: the original dark "
      "panels."));
  rows.push_back(MenuItem::make_header("Your own pictures (none are included)"));
  // The covers and background switches only change the setting; the pictures themselves are reread
  // in `on_close`.
  rows.push_back(MenuItem::make_toggle(
      "Game Covers", [context] { return context->settings->covers; },
      [context](bool on) { context->settings->covers = on; },
      "Your cover pictures on the game cards in place of the live previews."));
  // The text is empty while covers are off. Otherwise it shows "none found" when no covers are
  // loaded, or a count such as "2 of 3 found".
  rows.back().value_text = [context]() -> std::string {
    if (!context->settings->covers) return "";
    const int loaded = context->covers_loaded ? context->covers_loaded() : 0;
    if (loaded <= 0) return "none found";
    return std::to_string(loaded) + " of " + std::to_string(kGameCount) + " found";
  };
  rows.push_back(MenuItem::make_toggle(
      "Custom Background", [context] { return context->settings->background; },
      [context](bool on) { context->settings->background = on; },
      "Your picture behind the launcher (filling the screen; the middle is kept)."));
  // "not found" appears only when the background is switched on but no picture is loaded.
  rows.back().value_text = [context]() -> std::string {
    const bool loaded = context->background_loaded && context->background_loaded();
    return context->settings->background && !loaded ? "not found" : "";
  };
  // The setting is a bool: choice 1 means `cover_fill` is true, choice 0 means it is false.
  rows.push_back(MenuItem::make_choice(
      "Cover Shape", {"Whole Cover", "Fill the Frame"},
      [context] { return context->settings->cover_fill ? 1 : 0; },
      [context](int32_t value) { context->settings->cover_fill = value == 1; },
      "Whole Cover shows all of it (bars beside a tall box); Fill the Frame trims it to fill."));
  rows.push_back(MenuItem::make_action(
      "Open Covers Folder",
      [context] {
        if (context->open_covers_folder) context->open_covers_folder();
      },
      "Put glh, plw, stk (the covers) and background there as .png or .jpg; they're read when you leave this "
      "page."));
  rows.push_back(MenuItem::make_info("Covers: glh.png, plw.png, stk.png    Background: background.png"));
  // Pictures are reloaded before the settings file is written, so changes made in the covers
  // folder take effect on leaving the page.
  page.on_close = [context] {
    if (context->reload_pictures) context->reload_pictures();
    write_settings_unless_autotest(*context);
  };
  return page;
}

/*
 * Each plain option is listed once as a section, a key and a pointer to the Settings member it
 * fills. The parser finds an entry by section and key, then clamps integers to their range. The
 * formatter walks the table for one section at a time and writes every entry it finds. Bindings,
 * cheats, recent files and per-game choices are kept out of the table and use the prefixes and
 * limits at its end.
 */
#pragma once
// The plain key=value options of the settings file, shared by the parser and
// the formatter so the two cannot drift apart. The table's order within a
// section is the order the file is written in; bindings and per-game maps
// are handled separately.

#include <string_view>
#include <variant>

#include "settings/settings.h"

// An integer option: the member it sets and the inclusive bounds the parser clamps a read value
// into, so window_scale=12 is stored as 8. The formatter writes the member as it stands.
struct IntRange {
  int Settings::*field;
  int min;
  int max;
};

struct SettingsField {
  std::string_view section;
  std::string_view key;
  // Which alternative is held decides the value's form. A bool is read as a leading number other
  // than zero and written as 1 or 0. An IntRange is read as a clamped number. A string is kept as
  // the trimmed text.
  std::variant<bool Settings::*, IntRange, std::string Settings::*> target;
};

// An entry is matched on section and key together, so "filter" under [audio] sets audio_filter
// while "filter" under [video] sets filter.
inline const SettingsField kSettingsFields[] = {
    {"video", "fullscreen", &Settings::fullscreen},
    {"video", "monitor", &Settings::monitor},
    {"video", "window_scale", IntRange{&Settings::window_scale, 1, 8}},
    {"video", "vsync", &Settings::vsync},
    {"video", "filter", IntRange{&Settings::filter, 0, 4}},
    {"video", "widescreen", IntRange{&Settings::widescreen, 0, 4}},
    {"video", "aspect", IntRange{&Settings::aspect, 0, 2}},
    {"video", "integer_scale", &Settings::integer_scale},
    {"video", "color", IntRange{&Settings::color, 0, 7}},
    {"video", "brightness", IntRange{&Settings::brightness, -50, 50}},
    {"video", "saturation", IntRange{&Settings::saturation, -100, 100}},
    {"video", "gamma", IntRange{&Settings::gamma, -50, 50}},
    {"video", "no_sprite_limit", &Settings::no_sprite_limit},
    {"video", "hud_anchor", &Settings::hud_anchor},
    {"video", "show_fps", &Settings::show_fps},
    {"video", "black_frames", &Settings::black_frames},
    {"video", "cpu_speed", IntRange{&Settings::cpu_speed, 100, 400}},
    {"video", "plw_spawn_fix", &Settings::plw_spawn_fix},
    {"video", "high_frame_rate", &Settings::high_frame_rate},
    {"video", "slang_preset", &Settings::slang_preset},
    {"video", "run_ahead", IntRange{&Settings::run_ahead, 0, 2}},
    {"video", "timing", IntRange{&Settings::timing, 0, 1}},
    {"audio", "volume", IntRange{&Settings::volume, 0, 100}},
    {"audio", "music_volume", IntRange{&Settings::music_volume, 0, 100}},
    {"audio", "filter", IntRange{&Settings::audio_filter, 0, 2}},
    {"audio", "ladder_effect", &Settings::ladder_effect},
    {"audio", "soundtrack_volume", IntRange{&Settings::soundtrack_volume, 0, 100}},
    {"input1", "stick_as_dpad", &Settings::stick_as_dpad},
    {"input1", "menu_confirm_right", &Settings::menu_confirm_right},
    {"input1", "other_controllers", &Settings::other_controllers},
    {"general", "last_game", &Settings::last_game},
    {"general", "fast_forward", &Settings::fast_forward},
    {"general", "rewind", &Settings::rewind},
    {"general", "achievements", &Settings::achievements},
    {"general", "resume", &Settings::resume},
    {"launcher", "menu_style", IntRange{&Settings::menu_style, 0, 1}},
    {"launcher", "covers", &Settings::covers},
    {"launcher", "background", &Settings::background},
    {"launcher", "cover_fill", &Settings::cover_fill},
    {"recent", "folder", &Settings::rom_folder},
    {"updates", "check", &Settings::update_check},
    {"updates", "checked_on", &Settings::checked_on},
    {"updates", "latest", &Settings::latest},
};

// Inclusive bounds for pad_index, where -1 means any free pad, and for each game's variant choice.
inline constexpr int kPadIndexMin = -1;
inline constexpr int kPadIndexMax = 7;
inline constexpr int kVariantMax = 7;
// Prefixes for keys and section names whose rest is a game id, a recent-list number or a cheat
// section's game.
inline constexpr std::string_view kSoundtrackPrefix = "soundtrack_";
inline constexpr std::string_view kVariantPrefix = "variant_";
inline constexpr std::string_view kRecentPrefix = "rom";
inline constexpr std::string_view kCheatsPrefix = "cheats.";

#pragma once
// Every user option with its default. The App holds one record, sessions
// keep copies, and "settings.ini" in the data folder persists it.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int kPlayers = 2;
constexpr int kButtons = 8;  // up, down, left, right, a, b, c, start
constexpr int kHotkeys = 6;  // fast_forward, rewind, menu, quick_save, quick_load, screenshot

// Names used after "key_" and "pad_" in the file, in binding order.
inline constexpr std::array<const char*, kButtons> kButtonNames = {"up", "down", "left", "right",
                                                                   "a",  "b",    "c",    "start"};
// The six-button pad's extra buttons, after "key_" and "pad_" in the file.
constexpr int kExtraButtons = 4;  // x, y, z, mode
inline constexpr std::array<const char*, kExtraButtons> kExtraButtonNames = {"x", "y", "z", "mode"};
inline constexpr std::array<const char*, kHotkeys> kHotkeyNames = {
    "fast_forward", "rewind", "menu", "quick_save", "quick_load", "screenshot"};

// Default bindings. Keys are virtual-key codes: player 1 on the arrows, Z X C
// and Enter, player 2 on I K J L, U O P and Backspace.
inline constexpr std::array<std::array<int, kButtons>, kPlayers> kDefaultKeys = {{
    {38, 40, 37, 39, 90, 88, 67, 13},
    {73, 75, 74, 76, 85, 79, 80, 8},
}};
// Pad bit masks. The console's A B C sit on the pad's X A B, the way the
// thumb lies on a six-button pad.
inline constexpr std::array<uint32_t, kButtons> kDefaultPads = {0x1, 0x2, 0x4, 0x8, 0x40, 0x10, 0x20, 0x2000};
// Tab, R, Esc, F5, F9, F12; RT, LT and Back on the pad.
inline constexpr std::array<int, kHotkeys> kDefaultHotkeyKeys = {9, 82, 27, 116, 120, 123};
inline constexpr std::array<uint32_t, kHotkeys> kDefaultHotkeyPads = {0x800, 0x400, 0x1000, 0, 0, 0};
// X Y Z on the row above Z X C (A S D) and Mode on Q for player 1; 7 8 9
// and 0 for player 2. On pads the top row of a six-button layout: LB, Y,
// RB (Mode left free: Back opens the menu).
inline constexpr std::array<std::array<int, kExtraButtons>, kPlayers> kDefaultExtraKeys = {{
    {65, 83, 68, 81},
    {55, 56, 57, 48},
}};
inline constexpr std::array<uint32_t, kExtraButtons> kDefaultExtraPads = {0x100, 0x80, 0x200, 0};
// Key codes index 256-entry keyboard tables.
inline constexpr int kMaxKeyCode = 255;

// How many ROM files the "Recent" list keeps.
inline constexpr int kRecentRoms = 10;

struct Settings {
  // [video]
  bool fullscreen = true;
  std::string monitor;
  int window_scale = 3;  // 1..8
  bool vsync = true;
  int filter = 1;      // 0..4
  int widescreen = 2;  // 0..4
  int aspect = 0;      // 0..2
  bool integer_scale = false;
  int color = 0;       // 0..7
  int brightness = 0;  // -50..50
  int saturation = 0;  // -100..100
  int gamma = 0;       // -50..50
  bool no_sprite_limit = true;
  bool hud_anchor = true;
  bool show_fps = false;
  bool black_frames = false;
  bool high_frame_rate = false;
  int cpu_speed = 100;  // 100..400
  bool plw_spawn_fix = false;
  std::string slang_preset;
  int run_ahead = 0;  // 0..2 frames
  // The three games' timing model: 0 original, 1 hardware. Any other ROM
  // always runs with the hardware timing.
  int timing = 0;
  // [audio]
  int volume = 80;                                       // 0..100
  int music_volume = 100;                                // 0..100, kept in the file only
  int soundtrack_volume = 70;                            // 0..100
  std::map<std::string, std::string> soundtrack_choice;  // game id -> pack name
  std::map<std::string, int> variant_choice;             // game id -> 0..7
  int audio_filter = 1;                                  // 0..2
  bool ladder_effect = true;
  // [input1], [input2]
  std::array<std::array<int, kButtons>, kPlayers> keys = kDefaultKeys;
  std::array<std::array<uint32_t, kButtons>, kPlayers> pads = {kDefaultPads, kDefaultPads};
  std::array<int, kPlayers> pad_index = {-1, -1};  // -1 (any free pad) .. 7
  bool stick_as_dpad = true;
  bool menu_confirm_right = false;
  bool other_controllers = true;
  std::array<int, kHotkeys> hotkey_keys = kDefaultHotkeyKeys;
  std::array<uint32_t, kHotkeys> hotkey_pads = kDefaultHotkeyPads;
  // Per player: 0 three-button pad, 1 six-button pad (never for the three
  // games, which read three buttons), and the extra buttons' bindings.
  std::array<int, kPlayers> pad_type = {0, 0};
  std::array<std::array<int, kExtraButtons>, kPlayers> extra_keys = kDefaultExtraKeys;
  std::array<std::array<uint32_t, kExtraButtons>, kPlayers> extra_pads = {kDefaultExtraPads,
                                                                          kDefaultExtraPads};
  // [general]
  bool fast_forward = true;
  bool rewind = true;
  bool achievements = true;
  // Leaving a game writes an automatic state that its next start continues from.
  bool resume = true;
  std::map<std::string, std::map<std::string, bool>> cheats;  // game id -> option -> on
  std::string last_game;
  // [launcher]
  int menu_style = 0;  // 0..1
  bool covers = false;
  bool background = false;
  bool cover_fill = false;
  // [recent]
  std::vector<std::string> recent_roms;  // ROM files played, newest first, at most kRecentRoms
  std::string rom_folder;                // the folder the ROM browser showed last
  // [updates]
  bool update_check = true;
  std::string checked_on;
  std::string latest;

  bool operator==(const Settings&) const = default;
};

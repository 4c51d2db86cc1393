#pragma once
// The in-game menu that opens over a running game: resume, the save-state
// slot with save and load, the game's extras, options and credits, and the
// three ways out, each behind a Yes/No question that opens on "No".
//
// The page is built fresh on every opening and keeps no state of its own:
// everything it reads or changes goes through the hooks, which the App fills
// with its own fields and operations.

#include <functional>
#include <string>

#include "ui/menu.h"

// What the page shows about the game being played, taken at opening time.
struct PauseGameInfo {
  std::string title;
  // The revision being played when the game has two or more; empty otherwise.
  std::string version;
  bool has_levels = false;
  bool has_cheats = false;
  bool has_sound_test = false;
  bool two_players = false;
};

struct PauseMenuHooks {
  // The quick save/load slot, 1..5.
  std::function<int()> get_slot;
  std::function<void(int)> set_slot;
  std::function<bool()> achievements_on;
  std::function<void(int)> save_state;
  // Whether the slot's file can be opened for reading.
  std::function<bool(int)> slot_readable;
  std::function<void(int)> load_state;
  // Undo of the last quick load and quick save: whether there is one to
  // undo, and doing it. The rows exist when the App gives both hooks.
  std::function<bool()> can_undo_load;
  std::function<void()> undo_load;
  std::function<bool()> can_undo_save;
  std::function<void()> undo_save;
  // Pages that open from here; a hook left empty makes its row do nothing.
  std::function<void()> level_select;
  std::function<void()> cheats;
  std::function<void()> achievements;
  std::function<void()> sound_test;
  std::function<void()> music_player;
  std::function<void()> player2_controls;
  // The page for any other ROM file; its row is there only with this hook.
  std::function<void()> other_rom;
  std::function<void()> options;
  std::function<void()> credits;
  // The confirmed ways out; the menu is closed after the first two.
  std::function<void()> reset_game;
  std::function<void()> return_to_launcher;
  std::function<void()> quit;
};

inline constexpr const char* kPausedSubtitle = "Paused";
inline constexpr const char* kUnsavedProgress = "Unsaved progress will be lost.";
inline constexpr const char* kAchievementsLockText = "Off (achievements on)";
constexpr float kEmptySlotNoticeSeconds = 2.2f;

// The page; its rows call back into `menu`, which must outlive it.
MenuPage build_pause_menu(Menu& menu, const PauseGameInfo& game, const PauseMenuHooks& hooks);

// The questions behind the ways out: each pushes a dialog that opens on "No".
void confirm_reset_game(Menu& menu, std::function<void()> reset_game);
void confirm_return_to_launcher(Menu& menu, std::function<void()> return_to_launcher);
void confirm_quit_to_desktop(Menu& menu, std::function<void()> quit);

/*
 * Builds the pause menu page from the game's details and the App's hooks. Each row's action is a
 * lambda that captures a pointer to the owning Menu and its own copies of the hooks, so nothing
 * refers back to `hooks` after building. Rows are added in a fixed order: Resume, the save-state
 * rows, then extras gated by PauseGameInfo flags or by a hook being present, then the three exits.
 * Each exit row only opens a confirm dialog. Rows that finish their job close the menu, but Load
 * State on an unreadable slot only shows a notice.
 */
#include "ui/pause_menu.h"

#include <utility>

namespace {

// The choice row lists the slots as "1".."5". The menu itself counts them from 0, so every read
// subtracts 1 and every store adds 1.
constexpr int kSlotCount = 5;

// Runs `hook` when the App gave one; rows of pages that do not exist yet stay inert.
std::function<void()> call_if_present(std::function<void()> hook) {
  // The hook is moved into the capture. The returned lambda is never empty, so the row always has
  // an action to call.
  return [hook = std::move(hook)] {
    if (hook) hook();
  };
}

// Level select and cheats would end a tracked run, so they lock while achievements are on.
void lock_while_achievements_on(MenuItem& row, const std::function<bool()>& achievements_on) {
  // Both lambdas call achievements_on each time they are asked, so a row locks or unlocks without
  // the page being rebuilt. An empty achievements_on hook counts as off: the row stays enabled and
  // its value text is empty.
  row.enabled = [achievements_on] { return !(achievements_on && achievements_on()); };
  row.value_text = [achievements_on] {
    return achievements_on && achievements_on() ? std::string(kAchievementsLockText) : std::string();
  };
}

std::string subtitle_for(const PauseGameInfo& game) {
  std::string subtitle = kPausedSubtitle;
  // Example: version "v2" gives "Paused  •  v2". An empty version leaves the subtitle unchanged.
  if (!game.version.empty()) subtitle += "  •  " + game.version;
  return subtitle;
}

}  // namespace

void confirm_reset_game(Menu& menu, std::function<void()> reset_game) {
  // The Menu is captured as a pointer so the Yes action can close it after the hook runs. The menu
  // must stay alive while the dialog is open.
  Menu* owner = &menu;
  menu.confirm(
      "Reset the game?",
      [owner, reset_game = std::move(reset_game)] {
        // The menu is closed even when no reset hook was given.
        if (reset_game) reset_game();
        owner->close();
      },
      kUnsavedProgress, /*default_yes=*/false);
}

void confirm_return_to_launcher(Menu& menu, std::function<void()> return_to_launcher) {
  Menu* owner = &menu;
  menu.confirm(
      "Return to the launcher?",
      [owner, return_to_launcher = std::move(return_to_launcher)] {
        if (return_to_launcher) return_to_launcher();
        owner->close();
      },
      kUnsavedProgress, /*default_yes=*/false);
}

void confirm_quit_to_desktop(Menu& menu, std::function<void()> quit) {
  // Unlike the other two exits, a confirmed quit only runs the hook and does not close the menu.
  menu.confirm(
      "Quit to desktop?",
      [quit = std::move(quit)] {
        if (quit) quit();
      },
      kUnsavedProgress, /*default_yes=*/false);
}

MenuPage build_pause_menu(Menu& menu, const PauseGameInfo& game, const PauseMenuHooks& hooks) {
  Menu* owner = &menu;
  MenuPage page;
  page.title = game.title;
  page.subtitle = subtitle_for(game);
  // add_undo appends through this alias. Because it captures `rows` by reference, it is only
  // called inside this function.
  std::vector<MenuItem>& rows = page.items;

  rows.push_back(MenuItem::make_action("Resume", [owner] { owner->close(); }));

  rows.push_back(MenuItem::make_header("Save states"));
  std::vector<std::string> slot_names;
  for (int slot = 1; slot <= kSlotCount; ++slot) slot_names.push_back(std::to_string(slot));
  // One copy of get_slot is shared by the Slot, Save and Load rows. Each row reads the current
  // slot when it is chosen, not when the page is built.
  auto get_slot = hooks.get_slot;
  // With get_slot the index is slot minus 1 (slot 3 shows as index 2). Without it the index is 0,
  // which displays as slot "1". The setter adds the 1 back before storing.
  rows.push_back(MenuItem::make_choice(
      "Slot", std::move(slot_names), [get_slot] { return get_slot ? get_slot() - 1 : 0; },
      [set_slot = hooks.set_slot](int32_t value) {
        if (set_slot) set_slot(value + 1);
      },
      "Choose the save-state slot (F5 saves, F9 loads in game)."));
  rows.push_back(MenuItem::make_action("Save State", [owner, get_slot, save = hooks.save_state] {
    // Saving needs both hooks. Without them nothing is saved, but the menu still closes.
    if (save && get_slot) save(get_slot());
    owner->close();
  }));
  rows.push_back(MenuItem::make_action(
      "Load State", [owner, get_slot, readable = hooks.slot_readable, load = hooks.load_state] {
        // Without get_slot, loading uses slot 1. A missing slot_readable hook counts as an empty
        // slot, so the notice appears and the menu stays open.
        const int slot = get_slot ? get_slot() : 1;
        if (readable && readable(slot)) {
          if (load) load(slot);
          owner->close();
        } else {
          owner->notify("Slot " + std::to_string(slot) + " is empty", kEmptySlotNoticeSeconds);
        }
      }));
  auto add_undo = [&](const char* label, const std::function<bool()>& can, const std::function<void()>& undo,
                      const char* help) {
    // Each undo row exists only when both its predicate and its action were given.
    if (!can || !undo) return;
    rows.push_back(MenuItem::make_action(
        label,
        [owner, can, undo] {
          // The predicate is checked again when the row is chosen. If the undo stopped being
          // available after the row was drawn, nothing happens and the menu stays open.
          if (!can()) return;
          undo();
          owner->close();
        },
        help));
    // `enabled` shares the same predicate, so the row greys out whenever there is nothing to undo.
    rows.back().enabled = can;
  };
  add_undo("Undo Load State", hooks.can_undo_load, hooks.undo_load,
           "Go back to the moment before the last Load State.");
  add_undo("Undo Save State", hooks.can_undo_save, hooks.undo_save,
           "Put back the save that the last Save State replaced.");

  rows.push_back(MenuItem::make_header("Game"));
  if (game.has_levels) {
    rows.push_back(MenuItem::make_action("Level Select", call_if_present(hooks.level_select),
                                         "Jump straight to any level."));
    lock_while_achievements_on(rows.back(), hooks.achievements_on);
  }
  if (game.has_cheats) {
    rows.push_back(MenuItem::make_action("Cheats", call_if_present(hooks.cheats),
                                         "Toggle cheats. They apply immediately."));
    lock_while_achievements_on(rows.back(), hooks.achievements_on);
  }
  rows.push_back(MenuItem::make_action("Achievements", call_if_present(hooks.achievements),
                                       "This game's achievements and the collection's."));
  if (game.has_sound_test) {
    rows.push_back(MenuItem::make_action("Sound Test", call_if_present(hooks.sound_test),
                                         "Play any music track or sound effect from the game."));
    rows.push_back(MenuItem::make_action("Music Player", call_if_present(hooks.music_player),
                                         "Listen to the soundtrack."));
  }
  if (game.two_players) {
    rows.push_back(MenuItem::make_action("Player 2 Controls", call_if_present(hooks.player2_controls),
                                         "Set up the second player's keyboard keys or gamepad."));
  }
  // other_rom is used as the action directly, without the call_if_present wrapper, so its row
  // appears only when the hook exists.
  if (hooks.other_rom) {
    rows.push_back(MenuItem::make_action("Play Other ROM…", hooks.other_rom,
                                         "Any Mega Drive ROM file: those in your ROM folders, recent ones, or "
                                         "one picked from a folder."));
  }
  rows.push_back(MenuItem::make_action("Options", call_if_present(hooks.options)));
  rows.push_back(MenuItem::make_action("Credits", call_if_present(hooks.credits)));

  rows.push_back(MenuItem::make_header("System"));
  // Each exit row just asks the question. The captured hook copy runs only when Yes is chosen.
  rows.push_back(MenuItem::make_action(
      "Reset Game", [owner, reset = hooks.reset_game] { confirm_reset_game(*owner, reset); }));
  rows.push_back(MenuItem::make_action("Return to Launcher", [owner, leave = hooks.return_to_launcher] {
    confirm_return_to_launcher(*owner, leave);
  }));
  rows.push_back(MenuItem::make_action(
      "Quit to Desktop", [owner, quit = hooks.quit] { confirm_quit_to_desktop(*owner, quit); }));
  return page;
}

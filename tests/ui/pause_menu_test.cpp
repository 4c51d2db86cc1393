// The pause menu's rows, what they do, and the questions behind the ways out.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "ui/pause_menu.h"

namespace {

// The App's side as the rows see it: a slot, the achievements switch, slot
// files that exist, and a log of what was asked for.
struct FakeApp {
  int slot = 1;
  bool achievements = false;
  std::vector<int> filled_slots;
  std::vector<std::string> log;
};

// Each hook captures the shared_ptr by value, so the FakeApp lives as long as any page built from
// these hooks. Actions only append to `log`, which lets a test compare the exact order of
// requested effects. get_slot, achievements_on and slot_readable read the live fields on every
// call, so a test can change `app` after the page is built and the rows see the change.
PauseMenuHooks hooks_for(const std::shared_ptr<FakeApp>& app) {
  PauseMenuHooks hooks;
  hooks.get_slot = [app] { return app->slot; };
  hooks.set_slot = [app](int slot) { app->slot = slot; };
  hooks.achievements_on = [app] { return app->achievements; };
  hooks.save_state = [app](int slot) { app->log.push_back("save " + std::to_string(slot)); };
  // A slot counts as having a file only if it is listed in filled_slots, so with the default empty
  // vector every Load State ends on the "empty" notice.
  hooks.slot_readable = [app](int slot) {
    for (int filled : app->filled_slots) {
      if (filled == slot) return true;
    }
    return false;
  };
  hooks.load_state = [app](int slot) { app->log.push_back("load " + std::to_string(slot)); };
  hooks.level_select = [app] { app->log.push_back("levels"); };
  hooks.cheats = [app] { app->log.push_back("cheats"); };
  hooks.reset_game = [app] { app->log.push_back("reset"); };
  hooks.return_to_launcher = [app] { app->log.push_back("launcher"); };
  hooks.quit = [app] { app->log.push_back("quit"); };
  return hooks;
}

// All four feature flags are on, so the page gets every optional row. The non-empty version adds "
// •  REV 01" to the "Paused" subtitle.
PauseGameInfo full_game() {
  PauseGameInfo game;
  game.title = "Plunderwing";
  game.version = "REV 01";
  game.has_levels = game.has_cheats = game.has_sound_test = game.two_players = true;
  return game;
}

std::vector<std::string> labels(const MenuPage& page) {
  std::vector<std::string> out;
  for (const MenuItem& row : page.items) out.push_back(row.label);
  return out;
}

// Returns -1 for a missing label. Callers that cast the result straight to size_t rely on the
// label being present.
int row_index(const MenuPage& page, const std::string& label) {
  for (size_t i = 0; i < page.items.size(); ++i) {
    if (page.items[i].label == label) return int(i);
  }
  return -1;
}

// Opens the page and selects the row named `label`.
void open_at(Menu& menu, const PauseGameInfo& game, const PauseMenuHooks& hooks, const std::string& label) {
  // Builds a fresh page each call. An ASSERT inside a void helper ends only this helper, not the
  // calling test.
  menu.open(build_pause_menu(menu, game, hooks));
  const int index = row_index(*menu.top(), label);
  ASSERT_GE(index, 0) << label;
  menu.top()->selected = index;
}

TEST(PauseMenu, RowsFollowWhatTheGameHas) {
  struct Case {
    const char* name;
    PauseGameInfo game;
    std::vector<std::string> rows;
    std::string subtitle;
  };
  PauseGameInfo plain;
  plain.title = "Sample";
  // The plain game has no flags and an empty version. It loses Level Select, Cheats, Sound Test,
  // Music Player and Player 2 Controls, and its subtitle stays a bare "Paused".
  const std::vector<Case> cases = {
      {"everything",
       full_game(),
       {"Resume", "Save states", "Slot", "Save State", "Load State", "Game", "Level Select", "Cheats",
        "Achievements", "Sound Test", "Music Player", "Player 2 Controls", "Options", "Credits", "System",
        "Reset Game", "Return to Launcher", "Quit to Desktop"},
       "Paused  •  REV 01"},
      {"one player, no lists, one version",
       plain,
       {"Resume", "Save states", "Slot", "Save State", "Load State", "Game", "Achievements", "Options",
        "Credits", "System", "Reset Game", "Return to Launcher", "Quit to Desktop"},
       "Paused"},
  };
  for (const Case& c : cases) {
    Menu menu;
    const MenuPage page = build_pause_menu(menu, c.game, hooks_for(std::make_shared<FakeApp>()));
    EXPECT_EQ(page.title, c.game.title) << c.name;
    EXPECT_EQ(page.subtitle, c.subtitle) << c.name;
    EXPECT_EQ(labels(page), c.rows) << c.name;
  }

  Menu menu;
  const MenuPage page = build_pause_menu(menu, full_game(), hooks_for(std::make_shared<FakeApp>()));
  // Rows with nothing to explain, like Resume and Options, are expected to carry an empty help
  // string rather than a placeholder.
  const std::vector<std::pair<std::string, std::string>> helps = {
      {"Slot", "Choose the save-state slot (F5 saves, F9 loads in game)."},
      {"Level Select", "Jump straight to any level."},
      {"Cheats", "Toggle cheats. They apply immediately."},
      {"Achievements", "This game's achievements and the collection's."},
      {"Sound Test", "Play any music track or sound effect from the game."},
      {"Music Player", "Listen to the soundtrack."},
      {"Player 2 Controls", "Set up the second player's keyboard keys or gamepad."},
      {"Resume", ""},
      {"Options", ""},
  };
  for (const auto& [label, help] : helps)
    EXPECT_EQ(page.items[size_t(row_index(page, label))].help, help) << label;
  const std::vector<std::string> headers = {"Save states", "Game", "System"};
  for (const std::string& header : headers) {
    EXPECT_EQ(page.items[size_t(row_index(page, header))].kind, MenuItem::Kind::Header) << header;
  }
  // The slot row offers exactly five choices, "1" to "5", so the quick slot range is 1..5.
  EXPECT_EQ(page.items[size_t(row_index(page, "Slot"))].kind, MenuItem::Kind::Choice);
  EXPECT_EQ(page.items[size_t(row_index(page, "Slot"))].choices,
            (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(PauseMenu, OpensOnResumeWhichClosesIt) {
  Menu menu;
  menu.open(build_pause_menu(menu, full_game(), hooks_for(std::make_shared<FakeApp>())));
  // The page opens with the cursor on Resume, and confirming it closes the whole menu.
  EXPECT_EQ(menu.top()->items[size_t(menu.top()->selected)].label, "Resume");
  run_ticks(menu, "C");
  EXPECT_FALSE(menu.is_open());
}

TEST(PauseMenu, SlotChoiceIsTheQuickSlotAndSaveLoadUseIt) {
  auto app = std::make_shared<FakeApp>();
  app->slot = 4;
  Menu menu;
  open_at(menu, full_game(), hooks_for(app), "Slot");
  const MenuItem& slot_row = menu.top()->items[size_t(menu.top()->selected)];
  // get_int is the index into the choices, so slot = index + 1: slot 4 shows index 3. R moves 4→5,
  // R again wraps 5→1, and L L wraps back 1→5→4.
  EXPECT_EQ(slot_row.get_int(), 3);
  run_ticks(menu, "R");
  EXPECT_EQ(app->slot, 5);
  run_ticks(menu, "R");  // wraps
  EXPECT_EQ(app->slot, 1);
  run_ticks(menu, "L L");
  EXPECT_EQ(app->slot, 4);
  run_ticks(menu, "R");
  EXPECT_EQ(app->slot, 5);

  // Save State saves into slot 5 and goes back to the game.
  run_ticks(menu, "D C");
  EXPECT_EQ(app->log, (std::vector<std::string>{"save 5"}));
  EXPECT_FALSE(menu.is_open());
}

TEST(PauseMenu, LoadStateLoadsAFilledSlotAndStaysOnAnEmptyOne) {
  auto app = std::make_shared<FakeApp>();
  app->slot = 3;
  Menu menu;
  open_at(menu, full_game(), hooks_for(app), "Load State");
  // Slot 3 has no file, so confirming calls nothing and keeps the menu open. It posts a single
  // notice that lasts 2.2 seconds.
  run_ticks(menu, "C");
  EXPECT_TRUE(menu.is_open());
  EXPECT_TRUE(app->log.empty());
  ASSERT_EQ(menu.notices.size(), 1u);
  EXPECT_EQ(menu.notices[0].text, "Slot 3 is empty");
  EXPECT_FLOAT_EQ(menu.notices[0].duration, 2.2f);

  // The slot is filled after the page was built, and the next confirm loads it. This shows that
  // readability is asked at confirm time, not when the page is built.
  app->filled_slots = {3};
  run_ticks(menu, "C");
  EXPECT_EQ(app->log, (std::vector<std::string>{"load 3"}));
  EXPECT_FALSE(menu.is_open());
}

TEST(PauseMenu, LevelSelectAndCheatsLockWhileAchievementsAreOn) {
  auto app = std::make_shared<FakeApp>();
  app->achievements = true;
  Menu menu;
  menu.open(build_pause_menu(menu, full_game(), hooks_for(app)));
  // The reference is held across run_ticks, which assumes the top page stays the same object while
  // the inputs are handled.
  MenuPage& page = *menu.top();
  for (const char* label : {"Level Select", "Cheats"}) {
    const MenuItem& row = page.items[size_t(row_index(page, label))];
    EXPECT_FALSE(row.selectable()) << label;
    EXPECT_EQ(row.value_string(), "Off (achievements on)") << label;
  }
  // Down from Load State skips the header and both locked rows.
  page.selected = row_index(page, "Load State");
  // From Load State, one step down passes the "Game" header and both locked rows and lands on
  // Achievements.
  run_ticks(menu, "D");
  EXPECT_EQ(page.items[size_t(page.selected)].label, "Achievements");
  run_ticks(menu, "U");
  EXPECT_EQ(page.items[size_t(page.selected)].label, "Load State");

  // Switched off while the page is open, the rows come back, empty at the right.
  app->achievements = false;
  // The page is not rebuilt. Flipping the flag alone unlocks the rows, so selectable() and
  // value_string() consult achievements_on on each call.
  for (const char* label : {"Level Select", "Cheats"}) {
    const MenuItem& row = page.items[size_t(row_index(page, label))];
    EXPECT_TRUE(row.selectable()) << label;
    EXPECT_EQ(row.value_string(), "") << label;
  }
  // Both effects are logged in order. Confirming Level Select therefore left the cursor on this
  // page, where the next D could reach Cheats.
  run_ticks(menu, "D C D C");
  EXPECT_EQ(app->log, (std::vector<std::string>{"levels", "cheats"}));
}

TEST(PauseMenu, RowsOfPagesNotProvidedDoNothing) {
  Menu menu;
  // Default-constructed hooks: every callback is empty.
  PauseMenuHooks hooks;  // nothing at all
  for (const char* label : {"Achievements", "Sound Test", "Music Player", "Player 2 Controls", "Options",
                            "Credits", "Save State"}) {
    // The loop reopens a menu that may still be open. The check of exactly one page on each pass
    // therefore expects open() to leave a single page rather than stack another.
    open_at(menu, full_game(), hooks, label);
    run_ticks(menu, "C");
    if (std::string(label) == "Save State") {
      EXPECT_FALSE(menu.is_open());  // closes even without a saver
    } else {
      ASSERT_TRUE(menu.is_open()) << label;
      EXPECT_EQ(menu.pages.size(), 1u) << label;
    }
  }
}

TEST(PauseMenu, WaysOutAskFirstAndOpenOnNo) {
  struct Case {
    const char* row;
    const char* question;
    const char* effect;
    bool closes_menu;
  };
  const std::vector<Case> cases = {
      {"Reset Game", "Reset the game?", "reset", true},
      {"Return to Launcher", "Return to the launcher?", "launcher", true},
      {"Quit to Desktop", "Quit to desktop?", "quit", false},
  };
  for (const Case& c : cases) {
    auto app = std::make_shared<FakeApp>();
    Menu menu;
    // Each case gets its own FakeApp and Menu, so a logged effect from one row cannot leak into
    // the next case.
    open_at(menu, full_game(), hooks_for(app), c.row);
    run_ticks(menu, "C");
    ASSERT_EQ(menu.pages.size(), 2u) << c.row;
    const MenuPage& dialog = *menu.top();
    EXPECT_EQ(dialog.title, c.question);
    EXPECT_EQ(dialog.subtitle, "Unsaved progress will be lost.");
    EXPECT_EQ(labels(dialog), (std::vector<std::string>{"Yes", "No"}));
    // The dialog opens on "No" (index 1), so a stray confirm backs out instead of acting.
    EXPECT_EQ(dialog.selected, 1) << c.row;

    // Confirming at once answers No: back on the pause menu, nothing done.
    run_ticks(menu, "C");
    ASSERT_EQ(menu.pages.size(), 1u) << c.row;
    EXPECT_EQ(menu.top()->title, "Plunderwing");
    EXPECT_TRUE(app->log.empty()) << c.row;

    // Back on the dialog also only leaves it.
    run_ticks(menu, "C B");
    ASSERT_EQ(menu.pages.size(), 1u) << c.row;
    EXPECT_TRUE(app->log.empty()) << c.row;

    // Opening the dialog, moving up to "Yes" and confirming is the only path that logs the effect,
    // and it logs it exactly once.
    run_ticks(menu, "C U C");
    EXPECT_EQ(app->log, (std::vector<std::string>{c.effect})) << c.row;
    // Reset and Return close the menu. Quit is expected to leave one page up.
    if (c.closes_menu) {
      EXPECT_FALSE(menu.is_open()) << c.row;
    } else {
      // Quitting leaves the pause menu up for the last pass of the loop.
      EXPECT_EQ(menu.pages.size(), 1u) << c.row;
    }
  }
}

TEST(PauseMenu, BackOnThePageResumes) {
  Menu menu;
  // The same Menu object is reopened after each close, and both "B" and "E" are expected to close
  // it.
  for (const char* word : {"B", "E"}) {
    menu.open(build_pause_menu(menu, full_game(), hooks_for(std::make_shared<FakeApp>())));
    run_ticks(menu, word);
    EXPECT_FALSE(menu.is_open()) << word;
  }
}

}  // namespace

namespace {

TEST(PauseMenu, UndoRowsOfferOnlyWhatCanBeUndone) {
  auto app = std::make_shared<FakeApp>();
  bool load_undoable = false, save_undoable = false;
  PauseMenuHooks hooks = hooks_for(app);
  // The undo checks capture local bools by reference. Flipping them later changes selectability
  // without rebuilding the page.
  hooks.can_undo_load = [&load_undoable] { return load_undoable; };
  hooks.undo_load = [app] { app->log.push_back("undo load"); };
  hooks.can_undo_save = [&save_undoable] { return save_undoable; };
  hooks.undo_save = [app] { app->log.push_back("undo save"); };
  Menu menu;
  menu.open(build_pause_menu(menu, full_game(), hooks));
  MenuPage& page = *menu.top();
  const std::vector<std::string> rows = labels(page);
  // Rows 0–4 are Resume, the "Save states" header, Slot, Save State and Load State. Both undo rows
  // must follow directly, before the "Game" header.
  ASSERT_GE(rows.size(), 7u);
  EXPECT_EQ(rows[5], "Undo Load State");
  EXPECT_EQ(rows[6], "Undo Save State");

  // Nothing to undo: both greyed, and the cursor passes them by.
  for (const char* label : {"Undo Load State", "Undo Save State"}) {
    EXPECT_FALSE(page.items[size_t(row_index(page, label))].selectable()) << label;
  }
  page.selected = row_index(page, "Load State");
  run_ticks(menu, "D");
  // With nothing undoable, D from Load State skips both undo rows and the "Game" header, and lands
  // on Level Select.
  EXPECT_EQ(page.items[size_t(page.selected)].label, "Level Select");

  save_undoable = true;
  page.selected = row_index(page, "Load State");
  run_ticks(menu, "D");
  // Now only the save undo is available, so the cursor skips the still-locked Undo Load State and
  // stops on Undo Save State.
  EXPECT_EQ(page.items[size_t(page.selected)].label, "Undo Save State");
  run_ticks(menu, "C");
  EXPECT_EQ(app->log, (std::vector<std::string>{"undo save"}));
  EXPECT_FALSE(menu.is_open()) << "back to the game";

  load_undoable = true;
  // The undo closed the menu, so open_at opens it again and puts the cursor straight on Undo Load
  // State, which is now selectable.
  open_at(menu, full_game(), hooks, "Undo Load State");
  run_ticks(menu, "C");
  EXPECT_EQ(app->log, (std::vector<std::string>{"undo save", "undo load"}));
}

}  // namespace

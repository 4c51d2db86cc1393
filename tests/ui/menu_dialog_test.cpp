/*
 * These tests drive a Menu one tick at a time through the fixture's run_ticks and update, then
 * check its page stack, notices and the row callbacks' log. confirm pushes a Yes/No page on top of
 * the current stack, and answering pops that page before the action runs. On a KeyBind row,
 * confirm starts a capture with capture_delay at 2.0, and the two ticks after it are ignored. The
 * next key or pad press is then bound, cancelled by Esc or refused with a notice, depending on the
 * row's pad_row. Pushing, popping, closing or clearing the rows also ends a capture.
 */
#include <gtest/gtest.h>

#include "ui/menu_fixture.h"

namespace {

// These are passed as UiInput::key through key_press, and 27 and 13 are the ASCII codes for Escape
// and carriage return. 'W' is 87, which is why the bind log below reads "key 87,0".
constexpr int kEsc = 27;
constexpr int kEnter = 13;
constexpr int kKeyW = 'W';

TEST(MenuConfirm, OpensOnTheRequestedAnswer) {
  // Both defaults are checked: Yes is item 0 and No is item 1, so the starting selection shows
  // which answer Enter takes at once.
  for (bool default_yes : {true, false}) {
    Menu menu;
    menu.open(MenuPage{});
    menu.confirm(
        "Quit?", [] {}, "Unsaved progress will be lost.", default_yes);
    // The dialog is pushed above the page that was open rather than replacing it, which makes two
    // pages.
    ASSERT_EQ(menu.pages.size(), 2u);
    const MenuPage& dialog = menu.pages.back();
    EXPECT_EQ(dialog.title, "Quit?");
    EXPECT_EQ(dialog.subtitle, "Unsaved progress will be lost.");
    ASSERT_EQ(dialog.items.size(), 2u);
    EXPECT_EQ(dialog.items[0].label, "Yes");
    EXPECT_EQ(dialog.items[1].label, "No");
    EXPECT_EQ(dialog.selected, default_yes ? 0 : 1);
  }
}

TEST(MenuConfirm, AnswersAndWhatTheActionSees) {
  struct Case {
    const char* ticks;
    bool default_yes;
    int yes_runs;
    size_t pages_after;
  };
  // The row with the empty comment goes up from Yes and wraps onto No, so its confirm answers No.
  // Each row ends with only the Pause page left.
  const Case cases[] = {
      {"C", true, 1, 1},     // Yes
      {"C", false, 0, 1},    // No
      {"D C", false, 1, 1},  // from No down wraps to Yes
      {"B", true, 0, 1},     // Back answers nothing
      {"U C", true, 0, 1},   //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    Menu menu;
    MenuPage base;
    base.title = "Pause";
    menu.open(base);
    int yes_runs = 0;
    size_t pages_seen = 0;
    menu.confirm(
        "Reset the game?",
        [&] {
          ++yes_runs;
          // This records the stack size at the moment the action runs, so the check below can tell
          // whether the dialog was popped first.
          pages_seen = menu.pages.size();
        },
        "", c.default_yes);
    run_ticks(menu, c.ticks);
    EXPECT_EQ(yes_runs, c.yes_runs);
    EXPECT_EQ(menu.pages.size(), c.pages_after);
    // The dialog is gone before the action runs.
    if (yes_runs > 0) {
      EXPECT_EQ(pages_seen, 1u);
    }
  }
}

// When the action calls open, the whole stack is replaced: the base page and the dialog both end
// up gone, leaving the single "after" page.
TEST(MenuConfirm, YesMayOpenOrCloseTheMenu) {
  Menu menu;
  menu.open(MenuPage{});
  menu.confirm(
      "Start Level 2?",
      [&menu] {
        MenuPage next;
        next.title = "after";
        menu.open(next);
      },
      "Act 1. Current progress will be lost.", true);
  run_ticks(menu, "C");
  ASSERT_EQ(menu.pages.size(), 1u);
  EXPECT_EQ(menu.pages.back().title, "after");

  menu.confirm(
      "Return to the launcher?", [&menu] { menu.close(); }, "", true);
  run_ticks(menu, "C");
  EXPECT_FALSE(menu.is_open());

  // An empty action is allowed.
  menu.open(MenuPage{});
  // An empty std::function as the action still pops the dialog and returns to the base page.
  menu.confirm("Nothing?", {}, "", true);
  run_ticks(menu, "C");
  EXPECT_EQ(menu.pages.size(), 1u);
}

// pad_row picks row 8 (the pad KeyBind) instead of row 7 (the keyboard one) in the fixture's
// sample_page. log holds the bind calls, and notices counts the messages shown.
struct CaptureCase {
  const char* name;
  bool pad_row;
  std::vector<UiInput> ticks;  // after the confirm that starts capturing
  bool still_capturing;
  std::vector<std::string> log;
  size_t notices;
};

// On a key row, W binds as "key 87,0", while a pad press ends the capture with a notice and no
// bind. On a pad row, the lowest set bit is bound: 0x2030 gives 0x10, logged as "pad 0,16". A key
// press there only raises a notice and keeps waiting, so a later button still binds. Esc cancels
// either row without calling bind.
TEST(MenuKeyBind, CaptureTable) {
  const UiInput none;
  const CaptureCase cases[] = {
      // The two ticks after Enter are ignored, whatever they carry.
      {"enter is not bound", false, {key_press(kEnter), key_press(kEnter)}, true, {}, 0},
      {"third tick binds", false, {none, none, key_press(kKeyW)}, false, {"key 87,0"}, 0},
      {"waits without input", false, {none, none, none, none}, true, {}, 0},
      {"esc cancels a key row", false, {none, none, key_press(kEsc)}, false, {}, 0},
      {"pad press on a key row", false, {none, none, pad_press(0x10)}, false, {}, 1},
      {"pad row takes lowest bit", true, {none, none, pad_press(0x2030)}, false, {"pad 0,16"}, 0},
      {"stick bit", true, {none, none, pad_press(0x800000)}, false, {"pad 0,8388608"}, 0},
      {"esc cancels a pad row", true, {none, none, key_press(kEsc)}, false, {}, 0},
      {"key on a pad row", true, {none, none, key_press(kKeyW)}, true, {}, 1},
      {"key then button", true, {none, none, key_press(kKeyW), pad_press(0x20)}, false, {"pad 0,32"}, 1},
      {"pad press during the delay", true, {pad_press(0x10), pad_press(0x10)}, true, {}, 0},
  };
  for (const CaptureCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto state = std::make_shared<RowState>();
    Menu menu;
    menu.open(sample_page(state));
    menu.pages.back().selected = c.pad_row ? 8 : 7;
    run_ticks(menu, "C");
    ASSERT_TRUE(menu.capturing);
    // The 2.0 delay together with the two ignored ticks is why every table row starts with two
    // inputs that bind nothing.
    EXPECT_EQ(menu.capture_delay, 2.0f);
    for (const UiInput& tick : c.ticks) menu.update(tick);
    EXPECT_EQ(menu.capturing, c.still_capturing);
    EXPECT_EQ(state->log, c.log);
    EXPECT_EQ(menu.notices.size(), c.notices);
    // Capturing never moves the selection.
    EXPECT_EQ(menu.pages.back().selected, c.pad_row ? 8 : 7);
  }
}

TEST(MenuKeyBind, NoticeTextsAndDurations) {
  auto state = std::make_shared<RowState>();
  Menu menu;
  menu.open(sample_page(state));
  menu.pages.back().selected = 8;
  run_ticks(menu, "C");
  // The underscore matches no letter in ui_input, so each "_" is a tick with no input that spends
  // one of the two delay ticks.
  run_ticks(menu, "_ _");
  menu.update(key_press(kKeyW));
  ASSERT_EQ(menu.notices.size(), 1u);
  EXPECT_EQ(menu.notices[0].text, "That row is for a controller button - press one (Esc cancels)");
  EXPECT_FLOAT_EQ(menu.notices[0].duration, 2.2f);
  // A key on a pad row keeps the capture going, so Esc ends it before row 7 is tried.
  menu.update(key_press(kEsc));
  menu.pages.back().selected = 7;
  run_ticks(menu, "C _ _");
  menu.update(pad_press(0x1));
  ASSERT_EQ(menu.notices.size(), 2u);
  EXPECT_EQ(menu.notices[1].text,
            "That row is for a keyboard key - your controller's buttons are under Gamepad, further down");
}

// A KeyBind row whose bind callable is empty still ends the capture on a key press, and there is
// nothing to call.
TEST(MenuKeyBind, CaptureEndsWithoutBindOrRowAndOnStackChanges) {
  Menu menu;
  MenuPage page;
  MenuItem row;
  row.kind = MenuItem::Kind::KeyBind;
  page.items.push_back(row);  // no bind callable
  menu.open(page);
  run_ticks(menu, "C _ _");
  menu.update(key_press(kKeyW));
  EXPECT_FALSE(menu.capturing);

  // Confirm starts capturing; arrows, back and escape during the capture are
  // not navigation.
  run_ticks(menu, "C _ _ D B E");
  EXPECT_TRUE(menu.capturing);
  EXPECT_TRUE(menu.is_open());

  // Any change to the stack ends a capture: push here, pop once the page has been captured again,
  // and then close.
  menu.push(MenuPage{});
  EXPECT_FALSE(menu.capturing);
  menu.pop();
  run_ticks(menu, "C");
  menu.pop();
  EXPECT_FALSE(menu.capturing);
  menu.open(page);
  run_ticks(menu, "C");
  menu.close();
  EXPECT_FALSE(menu.capturing);

  // Rows that vanish under a capture end it.
  menu.open(page);
  run_ticks(menu, "C _ _");
  // Clearing the rows under a running capture makes the next key press end it rather than bind.
  menu.pages.back().items.clear();
  menu.update(key_press(kKeyW));
  EXPECT_FALSE(menu.capturing);
}

}  // namespace

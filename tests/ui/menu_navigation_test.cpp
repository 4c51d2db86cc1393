#include <gtest/gtest.h>

#include <climits>

#include "ui/menu_fixture.h"

namespace {

struct NavigationCase {
  const char* ticks;
  int32_t selected;
  bool flag;
  int32_t choice;
  int32_t level;
  std::vector<std::string> log;
};

TEST(MenuNavigation, InputSequencesMoveAndChangeRows) {
  const NavigationCase cases[] = {
      {"", 1, false, 0, 5, {}},               // the header is skipped on opening
      {"U", 8, false, 0, 5, {}},              // wraps from the first selectable row to the last
      {"D D D", 4, false, 0, 5, {}},          //
      {"D D D D", 7, false, 0, 5, {}},        // skips the disabled row and the info line
      {"D D D D D D", 1, false, 0, 5, {}},    // wraps past the end, over the header
      {"UD", 1, false, 0, 5, {}},             // up then down in one tick
      {"C", 1, false, 0, 5, {"go"}},          //
      {"C C", 1, false, 0, 5, {"go", "go"}},  //
      {"D C", 2, true, 0, 5, {}},             // toggle: confirm flips
      {"D L", 2, true, 0, 5, {}},             // left flips too
      {"D R R", 2, false, 0, 5, {}},          // and right, twice back
      {"D LR", 2, true, 0, 5, {}},            // left and right at once flip once
      {"D D L", 3, false, 2, 5, {}},          // choice: left wraps 0 -> 2
      {"D D R", 3, false, 1, 5, {}},          //
      {"D D C", 3, false, 1, 5, {}},          // confirm steps forward
      {"D D R R R", 3, false, 0, 5, {}},      // and wraps 2 -> 0
      {"D D LR", 3, false, 2, 5, {}},         // left wins over right
      {"D D D R", 4, false, 0, 8, {}},        // slider: steps by 3
      {"D D D R R", 4, false, 0, 10, {}},     // clamped to the maximum
      {"D D D R R R", 4, false, 0, 10, {}},   // stays at the maximum
      {"D D D C", 4, false, 0, 5, {}},        // confirm does nothing
      {"D D D L L", 4, false, 0, 0, {}},      // clamped to the minimum
      {"DC", 2, true, 0, 5, {}},              // move first, then act on the new row
      {"D D D D U", 4, false, 0, 5, {}},      // back up over the skipped rows
  };
  for (const NavigationCase& c : cases) {
    SCOPED_TRACE(c.ticks);
    auto state = std::make_shared<RowState>();
    Menu menu;
    menu.open(sample_page(state));
    run_ticks(menu, c.ticks);
    ASSERT_TRUE(menu.is_open());
    EXPECT_EQ(menu.pages.back().selected, c.selected);
    EXPECT_EQ(state->flag, c.flag);
    EXPECT_EQ(state->choice, c.choice);
    EXPECT_EQ(state->level, c.level);
    EXPECT_EQ(state->log, c.log);
  }
}

TEST(MenuNavigation, EnablingDecidesSelectionAsRowsChange) {
  auto state = std::make_shared<RowState>();
  Menu menu;
  menu.open(sample_page(state));
  state->locked_row_enabled = true;
  run_ticks(menu, "D D D D");
  EXPECT_EQ(menu.pages.back().selected, 5);
  // The row is disabled under the selection: the next tick starts from the
  // first selectable row.
  state->locked_row_enabled = false;
  run_ticks(menu, "R");
  EXPECT_EQ(menu.pages.back().selected, 1);
  EXPECT_TRUE(state->log.empty());
}

TEST(MenuNavigation, UpFromFirstRowSkipsDisabledRowsAtTheEnd) {
  auto state = std::make_shared<RowState>();
  MenuPage page = sample_page(state);
  page.items[7].enabled = [] { return false; };
  page.items[8].enabled = [] { return false; };
  Menu menu;
  menu.open(page);
  run_ticks(menu, "U");
  EXPECT_EQ(menu.pages.back().selected, 4);
}

TEST(MenuNavigation, PageWithoutSelectableRowsIgnoresKeys) {
  int runs = 0;
  MenuPage page;
  page.items.push_back(MenuItem::make_header("Credits"));
  page.items.push_back(MenuItem::make_info("Made by", [] { return std::string("someone"); }));
  MenuItem greyed = MenuItem::make_action("Greyed", [&runs] { ++runs; });
  greyed.enabled = [] { return false; };
  page.items.push_back(greyed);
  Menu menu;
  menu.open(page);
  EXPECT_EQ(menu.pages.back().selected, -1);
  run_ticks(menu, "U D C L R");
  EXPECT_EQ(menu.pages.back().selected, -1);
  EXPECT_EQ(runs, 0);

  Menu empty;
  empty.open(MenuPage{});
  run_ticks(empty, "U D C");
  EXPECT_EQ(empty.pages.back().selected, -1);
}

TEST(MenuNavigation, OutOfRangeValuesStayInsideTheirRows) {
  // A choice whose stored value is far outside the list, and a slider near
  // the ends of the int range, still end up with a valid value.
  struct Case {
    const char* ticks;
    int32_t start_choice;
    int32_t expected_choice;
  };
  const Case choices[] = {{"R", 7, 2}, {"L", -1, 1}, {"L", INT32_MIN, 0}, {"R", INT32_MAX, 2}};
  for (const Case& c : choices) {
    int32_t value = c.start_choice;
    MenuPage page;
    page.items.push_back(MenuItem::make_choice(
        "Pick", {"A", "B", "C"}, [&value] { return value; }, [&value](int32_t v) { value = v; }));
    Menu menu;
    menu.open(page);
    run_ticks(menu, c.ticks);
    EXPECT_EQ(value, c.expected_choice) << c.ticks << " from " << c.start_choice;
  }
  int32_t level = INT32_MAX - 1;
  MenuPage page;
  page.items.push_back(MenuItem::make_slider(
      "Huge", INT32_MIN, INT32_MAX, 1000, [&level] { return level; }, [&level](int32_t v) { level = v; }));
  Menu menu;
  menu.open(page);
  run_ticks(menu, "R");
  EXPECT_EQ(level, INT32_MAX);
  level = INT32_MIN + 5;
  run_ticks(menu, "L");
  EXPECT_EQ(level, INT32_MIN);
}

TEST(MenuNavigation, RowsWithoutCallablesDoNothing) {
  MenuPage page;
  page.items.push_back(MenuItem::make_action("Nothing", {}));
  page.items.push_back(MenuItem::make_toggle("No getter", {}, [](bool) { FAIL(); }));
  page.items.push_back(MenuItem::make_choice(
      "No choices", {}, [] { return 0; }, [](int32_t) { FAIL(); }));
  page.items.push_back(MenuItem::make_slider("No setter", 0, 10, 1, [] { return 0; }, {}));
  Menu menu;
  menu.open(page);
  run_ticks(menu, "C D C L R D C L R D L R");
  EXPECT_EQ(menu.pages.back().selected, 3);
}

TEST(MenuStack, PushPopOpenCloseAndTheirCallbacks) {
  std::vector<std::string> log;
  auto page_named = [&log](const std::string& name) {
    MenuPage page;
    page.title = name;
    page.items.push_back(MenuItem::make_action("x", [] {}));
    page.on_close = [&log, name] { log.push_back("closed " + name); };
    return page;
  };
  Menu menu;
  EXPECT_FALSE(menu.is_open());
  menu.pop();  // nothing to pop
  menu.open(page_named("a"));
  menu.push(page_named("b"));
  EXPECT_EQ(menu.pages.back().selected, 0);  // push validates
  menu.pop();
  EXPECT_EQ(log, std::vector<std::string>{"closed b"});
  menu.push(page_named("c"));
  menu.open(page_named("d"));  // no on_close for the replaced pages
  EXPECT_EQ(menu.pages.size(), 1u);
  EXPECT_EQ(log.size(), 1u);
  run_ticks(menu, "B");
  EXPECT_FALSE(menu.is_open());
  EXPECT_EQ(log.back(), "closed d");
  menu.open(page_named("e"));
  menu.close();
  EXPECT_FALSE(menu.is_open());
  EXPECT_EQ(log.size(), 2u);
}

TEST(MenuStack, OnCloseSeesThePageGone) {
  Menu menu;
  size_t seen = 99;
  MenuPage base;
  base.title = "base";
  MenuPage top;
  top.on_close = [&menu, &seen] { seen = menu.pages.size(); };
  menu.open(base);
  menu.push(top);
  run_ticks(menu, "E");
  EXPECT_EQ(seen, 1u);
}

TEST(MenuStack, CallbacksMayReplaceThePageThatHoldsThem) {
  // Run under the address sanitizer: an action, a tick hook and a setter
  // that destroy their own page must not touch it afterwards.
  Menu menu;
  int ticks = 0;
  MenuPage page;
  std::string seen;
  const std::string after = "the action's own capture, read after its page is gone";
  page.items.push_back(MenuItem::make_action("Replace", [&menu, &seen, after] {
    MenuPage next;
    next.title = "next";
    next.items.push_back(MenuItem::make_action("Close", [&menu] { menu.close(); }));
    menu.open(next);
    seen = after;
  }));
  page.items.push_back(MenuItem::make_toggle(
      "Rebuild", [] { return false; },
      [&menu](bool) {
        menu.pages.back().items = std::vector<MenuItem>{};  // frees the rows' storage
        menu.pages.back().title = "rebuilt";
      }));
  menu.open(page);
  run_ticks(menu, "C");
  ASSERT_EQ(menu.pages.back().title, "next");
  EXPECT_EQ(seen, after);
  run_ticks(menu, "C");
  EXPECT_FALSE(menu.is_open());

  menu.open(page);
  run_ticks(menu, "D R");
  EXPECT_TRUE(menu.pages.back().items.empty());
  EXPECT_EQ(menu.pages.back().title, "rebuilt");
  run_ticks(menu, "D");
  EXPECT_EQ(menu.pages.back().selected, -1);

  MenuPage ticking;
  ticking.items.push_back(MenuItem::make_action("x", [] {}));
  ticking.on_tick = [&menu, &ticks] {
    if (++ticks == 3) menu.close();
  };
  menu.open(ticking);
  run_ticks(menu, "D D C D");
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(menu.is_open());
}

TEST(MenuStack, OnTickRunsBeforeTheInputIsRead) {
  // A page that greys a row out in its tick: the same tick's confirm already
  // sees the row unselectable.
  int runs = 0;
  bool allowed = true;
  MenuPage page;
  MenuItem row = MenuItem::make_action("Run", [&runs] { ++runs; });
  row.enabled = [&allowed] { return allowed; };
  page.items.push_back(row);
  page.on_tick = [&allowed] { allowed = false; };
  Menu menu;
  menu.open(page);
  run_ticks(menu, "C");
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(menu.pages.back().selected, -1);
}

}  // namespace

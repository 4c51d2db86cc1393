/*
 * Tests the achievements menu pages built from groups of listings plus hook functions. It covers
 * the value text of one row, the list page with its switch and export rows, the on/off switch with
 * its confirmation, and the welcome page. A shared Store holds the unlock dates and progress.
 * hooks_for wraps it in lambdas, so a test can change the store after building a page and see the
 * page follow after a menu update. SwitchWorld does the same for the setting, game and tracking
 * flags, and records every set_enabled call.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/achievements_page.h"

namespace {

// Ids run prefix0, prefix1, …; every row is titled "T" and described "D". Both numbers are 0,
// which is the "no goal" form in the ValueTexts cases.
AchievementGroup group(const std::string& heading, const std::string& prefix, int count) {
  AchievementGroup g;
  g.heading = heading;
  for (int i = 0; i < count; ++i) g.achievements.push_back({prefix + std::to_string(i), "T", "D", 0, 0});
  return g;
}

// An id missing from the store reads as an empty date and as progress 0.
struct Store {
  std::map<std::string, std::string> unlocked;
  std::map<std::string, int32_t> progress;
};

// The lambdas copy the shared_ptr, so the hooks keep the store alive and see later edits to it.
AchievementPageHooks hooks_for(const std::shared_ptr<Store>& store) {
  AchievementPageHooks hooks;
  hooks.unlocked_date = [store](const std::string& id) {
    auto it = store->unlocked.find(id);
    return it == store->unlocked.end() ? std::string() : it->second;
  };
  hooks.progress = [store](const std::string& id) {
    auto it = store->progress.find(id);
    return it == store->progress.end() ? 0 : it->second;
  };
  // Supplies the page's first row: a toggle that always reads on and ignores changes.
  hooks.switch_row = [] {
    return MenuItem::make_toggle(
        "Achievements", [] { return true; }, [](bool) {});
  };
  return hooks;
}

TEST(AchievementsPage, ValueTexts) {
  struct Case {
    const char* what;
    AchievementListing listing;
    std::string date;
    int32_t progress;
    std::string expected;
  };
  // An unlock date overrides any count, and counts are clamped to the range 0 to goal. In bits
  // mode, 0x80000001 has bits 0 and 31 set; ignoring bit 31 leaves one bit, giving "1 / 2", while
  // 0x5 has two bits set.
  const std::vector<Case> cases = {
      {"unlocked shows the date", {"a", "", "", 5, 0}, "2024-05-01", 3, "✓  2024-05-01"},
      {"count", {"a", "", "", 30, 0}, "", 12, "12 / 30"},
      {"above the goal is held at it", {"a", "", "", 52, 0}, "", 60, "52 / 52"},
      {"negative counts as none", {"a", "", "", 5, 0}, "", -4, "0 / 5"},
      {"bits count set bits, bit 31 ignored", {"a", "", "", 2, 1}, "", int32_t(0x80000001u), "1 / 2"},
      {"two bits reach the goal", {"a", "", "", 2, 1}, "", 0x5, "2 / 2"},
      {"no goal, locked: nothing", {"a", "", "", 0, 0}, "", 7, ""},
      {"no goal, unlocked", {"a", "", "", 0, 0}, "2023-12-31", 0, "✓  2023-12-31"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(achievement_value_text(c.listing, c.date, c.progress), c.expected) << c.what;
  }
}

TEST(AchievementsPage, OneGameAndAllGamesListTheirRowsUnderHeaders) {
  struct Case {
    const char* what;
    std::vector<AchievementGroup> groups;
    int headers;
    int achievement_rows;
  };
  // Each group adds one header. The row counts are the group sizes added up: 18 + 2 = 20, and 17 +
  // 18 + 16 + 2 = 53.
  const std::vector<Case> cases = {
      {"pause menu, game B", {group("Plunderwing", "plw_", 18), group(kCollectionHeading, "all_", 2)}, 2, 20},
      {"launcher",
       {group("Gloamhold", "glh_", 17), group("Plunderwing", "plw_", 18), group("Starwick", "stk_", 16),
        group(kCollectionHeading, "all_", 2)},
       4,
       53},
  };
  for (const Case& c : cases) {
    auto store = std::make_shared<Store>();
    const MenuPage page = build_achievements_page(c.groups, hooks_for(store), nullptr);
    EXPECT_EQ(page.title, "Achievements");
    EXPECT_TRUE(page.wide);
    ASSERT_GE(page.items.size(), 2u);
    EXPECT_EQ(page.items[0].kind, MenuItem::Kind::Toggle) << c.what;
    EXPECT_EQ(page.items[1].label, "Export to CSV") << c.what;
    int headers = 0;
    int rows = 0;
    // Index 0 is the switch and index 1 the export row, so every later item is either a header or
    // a selectable achievement row.
    for (size_t i = 2; i < page.items.size(); ++i) {
      if (page.items[i].kind == MenuItem::Kind::Header) {
        ++headers;
      } else {
        EXPECT_EQ(page.items[i].kind, MenuItem::Kind::Action);
        EXPECT_TRUE(page.items[i].selectable()) << "the selection shows the description";
        ++rows;
      }
    }
    EXPECT_EQ(headers, c.headers) << c.what;
    EXPECT_EQ(rows, c.achievement_rows) << c.what;
    // The last item is the last achievement row, so nothing follows the list.
    EXPECT_EQ(page.items.back().label, "T");
    EXPECT_EQ(page.items[2].kind, MenuItem::Kind::Header);
    EXPECT_EQ(page.subtitle, "0 of " + std::to_string(c.achievement_rows) + " unlocked") << c.what;
  }
}

TEST(AchievementsPage, RowsAndSubtitleFollowTheStore) {
  auto store = std::make_shared<Store>();
  Menu menu;
  const std::vector<AchievementGroup> groups = {group("Plunderwing", "plw_", 3)};
  menu.open(build_achievements_page(groups, hooks_for(store), &menu));
  // Index 3 is the first achievement, after the switch, the export row and the group header.
  const MenuItem& first = menu.top()->items[3];
  EXPECT_EQ(first.value_string(), "");
  EXPECT_EQ(menu.top()->subtitle, "0 of 3 unlocked");
  // An id the page does not list counts for nothing.
  store->unlocked = {{"plw_0", "2024-01-02"}, {"glh_9", "2024-01-02"}};
  // A single update with no input is enough for the subtitle and the row value to pick up the
  // changed store.
  menu.update(UiInput{});
  EXPECT_EQ(menu.top()->subtitle, "1 of 3 unlocked");
  EXPECT_EQ(menu.top()->items[3].value_string(), "✓  2024-01-02");
  EXPECT_EQ(menu.top()->items[2].label, "Plunderwing");
}

TEST(AchievementsPage, ExportRowIsGreyedWithoutAnExport) {
  auto store = std::make_shared<Store>();
  AchievementPageHooks hooks = hooks_for(store);
  // hooks_for leaves export_csv unset, so the row is disabled; once the hook is set, the row's
  // action calls it exactly once.
  EXPECT_TRUE(build_achievements_page({}, hooks, nullptr).items[1].disabled());
  int runs = 0;
  hooks.export_csv = [&runs] { ++runs; };
  MenuPage page = build_achievements_page({}, hooks, nullptr);
  EXPECT_FALSE(page.items[1].disabled());
  page.items[1].action();
  EXPECT_EQ(runs, 1);
}

// set_enabled records each request, stores it as the setting and clears active, so tracking reads
// as inactive afterwards.
struct SwitchWorld {
  Menu menu;
  bool setting = false;
  bool running = false;
  bool active = false;
  std::vector<bool> calls;

  MenuItem row() {
    AchievementSwitchHooks hooks;
    hooks.menu = &menu;
    hooks.setting = [this] { return setting; };
    hooks.game_running = [this] { return running; };
    hooks.tracking_active = [this] { return active; };
    hooks.set_enabled = [this](bool on) {
      calls.push_back(on);
      setting = on;
      active = false;
    };
    return build_achievements_switch(hooks);
  }
};

TEST(AchievementsSwitch, AsksOnlyWhenACountedRunWouldEnd) {
  struct Case {
    const char* what;
    bool setting, running, active, to;
    bool asks;
  };
  // Only the first case asks for confirmation. Turning off with tracking inactive or on the
  // launcher, and turning on, apply at once.
  const std::vector<Case> cases = {
      {"off during a counted run", true, true, true, false, true},
      {"off with tracking inactive (just switched on)", true, true, false, false, false},
      {"off on the launcher", true, false, false, false, false},
      {"on during a game", false, true, false, true, false},
  };
  for (const Case& c : cases) {
    SwitchWorld w;
    w.setting = c.setting;
    w.running = c.running;
    w.active = c.active;
    MenuItem row = w.row();
    EXPECT_EQ(row.label, "Achievements");
    row.set_bool(c.to);
    // While the question is open, nothing has been applied yet. The page opens on No at index 1;
    // one step up reaches Yes, and confirming applies false and closes the menu.
    if (c.asks) {
      EXPECT_TRUE(w.calls.empty()) << c.what;
      ASSERT_TRUE(w.menu.is_open()) << c.what;
      EXPECT_EQ(w.menu.top()->title, kTurnOffQuestion);
      EXPECT_EQ(w.menu.top()->subtitle, kTurnOffMessage);
      EXPECT_EQ(w.menu.top()->selected, 1) << "opens on No";
      UiInput enter;
      enter.up = true;  // to "Yes"
      w.menu.update(enter);
      enter = UiInput{};
      enter.confirm = true;
      w.menu.update(enter);
      EXPECT_FALSE(w.menu.is_open());
      EXPECT_EQ(w.calls, std::vector<bool>{false}) << c.what;
    } else {
      EXPECT_FALSE(w.menu.is_open()) << c.what;
      EXPECT_EQ(w.calls, std::vector<bool>{c.to}) << c.what;
    }
  }
}

TEST(AchievementsSwitch, ValueTextSaysWhenCountingResumes) {
  struct Case {
    bool setting, running, active;
    std::string expected;
  };
  // Only the state with the setting on, a game running and tracking inactive shows
  // kCountFromResetValue.
  const std::vector<Case> cases = {
      {true, true, false, kCountFromResetValue},
      {true, true, true, ""},
      {true, false, false, ""},
      {false, true, false, ""},
  };
  for (const Case& c : cases) {
    SwitchWorld w;
    w.setting = c.setting;
    w.running = c.running;
    w.active = c.active;
    EXPECT_EQ(w.row().value_string(), c.expected) << c.setting << c.running << c.active;
  }
}

TEST(AchievementsWelcome, RowsAndBothWaysOut) {
  // Confirming the preselected row keeps achievements on without calling set_enabled. Moving down
  // one row first turns them off with a single set_enabled(false). Both ways close the menu.
  for (const bool turn_off : {false, true}) {
    Menu menu;
    bool setting = true;
    std::vector<bool> calls;
    AchievementWelcomeHooks hooks;
    hooks.menu = &menu;
    hooks.total = 53;
    hooks.setting = [&setting] { return setting; };
    hooks.set_enabled = [&](bool on) {
      calls.push_back(on);
      setting = on;
    };
    menu.push(build_achievements_welcome(hooks));
    const MenuPage& page = *menu.top();
    // Eight rows: the total line at 0, a header at 2, and the two choices at 6 and 7, with 6
    // preselected.
    ASSERT_EQ(page.items.size(), 8u);
    EXPECT_EQ(page.items[0].label, "53 to earn across Gloamhold, Plunderwing and Starwick");
    EXPECT_EQ(page.items[2].kind, MenuItem::Kind::Header);
    EXPECT_EQ(page.items[6].label, "Play with achievements");
    EXPECT_EQ(page.items[7].label, "Turn achievements off");
    EXPECT_EQ(page.selected, 6);
    UiInput input;
    if (turn_off) {
      input.down = true;
      menu.update(input);
      input = UiInput{};
    }
    input.confirm = true;
    menu.update(input);
    EXPECT_FALSE(menu.is_open());
    EXPECT_EQ(calls, turn_off ? std::vector<bool>{false} : std::vector<bool>{});
    EXPECT_EQ(setting, !turn_off);
  }
}

}  // namespace

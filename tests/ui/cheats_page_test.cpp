// The Cheats page: a switch per cheat reading and storing the settings'
// cheat map, conflicts switched off in the same step, "Disable All", and the
// settings file written when the page closes (never in autotest runs).

#include "ui/cheats_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "games/game_module.h"
#include "options_fixture.h"
#include "settings/settings_file.h"

namespace fs = std::filesystem;

namespace {

using Switches = std::map<std::string, bool>;

// Owns the settings and menu that a page works on, and counts calls to the two hooks. Every
// context it hands out points back at these members, so the probe must outlive any page built from
// one.
struct CheatsProbe {
  Settings settings;
  Menu menu;
  int applies = 0;
  int writes = 0;

  // Builds a fresh context over the probe's settings with three cheats. The fourth field lists the
  // ids switched off when that cheat goes on. "ghost" in midair_jump's list is not one of the
  // cheats, which lets the switch test show that an unknown id is still stored as off.
  std::shared_ptr<CheatsPageContext> context(const std::string& game_id = "glh", bool autotest = false) {
    auto c = std::make_shared<CheatsPageContext>();
    c->settings = &settings;
    c->game_id = game_id;
    c->game_title = "Gloamhold";
    c->cheats = {
        {"invincible", "Invincible", "Nothing hurts.", {}},
        {"moon_jump", "Moon Jump", "Rise while held.", {"midair_jump"}},
        {"midair_jump", "Mid-air Jump", "Jump again in the air.", {"moon_jump", "ghost"}},
    };
    c->autotest = autotest;
    // Both hooks capture this, so the probe must not be copied or moved while a page built from
    // this context is alive.
    c->apply_settings = [this] { ++applies; };
    c->write_settings = [this] { ++writes; };
    return c;
  }

  // Pushing onto the probe's own menu is what lets press_on and menu.top() reach this page; a page
  // only built, as in the first test, gets no input.
  void open(const CheatsPageRef& context) { menu.push(build_cheats_page(context)); }
};

// Expects one toggle per cheat in list order, then Disable All as an action with empty help, four
// rows in all.
TEST(CheatsPage, RowsFollowTheCheatListThenDisableAll) {
  CheatsProbe probe;
  const MenuPage page = build_cheats_page(probe.context());
  EXPECT_EQ(page.title, "Cheats");
  EXPECT_EQ(page.subtitle, "Gloamhold");
  ASSERT_EQ(page.items.size(), 4u);
  const char* labels[] = {"Invincible", "Moon Jump", "Mid-air Jump"};
  const char* helps[] = {"Nothing hurts.", "Rise while held.", "Jump again in the air."};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(page.items[i].kind, MenuItem::Kind::Toggle) << i;
    EXPECT_EQ(page.items[i].label, labels[i]);
    EXPECT_EQ(page.items[i].help, helps[i]);
    // With settings.cheats empty, every toggle's getter must read false.
    EXPECT_FALSE(page.items[i].get_bool()) << "nothing stored reads as off";
  }
  EXPECT_EQ(page.items[3].kind, MenuItem::Kind::Action);
  EXPECT_EQ(page.items[3].label, "Disable All");
  EXPECT_TRUE(page.items[3].help.empty());
}

// One press per case: the whole cheat map before, the label of the toggle pressed, and the whole
// map expected after, so a stray entry in any game fails the comparison.
struct SwitchCase {
  const char* name;
  std::map<std::string, Switches> before;
  const char* row;
  std::map<std::string, Switches> after;
};

TEST(CheatsPage, FlippingASwitchStoresItAndSwitchesConflictsOff) {
  const std::vector<SwitchCase> cases = {
      {"on from nothing", {}, "Invincible", {{"glh", {{"invincible", true}}}}},
      {"off keeps the entry",
       {{"glh", {{"invincible", true}}}},
       "Invincible",
       {{"glh", {{"invincible", false}}}}},
      {"moon over midair",
       {{"glh", {{"midair_jump", true}}}},
       "Moon Jump",
       {{"glh", {{"midair_jump", false}, {"moon_jump", true}}}}},
      {"midair over moon, unknown conflict stored off",
       {{"glh", {{"moon_jump", true}}}},
       "Mid-air Jump",
       {{"glh", {{"ghost", false}, {"midair_jump", true}, {"moon_jump", false}}}}},
      {"switching off leaves the other alone",
       {{"glh", {{"moon_jump", true}, {"midair_jump", true}}}},
       "Moon Jump",
       {{"glh", {{"midair_jump", true}, {"moon_jump", false}}}}},
      {"other games untouched",
       {{"stk", {{"moon_jump", true}}}},
       "Moon Jump",
       {{"glh", {{"midair_jump", false}, {"moon_jump", true}}}, {"stk", {{"moon_jump", true}}}}},
  };
  // Each case gets its own probe, so the counters start at zero and no map carries over from an
  // earlier case.
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    CheatsProbe probe;
    probe.settings.cheats = c.before;
    const auto context = probe.context();
    probe.open(context);
    // press_on finds the row by label and sends "C", the input that activates it.
    press_on(probe.menu, c.row, "C");
    EXPECT_EQ(probe.settings.cheats, c.after);
    // A press applies once even when it changes two entries, as in "moon over midair", where
    // midair_jump goes false and moon_jump goes true.
    EXPECT_EQ(probe.applies, 1);
    EXPECT_EQ(probe.writes, 0) << "the file waits for the page to close";
    // After the press, every toggle on the top page must agree with cheat_switch on the stored
    // map, so the rows show conflicts switched off in the same step.
    const MenuPage& page = *probe.menu.top();
    const std::string& game = "glh";
    for (const MenuItem& row : page.items) {
      if (row.kind != MenuItem::Kind::Toggle) continue;
      // Rows are matched to cheats by comparing the cheat's title with the row's label.
      for (const CheatDef& cheat : context->cheats) {
        if (cheat.title == row.label) {
          EXPECT_EQ(row.get_bool(), cheat_switch(probe.settings, game, cheat.id));
        }
      }
    }
  }
}

// Disable All must keep the "glh" key with an empty map, leave "plw" as it was, apply once, and
// leave the first toggle reading off.
TEST(CheatsPage, DisableAllEmptiesOnlyThisGameAndKeepsItsSection) {
  CheatsProbe probe;
  probe.settings.cheats = {{"glh", {{"invincible", true}, {"moon_jump", true}}},
                           {"plw", {{"inf_ammo", true}}}};
  probe.open(probe.context());
  press_on(probe.menu, "Disable All", "C");
  ASSERT_EQ(probe.settings.cheats.count("glh"), 1u);
  EXPECT_TRUE(probe.settings.cheats["glh"].empty());
  EXPECT_EQ(probe.settings.cheats["plw"], (Switches{{"inf_ammo", true}}));
  EXPECT_EQ(probe.applies, 1);
  EXPECT_FALSE(probe.menu.top()->items[0].get_bool());
}

// B closes the only page. The write hook then runs once, or zero times when autotest is set.
TEST(CheatsPage, ClosingWritesTheSettingsExceptInAutotestRuns) {
  for (const bool autotest : {false, true}) {
    CheatsProbe probe;
    probe.open(probe.context("glh", autotest));
    probe.menu.update(ui_input("B"));
    EXPECT_FALSE(probe.menu.is_open());
    EXPECT_EQ(probe.writes, autotest ? 0 : 1) << "autotest " << autotest;
  }
}

// mkdtemp fills in the XXXXXX of the pattern in place, which is why pattern is a mutable string
// passed through data(). The destructor removes the folder and everything in it.
struct TempFolder {
  fs::path path;
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "cheats_page_XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempFolder() { fs::remove_all(path); }
};

// Swaps the write hook for a real save, so the file is written once, at close, after Disable All
// has emptied "glh".
TEST(CheatsPage, DisableAllThenCloseWritesAnEmptySection) {
  TempFolder folder;
  const fs::path file = folder.path / "settings.ini";
  CheatsProbe probe;
  probe.settings.cheats = {{"glh", {{"invincible", true}}}};
  auto context = probe.context();
  // A fatal assertion inside the lambda returns only from the lambda. A failed save is still
  // recorded, and the test goes on to read the file.
  context->write_settings = [&] { ASSERT_TRUE(save_settings(probe.settings, file)); };
  probe.open(context);
  press_on(probe.menu, "Disable All", "C");
  probe.menu.update(ui_input("B"));

  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The emptied game is saved as a bare "[cheats.glh]" header, followed by a blank line and the
  // next section, here "[general]". The whole text is printed on failure.
  EXPECT_NE(text.find("\n[cheats.glh]\n\n[general]\n"), std::string::npos) << text;
  Settings reloaded;
  ASSERT_TRUE(load_settings(reloaded, file));
  EXPECT_TRUE(reloaded.cheats["glh"].empty());
}

// The real game modules' lists: every cheat gets a switch, and the two jump
// cheats of the first game shut each other off.
TEST(CheatsPage, RealModulesJumpCheatsExcludeEachOther) {
  // Every real module must give one toggle per cheat plus Disable All, with the module's title as
  // the subtitle.
  const auto modules = create_game_modules();
  for (const auto& module : modules) {
    SCOPED_TRACE(module->id());
    CheatsProbe probe;
    auto context = probe.context(module->id());
    context->game_title = module->title();
    context->cheats = module->cheats();
    const MenuPage page = build_cheats_page(context);
    ASSERT_EQ(page.items.size(), context->cheats.size() + 1);
    EXPECT_EQ(page.subtitle, module->title());
  }
  // The rest of the test uses glh's real list. Titles are looked up by id because press_on
  // addresses rows by label.
  GameModule* first = find_game_module(modules, "glh");
  ASSERT_NE(first, nullptr);
  CheatsProbe probe;
  auto context = probe.context("glh");
  context->cheats = first->cheats();
  probe.open(context);
  std::string moon, midair;
  for (const CheatDef& cheat : context->cheats) {
    if (cheat.id == "moon_jump") moon = cheat.title;
    if (cheat.id == "midair_jump") midair = cheat.title;
  }
  ASSERT_FALSE(moon.empty());
  ASSERT_FALSE(midair.empty());
  // Moon on, then mid-air on, turns moon off. Moon again turns mid-air off, so each of the two
  // cheats switches the other off.
  press_on(probe.menu, moon, "C");
  press_on(probe.menu, midair, "C");
  EXPECT_EQ(probe.settings.cheats["glh"], (Switches{{"midair_jump", true}, {"moon_jump", false}}));
  press_on(probe.menu, moon, "C");
  EXPECT_EQ(probe.settings.cheats["glh"], (Switches{{"midair_jump", false}, {"moon_jump", true}}));
}

}  // namespace

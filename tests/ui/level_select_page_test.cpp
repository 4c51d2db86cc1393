// The Level Select page: headers before each run of equal groups, the "Play
// As" route choice that greys stages in and out, the question before a
// start, and what a start does to the session and the menus when the game's
// script succeeds or fails.

#include "ui/level_select_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/game_module.h"
#include "options_fixture.h"
#include "session/session.h"

namespace {

using Kind = MenuItem::Kind;

// A game whose start script answers as the test says and records how it was
// called and what configuration was put into force around it.
class LevelScriptModule final : public GameModule {
 public:
  // Only the configuration and start hooks matter to these tests; every other override returns an
  // empty or fixed value.
  std::string id() const override { return "lvl"; }
  std::string title() const override { return "Level Game"; }
  std::string starring() const override { return ""; }
  std::string year() const override { return "1993"; }
  uint32_t rom_crc() const override { return 0; }
  std::string rom_label() const override { return "the level ROM"; }
  std::string header_names() const override { return "LEVELS"; }
  uint32_t accent_color() const override { return 0xFF112233; }
  // Logs each configuration put into force, so the test can see that apply comes after the start
  // script.
  void apply_config(MegaDrive&, const GameConfig& cfg) const override {
    log.push_back("apply " + std::to_string(cfg.wide));
  }
  bool can_apply_now(const MegaDrive&, const GameConfig&) const override { return true; }
  void before_frame(MegaDrive&, const GameConfig&) const override {}
  void after_frame(MegaDrive&, const GameConfig&, WideView&) const override {}
  std::vector<CheatDef> cheats() const override { return {}; }
  std::vector<LevelEntry> levels() const override { return {}; }
  // Records the index, route and the configuration the script ran under, then answers with
  // succeed; the machine is not touched.
  bool start_level(MegaDrive&, const GameConfig& cfg, int index, int route) const override {
    log.push_back("start " + std::to_string(index) + " route " + std::to_string(route) + " wide " +
                  std::to_string(cfg.wide) + (cfg.flag("invincible") ? " invincible" : ""));
    return succeed;
  }
  std::vector<JukeboxTrack> tracks() const override { return {}; }
  void jukebox_boot(MegaDrive&) const override {}
  void play_track(MegaDrive&, int) const override {}
  void stop_sound(MegaDrive&) const override {}
  std::vector<AchievementDef> achievements() const override { return {}; }
  void check_achievements(const MegaDrive&, AchievementTracker&) const override {}

  bool succeed = true;
  // mutable because every override that writes it is const.
  mutable std::vector<std::string> log;
};

// Owns what a LevelSelectContext points at, the menu and the remembered route, and logs each
// callback the page makes.
struct LevelProbe {
  Menu menu;
  int32_t level_route = 0;
  std::vector<std::string> log;

  // The context keeps raw pointers to menu and level_route and lambdas that capture this, so the
  // probe must outlive every page built from it; start_succeeds is read when a start runs, so it
  // may be set after building.
  std::shared_ptr<LevelSelectContext> context(std::vector<LevelEntry> levels,
                                              std::vector<std::string> routes = {}) {
    auto c = std::make_shared<LevelSelectContext>();
    c->menu = &menu;
    c->game_title = "Level Game";
    c->levels = std::move(levels);
    c->routes = std::move(routes);
    c->level_route = &level_route;
    c->start_level = [this](int index, int route) {
      log.push_back("start " + std::to_string(index) + " route " + std::to_string(route));
      return start_succeeds;
    };
    c->level_started = [this] { log.push_back("started"); };
    c->wait_for_release = [this] { log.push_back("wait for release"); };
    return c;
  }
  bool start_succeeds = true;
};

// "H:" marks a header, "-" a greyed stage.
std::vector<std::string> row_summary(const MenuPage& page) {
  // Enabled stages and the Play As row appear as their bare labels.
  std::vector<std::string> rows;
  for (const MenuItem& row : page.items) {
    if (row.kind == Kind::Header) {
      rows.push_back("H:" + row.label);
    } else {
      rows.push_back((row.disabled() ? "-" : "") + row.label);
    }
  }
  return rows;
}

struct GroupCase {
  const char* name;
  std::vector<LevelEntry> levels;
  std::vector<std::string> rows;
};

TEST(LevelSelectPage, HeadersStandBeforeEachRunOfEqualGroups) {
  // A header is added whenever a stage's group differs from the previous stage's, the group before
  // the first stage counting as empty; so a leading empty group gets none, while an empty group
  // after "A" gets a header labelled with the empty string.
  const std::vector<GroupCase> cases = {
      {"empty group first gets no header",
       {{"", "Intro", 0}, {"", "Prologue", 0}, {"Caves", "Cave 1", 0}},
       {"Intro", "Prologue", "H:Caves", "Cave 1"}},
      {"equal groups share one header",
       {{"A", "A1", 0}, {"A", "A2", 0}, {"B", "B1", 0}},
       {"H:A", "A1", "A2", "H:B", "B1"}},
      {"a group that comes back gets a header again",
       {{"A", "A1", 0}, {"B", "B1", 0}, {"A", "A2", 0}},
       {"H:A", "A1", "H:B", "B1", "H:A", "A2"}},
      {"an empty group after a named one is a header of its own",
       {{"A", "A1", 0}, {"", "Ending", 0}},
       {"H:A", "A1", "H:", "Ending"}},
      {"no stages", {}, {}},
  };
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.name);
    LevelProbe probe;
    const MenuPage page = build_level_select_page(probe.context(c.levels));
    EXPECT_EQ(page.title, "Level Select");
    EXPECT_EQ(page.subtitle, "Level Game");
    EXPECT_EQ(row_summary(page), c.rows);
    // Without routes there is no help text on any row.
    for (const MenuItem& row : page.items) EXPECT_TRUE(row.help.empty()) << row.label;
  }
}

TEST(LevelSelectPage, WithoutRoutesThereIsNoPlayAsAndNothingIsGreyed) {
  LevelProbe probe;
  probe.level_route = 2;  // left over from a game with routes
  const MenuPage page = build_level_select_page(probe.context({{"A", "A1", 0}, {"A", "A2", 0}}));
  EXPECT_EQ(row_summary(page), (std::vector<std::string>{"H:A", "A1", "A2"}));
  EXPECT_EQ(probe.level_route, 2) << "kept for the game it belongs to";
}

// The third field is the route mask: bit r set puts the stage on route r. With three routes, 7 is
// on all of them, 2 only on route 1, 3 on routes 0 and 1, and 4 only on route 2.
const std::vector<LevelEntry> kRouteStages = {{"Zone 1", "Everyone", 7},
                                              {"Zone 1", "Second only", 2},
                                              {"Zone 1", "First two", 3},
                                              {"Zone 1", "Pair", 4}};
const std::vector<std::string> kRoutes = {"Tobin", "Wendel", "2 Players"};

TEST(LevelSelectPage, PlayAsGreysStagesOffTheRouteAtOnce) {
  LevelProbe probe;
  probe.menu.push(build_level_select_page(probe.context(kRouteStages, kRoutes)));
  MenuPage& page = *probe.menu.top();
  ASSERT_EQ(page.items[0].kind, Kind::Choice);
  EXPECT_EQ(page.items[0].label, "Play As");
  EXPECT_EQ(page.items[0].choices, kRoutes);
  EXPECT_EQ(page.items[0].help, "Stages that aren't on this route are greyed out.");

  const std::vector<std::vector<std::string>> by_route = {
      {"Play As", "H:Zone 1", "Everyone", "-Second only", "First two", "-Pair"},
      {"Play As", "H:Zone 1", "Everyone", "Second only", "First two", "-Pair"},
      {"Play As", "H:Zone 1", "Everyone", "-Second only", "-First two", "Pair"},
  };
  // Each pass checks the rows, then presses right on the Play As row, which writes the next route
  // to level_route at once and re-greys the rows of the same page without rebuilding it.
  for (int32_t route = 0; route < 3; ++route) {
    SCOPED_TRACE(route);
    EXPECT_EQ(probe.level_route, route);
    EXPECT_EQ(row_summary(page), by_route[size_t(route)]);
    page.selected = 0;
    probe.menu.update(ui_input("R"));
  }
  EXPECT_EQ(probe.level_route, 0) << "wraps";
}

TEST(LevelSelectPage, RouteChoiceIsKeptAndRepairedWhenOpening) {
  struct Case {
    int32_t before;
    int32_t after;
  };
  // With three routes, values 0 to 2 are kept; 3, 40 and -1 are written back as 0, and the choice
  // row shows the repaired value.
  for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 0}, Case{40, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.before);
    LevelProbe probe;
    probe.level_route = c.before;
    const MenuPage page = build_level_select_page(probe.context(kRouteStages, kRoutes));
    EXPECT_EQ(probe.level_route, c.after);
    EXPECT_EQ(page.items[0].get_int(), c.after);
  }
}

TEST(LevelSelectPage, StageOnRouteReadsTheRouteBit) {
  struct Case {
    int32_t mask;
    int32_t route;
    bool on;
  };
  // Mask 0 is on every route; otherwise the route's bit is read after reducing the route to 0..31,
  // so 32 reads bit 0, 33 bit 1 and -1 bit 31, which is off in mask 4 and on in the top-bit mask.
  const Case cases[] = {{0, 0, true},
                        {0, 7, true},
                        {1, 0, true},
                        {1, 1, false},
                        {6, 1, true},
                        {6, 0, false},
                        {1, 32, true},
                        {2, 33, true},
                        {4, -1, false},
                        {int32_t(0x80000000), 31, true},
                        {int32_t(0x80000000), -1, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(stage_on_route(c.mask, c.route), c.on) << c.mask << " route " << c.route;
  }
}

TEST(LevelSelectPage, ChoosingAStageAsksFirstWithYesSelected) {
  LevelProbe probe;
  probe.menu.push(build_level_select_page(probe.context({{"Caves", "Cave 2", 0}})));
  // Confirming a stage pushes a question page instead of starting anything.
  press_on(probe.menu, "Cave 2", "C");
  ASSERT_EQ(probe.menu.pages.size(), 2u);
  const MenuPage& question = *probe.menu.top();
  EXPECT_EQ(question.title, "Start Cave 2?");
  EXPECT_EQ(question.subtitle, "Caves. Current progress will be lost.");
  EXPECT_EQ(question.selected, 0);
  EXPECT_TRUE(probe.log.empty()) << "nothing starts before the answer";

  // Down moves from Yes to No, and confirming No pops only the question.
  probe.menu.update(ui_input("D"));
  probe.menu.update(ui_input("C"));  // "No"
  EXPECT_EQ(probe.menu.pages.size(), 1u);
  EXPECT_TRUE(probe.log.empty());
}

TEST(LevelSelectPage, AnsweredStartClosesTheMenusOrKeepsThePageWithANotice) {
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds);
    LevelProbe probe;
    probe.start_succeeds = succeeds;
    probe.level_route = 2;
    MenuPage paused;
    paused.title = "Paused";
    probe.menu.open(paused);
    probe.menu.push(build_level_select_page(probe.context(kRouteStages, kRoutes)));
    // Pair is index 3 in kRouteStages and, with mask 4, on route 2, so it is enabled and can be
    // chosen.
    press_on(probe.menu, "Pair", "C");
    probe.menu.update(ui_input("C"));  // "Yes"
    // On success start runs, then level_started, then wait_for_release, and every page, Paused
    // included, closes. On failure level_started is skipped but release is still awaited, only the
    // question is popped and a notice is shown.
    if (succeeds) {
      EXPECT_EQ(probe.log, (std::vector<std::string>{"start 3 route 2", "started", "wait for release"}));
      EXPECT_FALSE(probe.menu.is_open());
      EXPECT_TRUE(probe.menu.notices.empty());
    } else {
      EXPECT_EQ(probe.log, (std::vector<std::string>{"start 3 route 2", "wait for release"}));
      ASSERT_EQ(probe.menu.pages.size(), 2u) << "the game stays paused under the page";
      EXPECT_EQ(probe.menu.top()->title, "Level Select");
      ASSERT_EQ(probe.menu.notices.size(), 1u);
      EXPECT_EQ(probe.menu.notices[0].text, "Could not start that level");
      EXPECT_FLOAT_EQ(probe.menu.notices[0].duration, 2.2f);
    }
  }
}

TEST(LevelStartInSession, ScriptRunsWithTheWantedConfigurationWhichIsThenInForce) {
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds);
    LevelScriptModule module;
    module.succeed = succeeds;
    Session session;
    session.module = &module;
    // applied and config differ here, so the log shows which one the start script saw.
    session.applied.wide = 20;
    session.config.wide = 64;
    session.config.flags["invincible"] = true;
    session.reconfigure_pending = true;  // the live change was refused before the start
    session.resampler.position = 0.5;
    session.resampler.history[1][0] = 123.0f;

    // Both answers leave config in force: the script runs with wide 64 and the invincible flag,
    // apply_config follows with the same config, pending reconfiguration is cleared and the
    // resampler's position and history are zeroed.
    EXPECT_EQ(start_level_in_session(session, 5, 1), succeeds);
    EXPECT_EQ(module.log, (std::vector<std::string>{"start 5 route 1 wide 64 invincible", "apply 64"}));
    EXPECT_EQ(session.applied, session.config);
    EXPECT_FALSE(session.reconfigure_pending);
    EXPECT_EQ(session.machine->vdp.wide, 64);
    EXPECT_EQ(session.resampler.position, 0.0);
    EXPECT_EQ(session.resampler.history[1][0], 0.0f);
  }
}

TEST(LevelStartInSession, NoModuleFails) {
  Session session;
  // With no module there is no script to run, so the start fails.
  EXPECT_FALSE(start_level_in_session(session, 0, 0));
}

// The real games' lists as the page shows them: only the third game has
// routes, and each game's groups give one header per run.
TEST(LevelSelectPage, RealModulesPages) {
  // Every level becomes one Action row and a Choice row leads only when the module has routes;
  // header counts are fixed per game: 6 for glh, 10 for plw and 5 for any other.
  const auto modules = create_game_modules();
  for (const auto& module : modules) {
    SCOPED_TRACE(module->id());
    LevelProbe probe;
    const std::vector<LevelEntry> levels = module->levels();
    const MenuPage page = build_level_select_page(probe.context(levels, module->routes()));
    size_t headers = 0;
    size_t stages = 0;
    for (const MenuItem& row : page.items) {
      headers += row.kind == Kind::Header ? 1 : 0;
      stages += row.kind == Kind::Action ? 1 : 0;
    }
    EXPECT_EQ(stages, levels.size());
    EXPECT_EQ(page.items.front().kind == Kind::Choice, !module->routes().empty());
    const size_t expected_headers = module->id() == "glh" ? 6 : module->id() == "plw" ? 10 : 5;
    EXPECT_EQ(headers, expected_headers);
  }
}

}  // namespace

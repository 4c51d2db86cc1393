#pragma once
// The Level Select page: the running game's stages grouped by area, each of
// which restarts the game at that stage after a question that opens on
// "Yes". Games with several routes get a "Play As" choice first, and stages
// off the chosen route are greyed out.
//
// The page knows nothing of sessions or achievements: what a start does to
// the machine, the rewind history and the run being counted goes through the
// context's hooks, which the App fills.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "games/game_records.h"
#include "ui/menu.h"

class Session;

struct LevelSelectContext {
  Menu* menu = nullptr;
  std::string game_title;
  std::vector<LevelEntry> levels;
  std::vector<std::string> routes;
  // The App's "Play As" choice; it outlives the page and is kept across games.
  int32_t* level_route = nullptr;
  // Runs the game's start script for (stage index, route) and puts the wanted
  // configuration back into force whatever happens; false when it failed.
  std::function<bool(int, int)> start_level;
  // After a successful start: the rewind history and the achievement run.
  std::function<void()> level_started;
  // Held buttons must be let go before the game sees them again.
  std::function<void()> wait_for_release;
};

using LevelSelectRef = std::shared_ptr<const LevelSelectContext>;

inline constexpr const char* kLevelSelectTitle = "Level Select";
inline constexpr const char* kPlayAsLabel = "Play As";
inline constexpr const char* kPlayAsHelp = "Stages that aren't on this route are greyed out.";
inline constexpr const char* kProgressLostSuffix = ". Current progress will be lost.";
inline constexpr const char* kLevelStartFailed = "Could not start that level";
constexpr float kLevelStartFailedSeconds = 2.2f;

// Whether a stage lies on `route`; stages without a route mask lie on every route.
bool stage_on_route(int32_t routes_mask, int32_t route);

// Brings the route choice back into range for a game with `route_count`
// routes: the first route when it is not one of them.
void clamp_level_route(int32_t& level_route, size_t route_count);

MenuPage build_level_select_page(const LevelSelectRef& context);

// What the page's question runs on "Yes": the start, and then either the
// menus closed over the fresh stage or the failure notice with the page left open.
void confirm_level_start(const LevelSelectContext& context, int index);

// The session's side of a start: the game's script on the machine with the
// wanted configuration, then that configuration applied again and the
// resampler silenced. False without a module or when the script failed.
bool start_level_in_session(Session& session, int index, int route);

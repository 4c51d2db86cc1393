/*
 * Builds the Level Select page from a shared context. Each row's callbacks capture the shared_ptr,
 * so the context lives as long as the menu keeps them; the route pointer is captured raw and read
 * at each call. Choosing a stage opens a confirm dialog whose "Yes" runs confirm_level_start,
 * which calls the context's hooks in order.
 */
#include "ui/level_select_page.h"

#include <cstdint>
#include <utility>

namespace {

constexpr int32_t kRouteBits = 32;

// The choice reads and writes the App's route through the pointer; with no pointer it reads 0 and
// ignores writes.
MenuItem play_as_row(const LevelSelectRef& context) {
  int32_t* route = context->level_route;
  return MenuItem::make_choice(
      kPlayAsLabel, context->routes, [route] { return route ? *route : 0; },
      [route](int32_t value) {
        if (route) *route = value;
      },
      kPlayAsHelp);
}

MenuItem stage_row(const LevelSelectRef& context, int index, const LevelEntry& entry) {
  Menu* menu = context->menu;
  MenuItem row =
      MenuItem::make_action(entry.name, [context, menu, index, name = entry.name, group = entry.group] {
        // Without a menu the row does nothing.
        if (!menu) return;
        menu->confirm(
            "Start " + name + "?", [context, index] { confirm_level_start(*context, index); },
            group + kProgressLostSuffix, /*default_yes=*/true);
      });
  // Rows without a route mask keep their default enabled state.
  if (entry.routes != 0) {
    // Asked each time the page is drawn or navigated, so "Play As" greys rows in and out at once.
    row.enabled = [route = context->level_route, mask = entry.routes] {
      return stage_on_route(mask, route ? *route : 0);
    };
  }
  return row;
}

}  // namespace

bool stage_on_route(int32_t routes_mask, int32_t route) {
  // A mask of 0 means the stage lies on every route.
  if (routes_mask == 0) return true;
  // The route is an index kept in range by the page; a negative one must not
  // become a negative shift.
  const uint32_t bit = uint32_t(route) % uint32_t(kRouteBits);
  // Mask 0b101 with route 2 tests bit 2, which is set, so true; route 1 gives false.
  return ((uint32_t(routes_mask) >> bit) & 1u) != 0;
}

void clamp_level_route(int32_t& level_route, size_t route_count) {
  // A negative or too-large route becomes 0.
  if (level_route < 0 || size_t(level_route) >= route_count) level_route = 0;
}

MenuPage build_level_select_page(const LevelSelectRef& context) {
  MenuPage page;
  page.title = kLevelSelectTitle;
  page.subtitle = context->game_title;
  if (!context->routes.empty()) {
    // Clamped before play_as_row reads it, so the choice shows a valid index.
    if (context->level_route) clamp_level_route(*context->level_route, context->routes.size());
    page.items.push_back(play_as_row(context));
  }
  std::string group;
  for (size_t i = 0; i < context->levels.size(); ++i) {
    const LevelEntry& entry = context->levels[i];
    // A header is added whenever the group changes, so the same group appearing twice apart gets
    // two headers; leading stages with an empty group get none.
    if (entry.group != group) {
      group = entry.group;
      page.items.push_back(MenuItem::make_header(group));
    }
    page.items.push_back(stage_row(context, int(i), entry));
  }
  return page;
}

void confirm_level_start(const LevelSelectContext& context, int index) {
  const int route = context.level_route ? *context.level_route : 0;
  // A missing start_level hook counts as a failure.
  const bool ok = context.start_level && context.start_level(index, route);
  if (ok) {
    if (context.level_started) context.level_started();
    if (context.menu) context.menu->close();
  } else if (context.menu) {
    context.menu->notify(kLevelStartFailed, kLevelStartFailedSeconds);
  }
  // Runs after both success and failure.
  if (context.wait_for_release) context.wait_for_release();
}

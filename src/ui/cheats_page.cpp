/*
 * Reads and writes the per-game cheat switches kept in Settings::cheats (game id to cheat id to
 * on/off) and builds the Cheats menu page on top of them. Each toggle row captures the shared
 * const context plus its own game and cheat ids. It reads its state through cheat_switch every
 * time it is asked. On a change it stores through store_cheat_switch and then calls the apply
 * hook. The settings file is written only when the page closes, and never during an autotest run.
 */
#include "ui/cheats_page.h"

#include <utility>

namespace {

// Calls the App's apply hook only when one was given; without it a change only alters the stored
// map.
void apply(const CheatsPageContext& context) {
  if (context.apply_settings) context.apply_settings();
}

}  // namespace

bool cheat_switch(const Settings& settings, const std::string& game_id, const std::string& cheat_id) {
  // Uses find rather than operator[], so reading a switch never inserts a game entry into the
  // settings.
  const auto game = settings.cheats.find(game_id);
  if (game == settings.cheats.end()) return false;
  const auto cheat = game->second.find(cheat_id);
  return cheat != game->second.end() && cheat->second;
}

void store_cheat_switch(Settings& settings, const std::string& game_id, const CheatDef& cheat, bool on) {
  // operator[] creates the game's map on the first store for that game.
  std::map<std::string, bool>& switches = settings.cheats[game_id];
  switches[cheat.id] = on;
  // Switching off touches nothing else, so cheats turned off earlier by a conflict stay off.
  if (!on) return;
  // Two cheats that patch the same code cannot both be in force; the one
  // just chosen wins. A conflict naming no cheat of the game is stored all the same.
  for (const std::string& other : cheat.conflicts) {
    // Skipping the cheat's own id keeps a self-listed conflict from undoing the switch just
    // stored.
    if (other != cheat.id) switches[other] = false;
  }
}

void disable_all_cheats(Settings& settings, const std::string& game_id) { settings.cheats[game_id].clear(); }

MenuPage build_cheats_page(const CheatsPageRef& context) {
  MenuPage page;
  page.title = kCheatsTitle;
  page.subtitle = context->game_title;
  for (const CheatDef& cheat : context->cheats) {
    page.items.push_back(MenuItem::make_toggle(
        cheat.title,
        [context, game_id = context->game_id, cheat_id = cheat.id] {
          // A null settings pointer reads as off for every row, and the setter below then does
          // nothing.
          return context->settings && cheat_switch(*context->settings, game_id, cheat_id);
        },
        [context, game_id = context->game_id, cheat](bool on) {
          if (!context->settings) return;
          store_cheat_switch(*context->settings, game_id, cheat, on);
          apply(*context);
        },
        cheat.description));
  }
  // Disable All empties the game's map and applies once, rather than once per cheat.
  page.items.push_back(MenuItem::make_action(kDisableAllCheats, [context] {
    if (!context->settings) return;
    disable_all_cheats(*context->settings, context->game_id);
    apply(*context);
  }));
  page.on_close = [context] {
    // Writing only on close means toggling several cheats costs a single file write.
    if (!context->autotest && context->write_settings) context->write_settings();
  };
  return page;
}

#pragma once
// The Cheats page: one switch per cheat of the running game. The switches
// live in the settings record's cheat map, so the page only stores them and
// asks the App to apply the settings; the session decides when a change can
// be put into force without pulling code out from under the game.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "games/game_records.h"
#include "settings/settings.h"
#include "ui/menu.h"

struct CheatsPageContext {
  Settings* settings = nullptr;
  std::string game_id;
  std::string game_title;
  std::vector<CheatDef> cheats;
  // While an autotest run is active the settings file is never written.
  bool autotest = false;
  std::function<void()> apply_settings;
  std::function<void()> write_settings;
};

using CheatsPageRef = std::shared_ptr<const CheatsPageContext>;

inline constexpr const char* kCheatsTitle = "Cheats";
inline constexpr const char* kDisableAllCheats = "Disable All";

// The stored switch; an absent game or cheat counts as off.
bool cheat_switch(const Settings& settings, const std::string& game_id, const std::string& cheat_id);
// Stores `on` for `cheat`; switching it on stores every cheat it conflicts
// with as off, creating entries as needed.
void store_cheat_switch(Settings& settings, const std::string& game_id, const CheatDef& cheat, bool on);
// Empties the game's map but keeps it, so the settings file still names the game.
void disable_all_cheats(Settings& settings, const std::string& game_id);

MenuPage build_cheats_page(const CheatsPageRef& context);

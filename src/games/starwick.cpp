/*
 * Implements the Starwick module by passing each hook to the starwick_* helpers for widescreen,
 * cheats, levels, jukebox and achievements. Configuration is a single patch list from
 * starwick_wide: apply_config applies it and then calls install, and can_apply_now checks that
 * same list.
 */
#include "games/starwick.h"

#include "console/megadrive.h"
#include "games/starwick_achievements.h"
#include "games/starwick_cheats.h"
#include "games/starwick_jukebox.h"
#include "games/starwick_wide.h"
#include "games/unpatched_game.h"

std::string Starwick::starring() const { return "Starring Tobin and Wendel"; }
std::string Starwick::year() const { return "1994"; }

void Starwick::apply_config(MegaDrive& md, const GameConfig& cfg) const {
  apply_module_patches(md, starwick_wide::patch_list(md, cfg));
  starwick_wide::install(md, cfg);
}
bool Starwick::can_apply_now(const MegaDrive& md, const GameConfig& cfg) const {
  return module_patches_safe(md, starwick_wide::patch_list(md, cfg));
}
void Starwick::before_frame(MegaDrive& md, const GameConfig& cfg) const { starwick_ram_cheats(md, cfg); }
void Starwick::after_frame(MegaDrive& md, const GameConfig&, WideView& view) const {
  starwick_wide::after_frame(md, view);
}

std::vector<CheatDef> Starwick::cheats() const { return starwick_cheat_defs(); }
std::vector<LevelEntry> Starwick::levels() const { return starwick_level_entries(); }
std::vector<std::string> Starwick::routes() const { return {"Tobin", "Wendel", "2 Players"}; }

// The index is checked against starwick_level_count before the reset, so an out-of-range index
// leaves the running machine as it was. After the reset, the configuration is applied again before
// the level starts on the chosen route.
bool Starwick::start_level(MegaDrive& md, const GameConfig& cfg, int index, int route) const {
  if (index < 0 || size_t(index) >= starwick_level_count()) return false;
  md.reset();
  apply_config(md, cfg);
  return starwick_start_level(md, index, route);
}

std::vector<JukeboxTrack> Starwick::tracks() const { return starwick_jukebox_tracks(); }
void Starwick::jukebox_boot(MegaDrive& md) const { starwick_jukebox_boot(md); }
void Starwick::play_track(MegaDrive& md, int id) const { starwick_play_track(md, id); }
void Starwick::stop_sound(MegaDrive& md) const { starwick_stop_sound(md); }

std::vector<AchievementDef> Starwick::achievements() const { return starwick_achievement_defs(); }
void Starwick::check_achievements(const MegaDrive& md, AchievementTracker& tracker) const {
  starwick_check_achievements(md, tracker);
}

/*
 * Binds the Gloamhold module's virtual calls to the game's helper units: widescreen patching and
 * per-frame reporting, RAM cheats, level start, jukebox and achievement checks. apply_config and
 * can_apply_now both ask gloamhold_wide for the patch list of the same machine and configuration,
 * so the safety check judges exactly the patches that would go in.
 */
#include "games/gloamhold.h"

#include "console/megadrive.h"
#include "games/gloamhold_achievements.h"
#include "games/gloamhold_cheats.h"
#include "games/gloamhold_jukebox.h"
#include "games/gloamhold_wide.h"
#include "games/unpatched_game.h"

std::string Gloamhold::starring() const { return "Starring Tobin Quill"; }
std::string Gloamhold::year() const { return "1991"; }

void Gloamhold::apply_config(MegaDrive& md, const GameConfig& cfg) const {
  apply_module_patches(md, gloamhold_wide::patch_list(md, cfg));
  gloamhold_wide::install(md, cfg);
}
bool Gloamhold::can_apply_now(const MegaDrive& md, const GameConfig& cfg) const {
  return module_patches_safe(md, gloamhold_wide::patch_list(md, cfg));
}
void Gloamhold::before_frame(MegaDrive& md, const GameConfig& cfg) const { gloamhold_ram_cheats(md, cfg); }
void Gloamhold::after_frame(MegaDrive& md, const GameConfig& cfg, WideView& view) const {
  gloamhold_wide::after_frame(md, cfg, view);
}

std::vector<CheatDef> Gloamhold::cheats() const { return gloamhold_cheat_defs(); }
std::vector<LevelEntry> Gloamhold::levels() const { return gloamhold_level_entries(); }

// The route argument is ignored. The index is checked before the reset, so an out-of-range index
// returns false and leaves md untouched. Otherwise the configuration goes in before
// gloamhold_start_level runs, so the level starts with the session's patches already applied.
bool Gloamhold::start_level(MegaDrive& md, const GameConfig& cfg, int index, int) const {
  if (index < 0 || size_t(index) >= gloamhold_level_count()) return false;
  md.reset();
  apply_config(md, cfg);
  return gloamhold_start_level(md, index);
}

std::vector<JukeboxTrack> Gloamhold::tracks() const { return gloamhold_jukebox_tracks(); }
void Gloamhold::jukebox_boot(MegaDrive& md) const { gloamhold_jukebox_boot(md); }
void Gloamhold::play_track(MegaDrive& md, int id) const { gloamhold_play_track(md, id); }
void Gloamhold::stop_sound(MegaDrive& md) const { gloamhold_stop_sound(md); }
bool Gloamhold::request_music(MegaDrive& md, int id) const { return gloamhold_request_music(md, id); }

std::vector<AchievementDef> Gloamhold::achievements() const { return gloamhold_achievement_defs(); }
void Gloamhold::check_achievements(const MegaDrive& md, AchievementTracker& tracker) const {
  gloamhold_check_achievements(md, tracker);
}

#include "games/starwick.h"

#include "console/megadrive.h"
#include "games/unpatched_game.h"

std::string Starwick::starring() const { return "Starring Tobin and Wendel"; }
std::string Starwick::year() const { return "1994"; }

// With no cheats, fixes or widescreen patches to put in, configuring the game
// means running the ROM as supplied.
void Starwick::apply_config(MegaDrive& md, const GameConfig&) const { apply_unpatched_config(md); }
bool Starwick::can_apply_now(const MegaDrive& md, const GameConfig&) const {
  return unpatched_config_safe(md);
}
void Starwick::before_frame(MegaDrive&, const GameConfig&) const {}
void Starwick::after_frame(MegaDrive&, const GameConfig&, WideView&) const {}

std::vector<CheatDef> Starwick::cheats() const { return {}; }
std::vector<LevelEntry> Starwick::levels() const { return {}; }
std::vector<std::string> Starwick::routes() const { return {"Tobin", "Wendel", "2 Players"}; }
bool Starwick::start_level(MegaDrive&, const GameConfig&, int, int) const { return false; }

std::vector<JukeboxTrack> Starwick::tracks() const { return {}; }
void Starwick::jukebox_boot(MegaDrive& md) const { md.reset(); }
void Starwick::play_track(MegaDrive&, int) const {}
void Starwick::stop_sound(MegaDrive&) const {}

std::vector<AchievementDef> Starwick::achievements() const { return {}; }
void Starwick::check_achievements(const MegaDrive&, AchievementTracker&) const {}

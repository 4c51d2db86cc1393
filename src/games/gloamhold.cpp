#include "games/gloamhold.h"

#include "console/megadrive.h"
#include "games/unpatched_game.h"

std::string Gloamhold::starring() const { return "Starring Tobin Quill"; }
std::string Gloamhold::year() const { return "1991"; }

// With no cheats, fixes or widescreen patches to put in, configuring the game
// means running the ROM as supplied.
void Gloamhold::apply_config(MegaDrive& md, const GameConfig&) const { apply_unpatched_config(md); }
bool Gloamhold::can_apply_now(const MegaDrive& md, const GameConfig&) const {
  return unpatched_config_safe(md);
}
void Gloamhold::before_frame(MegaDrive&, const GameConfig&) const {}
void Gloamhold::after_frame(MegaDrive&, const GameConfig&, WideView&) const {}

std::vector<CheatDef> Gloamhold::cheats() const { return {}; }
std::vector<LevelEntry> Gloamhold::levels() const { return {}; }
bool Gloamhold::start_level(MegaDrive&, const GameConfig&, int, int) const { return false; }

std::vector<JukeboxTrack> Gloamhold::tracks() const { return {}; }
void Gloamhold::jukebox_boot(MegaDrive& md) const { md.reset(); }
void Gloamhold::play_track(MegaDrive&, int) const {}
void Gloamhold::stop_sound(MegaDrive&) const {}

std::vector<AchievementDef> Gloamhold::achievements() const { return {}; }
void Gloamhold::check_achievements(const MegaDrive&, AchievementTracker&) const {}

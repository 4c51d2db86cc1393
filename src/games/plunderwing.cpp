#include "games/plunderwing.h"

#include "console/megadrive.h"
#include "games/plunderwing_revision.h"
#include "games/unpatched_game.h"

std::string Plunderwing::starring() const { return "Starring Wendel Brisk"; }
std::string Plunderwing::year() const { return "1993"; }

std::vector<RomVariant> Plunderwing::rom_variants() const {
  return {RomVariant{0x2F9B6D14, 0x80000, "REV 00", "the Plunderwing (World REV 00) ROM"},
          RomVariant{0x0E6D3F95, 0x140000, "REV 01", "the Plunderwing (World REV 01) ROM"}};
}

bool Plunderwing::can_port_patch(int from, int to) const { return from == 0 && to == 1; }

std::string Plunderwing::save_key(const MegaDrive& md) const {
  return plunderwing_is_rev01(md.rom) ? "plw_r01" : "plw";
}

// With no cheats, fixes or widescreen patches to put in, configuring the game
// means running the ROM as supplied.
void Plunderwing::apply_config(MegaDrive& md, const GameConfig&) const { apply_unpatched_config(md); }
bool Plunderwing::can_apply_now(const MegaDrive& md, const GameConfig&) const {
  return unpatched_config_safe(md);
}
void Plunderwing::before_frame(MegaDrive&, const GameConfig&) const {}
void Plunderwing::after_frame(MegaDrive&, const GameConfig&, WideView&) const {}

std::vector<CheatDef> Plunderwing::cheats() const { return {}; }
std::vector<LevelEntry> Plunderwing::levels() const { return {}; }
bool Plunderwing::start_level(MegaDrive&, const GameConfig&, int, int) const { return false; }

std::vector<JukeboxTrack> Plunderwing::tracks() const { return {}; }
void Plunderwing::jukebox_boot(MegaDrive& md) const { md.reset(); }
void Plunderwing::play_track(MegaDrive&, int) const {}
void Plunderwing::stop_sound(MegaDrive&) const {}

std::vector<AchievementDef> Plunderwing::achievements() const { return {}; }
void Plunderwing::check_achievements(const MegaDrive&, AchievementTracker&) const {}

/*
 * Plunderwing's module methods, each handing its work to the per-topic code: the wide patches, RAM
 * cheats, level list, jukebox and achievements. Each frame, before_frame runs the RAM cheats first
 * and then the wide code. start_level resets the machine and applies the config again before the
 * level script runs, so a level always starts on a freshly patched machine.
 */
#include "games/plunderwing.h"

#include "console/megadrive.h"
#include "games/plunderwing_achievements.h"
#include "games/plunderwing_cheats.h"
#include "games/plunderwing_jukebox.h"
#include "games/plunderwing_revision.h"
#include "games/plunderwing_wide.h"
#include "games/unpatched_game.h"

std::string Plunderwing::starring() const { return "Starring Wendel Brisk"; }
std::string Plunderwing::year() const { return "1993"; }

std::vector<RomVariant> Plunderwing::rom_variants() const {
  return {RomVariant{0x2F9B6D14, 0x80000, "REV 00", "the Plunderwing (World REV 00) ROM"},
          RomVariant{0x0E6D3F95, 0x140000, "REV 01", "the Plunderwing (World REV 01) ROM"}};
}

// Porting is allowed only from variant 0 to variant 1, the order of rom_variants, so only from REV
// 00 to REV 01.
bool Plunderwing::can_port_patch(int from, int to) const { return from == 0 && to == 1; }

// REV 01 saves under its own key, which keeps its data apart from REV 00's.
std::string Plunderwing::save_key(const MegaDrive& md) const {
  return plunderwing_is_rev01(md.rom) ? "plw_r01" : "plw";
}

void Plunderwing::apply_config(MegaDrive& md, const GameConfig& cfg) const {
  plunderwing_wide::apply(md, cfg);
}
// The config may go in now only if module_patches_safe accepts the wide patch list built for this
// machine and cfg.
bool Plunderwing::can_apply_now(const MegaDrive& md, const GameConfig& cfg) const {
  return module_patches_safe(md, plunderwing_wide::patch_list(md, cfg));
}
void Plunderwing::before_frame(MegaDrive& md, const GameConfig& cfg) const {
  plunderwing_ram_cheats(md, cfg);
  plunderwing_wide::before_frame(md, cfg);
}
void Plunderwing::after_frame(MegaDrive& md, const GameConfig& cfg, WideView& view) const {
  plunderwing_wide::after_frame(md, cfg, view);
}

std::vector<CheatDef> Plunderwing::cheats() const { return plunderwing_cheat_defs(); }
std::vector<LevelEntry> Plunderwing::levels() const { return plunderwing_level_entries(); }

// An index outside the level list is refused before the machine is touched. The route argument is
// not used.
bool Plunderwing::start_level(MegaDrive& md, const GameConfig& cfg, int index, int) const {
  if (index < 0 || size_t(index) >= plunderwing_level_count()) return false;
  md.reset();
  apply_config(md, cfg);
  return plunderwing_start_level(md, index);
}

std::vector<JukeboxTrack> Plunderwing::tracks() const { return plunderwing_jukebox_tracks(); }
void Plunderwing::jukebox_boot(MegaDrive& md) const { plunderwing_jukebox_boot(md); }
void Plunderwing::play_track(MegaDrive& md, int id) const { plunderwing_play_track(md, id); }
void Plunderwing::stop_sound(MegaDrive& md) const { plunderwing_stop_sound(md); }
bool Plunderwing::request_music(MegaDrive& md, int id) const { return plunderwing_request_music(md, id); }

std::vector<AchievementDef> Plunderwing::achievements() const { return plunderwing_achievement_defs(); }
void Plunderwing::check_achievements(const MegaDrive& md, AchievementTracker& tracker) const {
  plunderwing_check_achievements(md, tracker);
}

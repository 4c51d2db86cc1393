#pragma once
// Plunderwing's cheats, its always-on fixes and its level table, kept apart
// from the module class. ROM addresses are written for REV 00 and
// translated for the loaded revision.

#include <cstddef>
#include <vector>

#include "console/rom_patch.h"
#include "games/game_records.h"

class MegaDrive;

std::vector<CheatDef> plunderwing_cheat_defs();
// The switched-on cheats' patches and then the three fixes every
// configuration carries, at the addresses of the given revision. A patch
// whose address has no counterpart in that revision is left out.
std::vector<RomPatch> plunderwing_cheat_patches(const GameConfig& cfg, bool rev01);
// Cheats that work on RAM, once before every frame; they keep their
// bookkeeping in module_vars[6] and [7].
void plunderwing_ram_cheats(MegaDrive& md, const GameConfig& cfg);

// The display word of each weapon level (0-2).
uint16_t plunderwing_weapon_display(int level);

std::vector<LevelEntry> plunderwing_level_entries();
size_t plunderwing_level_count();
// Drives a freshly reset, configured machine to the start of level `index`
// (below plunderwing_level_count()).
bool plunderwing_start_level(MegaDrive& md, int index);

#pragma once
// Starwick's cheats and level table, kept apart from the module class.

#include <cstddef>
#include <vector>

#include "console/rom_patch.h"
#include "games/game_records.h"

class MegaDrive;

std::vector<CheatDef> starwick_cheat_defs();
// The ROM patches of the cheats that `cfg` switches on, in the order they go in.
std::vector<RomPatch> starwick_cheat_patches(const GameConfig& cfg);
// Cheats that work on RAM, once before every frame.
void starwick_ram_cheats(MegaDrive& md, const GameConfig& cfg);

std::vector<LevelEntry> starwick_level_entries();
size_t starwick_level_count();
// Drives a freshly reset, configured machine to the start of level `index`
// (below starwick_level_count()) for `route` (0-2; anything else plays as 0).
bool starwick_start_level(MegaDrive& md, int index, int route);

#pragma once
// Gloamhold's cheats and level table, kept apart from the module class so
// each can be read and tested on its own.

#include <cstddef>
#include <vector>

#include "console/rom_patch.h"
#include "games/game_records.h"

class MegaDrive;

std::vector<CheatDef> gloamhold_cheat_defs();
// The ROM patches of the cheats that `cfg` switches on, in the order they go in.
std::vector<RomPatch> gloamhold_cheat_patches(const GameConfig& cfg);
// Cheats that work on RAM, once before every frame.
void gloamhold_ram_cheats(MegaDrive& md, const GameConfig& cfg);

std::vector<LevelEntry> gloamhold_level_entries();
size_t gloamhold_level_count();
// Drives a freshly reset, configured machine to the start of level `index`
// (below gloamhold_level_count()).
bool gloamhold_start_level(MegaDrive& md, int index);

#pragma once
// Putting a module's ROM patches into force, and the neutral case of a game
// that puts nothing into the machine: no ROM patches, no execution hooks, no
// renderer hooks.

#include <vector>

#include "console/rom_patch.h"

class MegaDrive;

// Rebuilds the ROM from the pristine image with `patches`, empties every
// hook slot a module may fill and takes back the view shift and margins.
void apply_module_patches(MegaDrive& md, const std::vector<RomPatch>& patches);
// Whether `patches` may be put in now without pulling code away from under
// the running game.
bool module_patches_safe(const MegaDrive& md, const std::vector<RomPatch>& patches);

inline void apply_unpatched_config(MegaDrive& md) { apply_module_patches(md, {}); }
inline bool unpatched_config_safe(const MegaDrive& md) { return module_patches_safe(md, {}); }

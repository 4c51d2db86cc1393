#pragma once
// Behaviour shared by games that put nothing into the machine: no ROM
// patches, no execution hooks, no renderer hooks.

class MegaDrive;

// Restores the pristine ROM and empties every hook slot a module may fill.
void apply_unpatched_config(MegaDrive& md);
// Whether the pristine ROM may be put back now without pulling code away
// from under the running game.
bool unpatched_config_safe(const MegaDrive& md);

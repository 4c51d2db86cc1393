#pragma once
// Which pack track each piece of a patched game's music asks for, found by
// asking a throw-away machine to play every piece and listening to the pack
// commands its sound driver writes.

#include <cstdint>
#include <vector>

#include "games/game_module.h"
#include "soundtrack/patch_carry_over.h"

// Empty when the image does not load or no music asks for a track.
SoundtrackTrackMap soundtrack_track_map(const GameModule& module, const std::vector<uint8_t>& rom);

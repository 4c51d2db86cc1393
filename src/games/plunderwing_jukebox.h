#pragma once
// Game B's sound test: its track list, the boot into a bare sound player and
// the requests its Z80 driver and its 68000 sound routine understand. One
// piece of music needs a driver of its own, which shares Z80 RAM with the
// regular sound data; the jukebox swaps the two in as needed.

#include <vector>

#include "games/game_records.h"

class MegaDrive;

std::vector<JukeboxTrack> plunderwing_jukebox_tracks();
void plunderwing_jukebox_boot(MegaDrive& md);
void plunderwing_play_track(MegaDrive& md, int id);
void plunderwing_stop_sound(MegaDrive& md);
bool plunderwing_request_music(MegaDrive& md, int id);

#pragma once
// Game C's sound test: its track list, the boot into a bare sound player and
// the requests its Z80 driver understands. The game has no 68000 sound
// routine the jukebox could call.

#include <vector>

#include "games/game_records.h"

class MegaDrive;

std::vector<JukeboxTrack> starwick_jukebox_tracks();
void starwick_jukebox_boot(MegaDrive& md);
void starwick_play_track(MegaDrive& md, int id);
void starwick_stop_sound(MegaDrive& md);

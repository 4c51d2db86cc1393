#pragma once
// Game A's sound test: its track list, the boot into a bare sound player and
// the requests its Z80 driver and its 68000 sound routine understand.

#include <vector>

#include "games/game_records.h"

class MegaDrive;

std::vector<JukeboxTrack> gloamhold_jukebox_tracks();
void gloamhold_jukebox_boot(MegaDrive& md);
void gloamhold_play_track(MegaDrive& md, int id);
void gloamhold_stop_sound(MegaDrive& md);
bool gloamhold_request_music(MegaDrive& md, int id);

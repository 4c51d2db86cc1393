#pragma once
// Starwick's achievements and the per-frame check that watches its work RAM
// for them, for one player or two.

#include <vector>

#include "games/game_records.h"

class MegaDrive;

std::vector<AchievementDef> starwick_achievement_defs();

// Compares the RAM now with the tracker's copy of the previous frame and
// files the reports; does nothing until that copy holds the whole RAM.
void starwick_check_achievements(const MegaDrive& md, AchievementTracker& tracker);

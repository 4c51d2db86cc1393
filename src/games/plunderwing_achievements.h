#pragma once
// Plunderwing's achievements and the per-frame check that watches its work
// RAM for them. Only RAM is read, so both ROM revisions share the rules.

#include <vector>

#include "games/game_records.h"

class MegaDrive;

std::vector<AchievementDef> plunderwing_achievement_defs();

// Compares the RAM now with the tracker's copy of the previous frame and
// files the reports; does nothing until that copy holds the whole RAM.
void plunderwing_check_achievements(const MegaDrive& md, AchievementTracker& tracker);

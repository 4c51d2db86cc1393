#pragma once
// The launcher's backdrops: the Theatre stage (sky, twinkling stars, moon,
// floor and curtains), the Classic grid, and the veils over a background
// picture.

#include <cstdint>

#include "ui/launcher_layout.h"

class Overlay;

// A pseudo-random number in [0, 1) from an integer, the same on every run.
float star_hash(uint32_t x);

// Number of stars for a window size.
int star_count(float width, float height);

void draw_theatre_stage(Overlay& overlay, const LauncherGeometry& geometry, double time);
void draw_classic_grid(Overlay& overlay, float width, float height);
// Darkens a background picture so that the title and cards stay readable.
void draw_background_veils(Overlay& overlay, float width, float height);

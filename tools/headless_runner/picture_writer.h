#pragma once
// Writes a VDP picture (16-bit pixel codes) as an RGB PNG through a plain
// colour table: the headless runner's way of showing what a frame looks like.

#include <cstdint>
#include <string>

bool write_picture_png(const std::string& path, const uint16_t* codes, int width, int height, int stride);

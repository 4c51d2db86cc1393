#pragma once
// GLSL texts of the overlay stream (solid, glyph, rounded rectangle and star
// quads) and of pictures. Complete texts, #version line included.

#include <string>
#include <string_view>

std::string_view overlay_vertex_shader();
// The overlay's fragment stage for quads of one mode (0..3), or for any mode
// with -1. A software rasteriser runs every branch of the general one for
// every pixel; a text fixed to one mode leaves only that mode's arithmetic,
// which is the same arithmetic, so the pixels stay the same.
std::string overlay_fragment_shader(int mode);
std::string_view picture_vertex_shader();
std::string_view picture_fragment_shader();

#pragma once
// GLSL texts of the overlay stream (solid, glyph, rounded rectangle and star
// quads) and of pictures. Complete texts, #version line included.

#include <string_view>

std::string_view overlay_vertex_shader();
std::string_view overlay_fragment_shader();
std::string_view picture_vertex_shader();
std::string_view picture_fragment_shader();

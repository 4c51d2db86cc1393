#pragma once
// The game-picture shaders: one GLSL text, compiled once per entry point with
// that entry's name defined in front of it.

#include <string>
#include <string_view>

// Entry points in the order the renderer keeps them; the five filters come
// last, in the order of the `filter` setting.
enum ShaderEntry : int {
  kEntryVsGame = 0,
  kEntryPsNearest,
  kEntryPsSharp,
  kEntryPsBilinear,
  kEntryPsScanlines,
  kEntryPsCrt,
  kEntryCount,
};

std::string_view shader_entry_name(int entry);
bool shader_entry_is_vertex(int entry);

// The embedded source text, without its #version line.
std::string_view shader_source();

// The text handed to the compiler for one entry point.
std::string shader_text_for(int entry);

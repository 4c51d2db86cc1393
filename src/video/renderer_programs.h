#pragma once
// The compiled game-picture programs: the shared vertex stage linked with
// each filter's fragment stage, and where their constants live.

#include <array>
#include <string>
#include <string_view>

#include "video/picture_layout.h"

struct GameProgram {
  unsigned id = 0;
  int dst = -1;
  int src = -1;
  int scale = -1;
  int origin = -1;
  int alpha = -1;
  int dim = -1;
  int off = -1;
};

using GamePrograms = std::array<GameProgram, kFilterCount>;

// Compiles and links one filter's program into `program` (the shared vertex
// stage is compiled for it); on failure writes "video: shader compile
// failed: " with the compiler's message to standard error, deletes whatever
// was made and returns false.
bool build_game_program(int filter, GameProgram& program);
void release_game_programs(GamePrograms& programs);

// One stage from its full text; 0 after reporting the failure as above, with
// `entry` standing in when the compiler gives no message.
unsigned compile_shader_text(const std::string& text, bool vertex, std::string_view entry);

// Makes `program` current and hands it the constants.
void use_game_program(const GameProgram& program, const GameConstants& constants);

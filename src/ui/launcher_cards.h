#pragma once
// What a launcher card says: the game's texts and, by the ROM search's
// result, either the green line naming the file found or the block that
// tells the player which file is needed and where to put it.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/rom_finder.h"
#include "games/game_module.h"

// The program's version as the launcher and the credits show it.
inline constexpr const char* kProgramVersion = "1.3.1";
inline constexpr const char* kLauncherTitle = "Quillmoor Collection";

enum class CardRomState { Found, WrongVersion, Missing };

constexpr uint32_t kRomMissingColour = 0xFFE06A6A;
constexpr uint32_t kRomWrongColour = 0xFFF0B060;

struct LauncherCard {
  std::string title;
  std::string starring;
  std::string players_line;  // year, bullet, players
  bool two_players = false;
  uint32_t accent = 0;
  CardRomState state = CardRomState::Missing;
  std::string found_line;  // "✓ ..." when found
  // The ROM status block, when not found: a heading and small lines. For a
  // wrong ROM, `status_lines[0]` is the found file's full name; the drawing
  // shortens it to the width of the other lines.
  std::string heading;
  uint32_t heading_colour = 0;
  std::vector<std::string> status_lines;
  // status_lines[folder_first .. folder_first + folder_count) name folders;
  // the drawing shortens them at the front to the width of the other lines.
  size_t folder_first = 0;
  size_t folder_count = 0;
};

// The text after the last "\" or "/".
std::string file_name_of(std::string_view path);

// `candidates` holds one match per rom_variants() entry (a single match for
// a game with one version); `chosen` is the one the slot will start.
// `folders` are the folders searched as the player should read them; without
// them the card names them in general terms.
LauncherCard make_launcher_card(const GameModule& module, const std::vector<RomMatch>& candidates,
                                const RomMatch& chosen, const std::vector<std::string>& folders = {});

// Shortens a folder path to `max_width` by replacing its start with "…"
// (the end, where the folder's own name is, stays).
std::string shorten_folder(const std::string& path, float max_width,
                           const std::function<float(std::string_view)>& measure);

// "(CRC32 ...)." as the status block shows it for this game.
std::string crc_line(const GameModule& module, bool missing);

// Shortens a file name to `max_width` by dropping characters before its
// extension and putting "…" there; names that fit stay as they are.
std::string shorten_file_name(const std::string& name, float max_width,
                              const std::function<float(std::string_view)>& measure);

// "Sega Mega Drive / Genesis classics  •  PC Edition  •  v1.3.1".
std::string launcher_tagline();

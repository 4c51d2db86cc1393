#pragma once
// Any Mega Drive ROM file the player picks: reading one (plain, interleaved
// or inside a .zip) with a reason a player can act on when it cannot be
// used, listing the ones that lie in the ROM folders, and the folder
// browser's view of a folder.

#include <cstdint>
#include <string>
#include <vector>

#include "settings/paths.h"

// Larger files are not cartridge images (8 MiB plus a copier header).
inline constexpr uint64_t kMaxRomFileBytes = (8u << 20) + 512;

struct RomFileRead {
  // The images the file may hold, the likeliest first; empty on failure.
  std::vector<std::vector<uint8_t>> images;
  // Why nothing could be read, as the end of "Cannot start NAME: ...".
  std::string why;
};
RomFileRead read_rom_file(const fs::path& path);

// The reason given when the machine refuses every image a file holds.
inline constexpr const char* kRomRefused = "it is not a Mega Drive ROM this console can start";

// ".bin", ".md", ".gen", ".smd" and ".zip", in any letter case.
bool has_rom_extension(const std::string& name);
// "SEGA" where the cartridge header keeps it (0x100..0x10F).
bool has_megadrive_header(const std::vector<uint8_t>& image);

struct OtherRom {
  std::string path;   // UTF-8
  std::string title;  // from the header, else the file name
};
// The Mega Drive ROM files in `folders` (not their subfolders) whose image
// is none of `skip_crcs` (the collection's own games), in folder order and
// by name within a folder; a path found twice is listed once.
std::vector<OtherRom> find_other_roms(const std::vector<fs::path>& folders,
                                      const std::vector<uint32_t>& skip_crcs);

// A folder as the browser shows it: its subfolders, then its ROM files, each
// sorted by name without regard to letter case; hidden entries left out.
struct BrowserEntry {
  std::string name;
  bool folder = false;
};
std::vector<BrowserEntry> browse_folder(const fs::path& folder);

// `path` with the home folder written as "~" (only when it is the home
// folder or inside it).
std::string shorten_home(const std::string& path, const std::string& home);
std::string shorten_home(const std::string& path);

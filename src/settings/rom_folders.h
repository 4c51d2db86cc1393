#pragma once
// The ROM search over the folders where the user keeps ROM images: lists
// them and hands the files to the console's ROM finder.

#include <cstdint>
#include <vector>

#include "console/rom_finder.h"
#include "settings/paths.h"

// Searches the search folders (see search_folders).
void find_roms(const std::vector<KnownRom>& known, std::vector<RomMatch>& results);
void find_roms_in_folders(const std::vector<KnownRom>& known, std::vector<RomMatch>& results,
                          const std::vector<fs::path>& folders);

// Changes whenever a file in the ROM folders is added, removed, resized or
// rewritten; compared with the value of the last search to decide whether
// to search again.
uint64_t rom_folder_fingerprint();
uint64_t folder_fingerprint(const std::vector<fs::path>& folders);

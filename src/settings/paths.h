#pragma once
// Where the program's files live. It is portable: its files stay next to the
// executable when that folder is writable, otherwise in a per-user folder.
// ROM images and soundtrack packs are looked for beside the executable, in
// the current directory and in "roms" below both. Paths are UTF-8.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

struct DirEntry {
  std::string name;  // UTF-8
  uint64_t size = 0;
  uint64_t write_time = 0;  // nanoseconds of the file system's clock
  bool is_directory = false;
};

// The folder of the running executable ("." when it cannot be found).
fs::path program_folder();
// Computed on the first call, then the same for the whole run.
fs::path data_folder();
// Search folders for ROMs and soundtrack packs, in order, no folder twice.
std::vector<fs::path> search_folders();

// The pieces of the above, for callers that know their own folders.
// `xdg_data_home` and `home` are the environment values (null when unset).
fs::path choose_data_folder(const fs::path& program, const char* xdg_data_home, const char* home);
std::vector<fs::path> make_search_folders(const fs::path& program, const fs::path& current);
// Whether a file can be created in `folder` (tested by creating one).
bool folder_is_writable(const fs::path& folder);

fs::path join(const fs::path& folder, const std::string& name);
// The part after the last "/" (the whole text when there is none).
std::string file_name(const std::string& path);
std::string path_to_utf8(const fs::path& path);
fs::path utf8_to_path(const std::string& utf8);

// Entries sorted by name, "." and ".." left out; nullopt when the folder
// cannot be listed.
std::optional<std::vector<DirEntry>> try_list_folder(const fs::path& folder);
// The same, empty when the folder cannot be listed.
std::vector<DirEntry> list_folder(const fs::path& folder);

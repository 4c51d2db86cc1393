/*
 * Turns the search folders into what the ROM finder and the fingerprint need. Each folder is
 * listed and directories are skipped; every file goes in with its path, name and size, or with its
 * name, size and write time.
 */
#include "settings/rom_folders.h"

#include <optional>

#include "settings/file_io.h"
#include "settings/utf8.h"

void find_roms_in_folders(const std::vector<KnownRom>& known, std::vector<RomMatch>& results,
                          const std::vector<fs::path>& folders) {
  std::vector<RomFileInfo> files;
  for (const fs::path& folder : folders) {
    for (const DirEntry& entry : list_folder(folder)) {
      if (entry.is_directory) continue;
      files.push_back({path_to_utf8(join(folder, entry.name)), entry.name, entry.size});
    }
  }
  find_roms(known, results, files,
            [](const RomFileInfo& info) { return open_file_source(utf8_to_path(info.path)); });
}

void find_roms(const std::vector<KnownRom>& known, std::vector<RomMatch>& results) {
  find_roms_in_folders(known, results, search_folders());
}

uint64_t folder_fingerprint(const std::vector<fs::path>& folders) {
  FolderFingerprint fingerprint;
  for (const fs::path& folder : folders) {
    std::optional<std::vector<DirEntry>> entries = try_list_folder(folder);
    if (!entries) {
      // An unlistable folder still feeds the fingerprint, instead of being skipped like an empty
      // one.
      fingerprint.add_unlistable_folder();
      continue;
    }
    for (const DirEntry& entry : *entries) {
      if (!entry.is_directory) fingerprint.add_file(to_utf16(entry.name), entry.size, entry.write_time);
    }
  }
  return fingerprint.value();
}

uint64_t rom_folder_fingerprint() { return folder_fingerprint(search_folders()); }

/*
 * Reads a player-chosen ROM file, plain or as a member of a .zip archive, into candidate images
 * ordered so that those with a cartridge header come first. Any failure leaves a reason in
 * RomFileRead::why. find_other_roms runs read_rom_file on every ROM-looking file in the given
 * folders. browse_folder and shorten_home prepare names and paths for the folder browser.
 */
#include "app/rom_files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include "console/crc32.h"
#include "console/rom_finder.h"
#include "console/zip_reader.h"
#include "games/rom_module.h"
#include "settings/file_io.h"

namespace {

std::string lower(std::string text) {
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool is_zip_name(const std::string& name) { return ends_with(lower(name), ".zip"); }

// The first member of an archive that may be a cartridge: a ROM name or a
// cartridge's size, not too large.
bool read_zip_member(const fs::path& path, std::vector<uint8_t>& out, std::string& why) {
  std::unique_ptr<ByteSource> source = open_file_source(path);
  if (!source) {
    why = "the file cannot be read";
    return false;
  }
  std::vector<ZipEntry> entries;
  if (!read_zip_directory(*source, entries)) {
    why = "the archive is damaged";
    return false;
  }
  // Named ROM members first, then anything of a cartridge's size.
  for (int pass = 0; pass < 2; ++pass) {
    for (const ZipEntry& entry : entries) {
      const bool named = has_rom_extension(entry.name) && !is_zip_name(entry.name);
      // Pass 0 takes members with a ROM extension other than .zip; pass 1 takes the remaining
      // members whose size fits a cartridge.
      if (pass == 0 ? !named : (named || !plausible_rom_size(entry.uncompressed_size))) continue;
      if (entry.uncompressed_size == 0 || entry.uncompressed_size > kMaxRomFileBytes) continue;
      if (!zip_entry_supported(entry)) continue;
      // A member that fails to extract is skipped, and the search moves on to the next one.
      if (extract_zip_entry(*source, entry, out) == ZipExtractResult::kOk) return true;
    }
  }
  why = "the archive holds no Mega Drive ROM";
  return false;
}

}  // namespace

bool has_rom_extension(const std::string& name) {
  const std::string low = lower(name);
  for (const char* extension : {".bin", ".md", ".gen", ".smd", ".zip"}) {
    // The length test rejects a name that is only the extension, such as ".bin".
    if (ends_with(low, extension) && low.size() > std::strlen(extension)) return true;
  }
  return false;
}

bool has_megadrive_header(const std::vector<uint8_t>& image) {
  if (image.size() < 0x200) return false;
  // The last start checked is 0x10C, so "SEGA" ends at 0x10F at most, and the 0x200 minimum keeps
  // every read inside the image.
  for (size_t at = 0x100; at <= 0x10C; ++at) {
    if (std::memcmp(&image[at], "SEGA", 4) == 0) return true;
  }
  return false;
}

RomFileRead read_rom_file(const fs::path& path) {
  RomFileRead read;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A status error is reported as a missing file.
  if (error || !fs::exists(status)) {
    read.why = "the file does not exist";
    return read;
  }
  if (fs::is_directory(status)) {
    read.why = "it is a folder, not a ROM file";
    return read;
  }
  const uint64_t size = fs::file_size(path, error);
  if (error) {
    read.why = "the file cannot be read";
    return read;
  }
  if (size == 0) {
    read.why = "the file is empty";
    return read;
  }
  std::vector<uint8_t> bytes;
  // The size limit applies to archive members, not to the archive file itself.
  if (is_zip_name(path_to_utf8(path.filename()))) {
    if (!read_zip_member(path, bytes, read.why)) return read;
  } else {
    if (size > kMaxRomFileBytes) {
      read.why = "the file is too large for a Mega Drive ROM (more than 8 MB)";
      return read;
    }
    if (!read_file_limited(path, bytes, kMaxRomFileBytes)) {
      read.why = "the file cannot be read";
      return read;
    }
  }
  read.images = rom_candidates(bytes);
  // An interleaved file's plain reading goes first when only it has a header.
  std::stable_partition(read.images.begin(), read.images.end(), has_megadrive_header);
  return read;
}

std::vector<OtherRom> find_other_roms(const std::vector<fs::path>& folders,
                                      const std::vector<uint32_t>& skip_crcs) {
  std::vector<OtherRom> found;
  std::vector<std::string> seen;
  for (const fs::path& folder : folders) {
    std::error_code error;
    // Canonical paths let a file reached through two spellings of the same folder be listed once;
    // when canonicalising fails, the folder is used as given.
    const fs::path canonical_folder = fs::weakly_canonical(folder, error);
    for (const DirEntry& entry : list_folder(folder)) {
      if (entry.is_directory || !has_rom_extension(entry.name)) continue;
      // Archives skip the size test because their own size says nothing about the image inside.
      if (!is_zip_name(entry.name) && !plausible_rom_size(entry.size)) continue;
      const fs::path path = join(error ? folder : canonical_folder, entry.name);
      const std::string text = path_to_utf8(path);
      if (std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
      seen.push_back(text);
      const RomFileRead read = read_rom_file(path);
      // Only the first, likeliest image is checked, and it must carry a header.
      if (read.images.empty() || !has_megadrive_header(read.images.front())) continue;
      const std::vector<uint8_t>& image = read.images.front();
      if (std::find(skip_crcs.begin(), skip_crcs.end(), crc32(image)) != skip_crcs.end()) continue;
      found.push_back({text, RomModule(image, text).title()});
    }
  }
  return found;
}

std::vector<BrowserEntry> browse_folder(const fs::path& folder) {
  std::vector<BrowserEntry> folders, files;
  for (const DirEntry& entry : list_folder(folder)) {
    if (entry.name.empty() || entry.name[0] == '.') continue;
    if (entry.is_directory) {
      folders.push_back({entry.name, true});
    } else if (has_rom_extension(entry.name)) {
      files.push_back({entry.name, false});
    }
  }
  auto by_name = [](const BrowserEntry& a, const BrowserEntry& b) {
    const std::string la = lower(a.name), lb = lower(b.name);
    // Names sort without regard to case, with byte order breaking ties, so "A.bin" comes before
    // "a.bin".
    return la != lb ? la < lb : a.name < b.name;
  };
  std::sort(folders.begin(), folders.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

std::string shorten_home(const std::string& path, const std::string& home) {
  std::string base = home;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // Once trailing slashes are stripped, a home of "/" or an empty home leaves every path
  // unchanged.
  if (base.empty() || base == "/") return path;
  if (path == base) return "~";
  // The slash test stops a sibling such as "/home/user2" from matching the home "/home/user",
  // while "/home/user/roms" becomes "~/roms".
  if (path.size() > base.size() && path.compare(0, base.size(), base) == 0 && path[base.size()] == '/') {
    return "~" + path.substr(base.size());
  }
  return path;
}

std::string shorten_home(const std::string& path) {
  const char* home = std::getenv("HOME");
  // Without HOME the path is returned unchanged.
  return home ? shorten_home(path, home) : path;
}

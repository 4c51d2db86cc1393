#pragma once
// Recognises the supported games' ROM images among the user's files, plain,
// interleaved (with a 512-byte copier header) or inside .zip archives. The
// finder only works on the names and bytes it is handed: the folder code
// lists the folders and opens the files.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console/zip_reader.h"

struct KnownRom {
  uint32_t crc = 0;
  uint32_t size = 0;
  std::string pattern;  // header names, alternatives split by '|', '=' for an exact name
};

struct RomMatch {
  bool found = false;
  std::string path;           // the file, or the .zip that held it (UTF-8)
  std::vector<uint8_t> data;  // the image, de-interleaved when needed
  std::string near_path;      // a file that names this game but has another CRC
  std::string near_text;      // what that file seems to be, e.g. "the European version"
};

// One file of a search folder, as listed.
struct RomFileInfo {
  std::string path;  // full path, reported in RomMatch
  std::string name;  // file name alone
  uint64_t size = 0;
};

using RomFileOpener = std::function<std::unique_ptr<ByteSource>(const RomFileInfo&)>;

// The images a file may hold: an interleaved file gives its de-interleaved
// image first and then its bytes after the header; any other file itself.
std::vector<std::vector<uint8_t>> rom_candidates(const std::vector<uint8_t>& bytes);

bool header_matches(const std::vector<uint8_t>& image, const std::string& pattern);

// The release an image seems to be, as a phrase for "this is ..." texts.
std::string describe_rom(const std::vector<uint8_t>& image);

// Searches `files` in order and fills `results` (one per known ROM, same
// order). Found entries from an earlier search are kept; near matches of the
// others are forgotten first. `open` may return null for a file that cannot
// be opened, which is then skipped.
void find_roms(const std::vector<KnownRom>& known, std::vector<RomMatch>& results,
               const std::vector<RomFileInfo>& files, const RomFileOpener& open);

// Checks one file's bytes against the known ROMs; true when one was found.
bool check_rom_file(const std::vector<KnownRom>& known, std::vector<RomMatch>& results,
                    const std::string& path, const std::vector<uint8_t>& bytes);

// Work limits per archive: the exact-match pass and the speculative pass
// that looks for other releases.
constexpr uint64_t kZipExactPassBudget = 0x4000000;
constexpr uint64_t kZipSpeculativeBudget = 0x3000000;

// Sizes a ROM file may have: 128 KiB to 8 MiB, optionally with a 512-byte header.
bool plausible_rom_size(uint64_t size);

// FNV-1a over the listings of the ROM folders; see rom_folder_fingerprint.
class FolderFingerprint {
 public:
  void add_unlistable_folder();
  void add_file(const std::u16string& name, uint64_t size, uint64_t write_time);
  uint64_t value() const { return hash_; }

 private:
  void add_byte(uint8_t byte);
  void add_u64(uint64_t value);
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Finding soundtrack packs among the user's folders. A scan never reports an
// error: a folder that cannot be read or does not hold a usable pack is just
// not a pack.

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "settings/file_io.h"
#include "soundtrack/soundtrack_pack.h"

namespace {

// Files shorter than this are rejected before being opened, so the seek back from the end never
// lands inside the magic.
constexpr uint64_t kBpsMinimumBytes = 17;  // magic, three numbers and the 12-byte footer

// Each byte is cast to unsigned char before std::tolower, which is undefined for negative values
// other than EOF.
std::string lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// `extension` must be given lower-case, and the name must be strictly longer than it, so a file
// called just ".cue" is not matched; "Disc.CUE" does match ".cue".
bool ends_with_ignoring_case(const std::string& name, const std::string& extension) {
  return name.size() > extension.size() && lower(name.substr(name.size() - extension.size())) == extension;
}

// Reads only the magic and the footer word, so that a huge file named .bps
// costs two small reads.
bool read_bps_source_crc(const fs::path& path, uint64_t size, uint32_t& crc) {
  if (size < kBpsMinimumBytes) return false;
  FilePtr file = open_file(path, "rb");
  if (!file) return false;
  uint8_t magic[4];
  uint8_t word[4];
  if (std::fread(magic, 1, 4, file.get()) != 4 ||
      std::string_view(reinterpret_cast<char*>(magic), 4) != "BPS1") {
    return false;
  }
  // The first word of the 12-byte BPS footer holds the source ROM's CRC, stored little-endian:
  // bytes 78 56 34 12 give 0x12345678.
  if (std::fseek(file.get(), -12, SEEK_END) != 0 || std::fread(word, 1, 4, file.get()) != 4) return false;
  crc = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
  return true;
}

// Empty paths and anything that is not a regular file count as unreadable, and the error_code
// overload turns filesystem errors into false instead of exceptions.
bool opens_for_reading(const fs::path& path) {
  std::error_code error;
  // A folder can be "opened" on some systems but holds no audio.
  return !path.empty() && fs::is_regular_file(path, error) && open_file(path, "rb") != nullptr;
}

// Only direct child folders are returned, joined onto `folder`; files in the listing are skipped.
std::vector<fs::path> subfolders(const fs::path& folder) {
  std::vector<fs::path> result;
  for (const DirEntry& entry : list_folder(folder)) {
    if (entry.is_directory) result.push_back(join(folder, entry.name));
  }
  return result;
}

// Remembers the candidates already examined in this scan.
class CandidateSet {
 public:
  // Paths are normalized and lower-cased before the lookup, so "Packs/./Song" and "packs/Song" are
  // one candidate; true only on the first call for such a path.
  bool first_visit(const fs::path& folder) {
    return seen_.insert(lower(folder.lexically_normal().string())).second;
  }

 private:
  std::set<std::string> seen_;
};

}  // namespace

// The three names are joined with spaces and lower-cased, then tested in a fixed order, so text
// holding both "plund" and "gloam" gives "plw"; "stk" needs both of its words, and no match gives
// an empty string. None of the searched words holds a space, so a match cannot straddle two names.
std::string game_from_pack_names(const std::string& folder, const std::string& patch,
                                 const std::string& cue) {
  const std::string text = lower(folder + " " + patch + " " + cue);
  if (text.find("plund") != std::string::npos) return "plw";
  if (text.find("gloam") != std::string::npos) return "glh";
  if (text.find("sterw") != std::string::npos && text.find("wickel") != std::string::npos) return "stk";
  return {};
}

// The first .cue in listing order is used; a .bps joins the patches only when its magic and footer
// read, carrying its source CRC, while an .ips always joins with CRC 0, meaning its source is
// unknown. `pack` is written only when a cue, a patch, a game and at least one readable track are
// all found.
bool examine_pack_folder(const fs::path& folder, const std::vector<KnownRomCrc>& known_roms,
                         SoundtrackPack& pack) {
  fs::path cue;
  std::vector<PackPatch> patches;
  for (const DirEntry& entry : list_folder(folder)) {
    if (entry.is_directory) continue;
    const fs::path path = join(folder, entry.name);
    if (cue.empty() && ends_with_ignoring_case(entry.name, ".cue")) {
      cue = path;
    } else if (ends_with_ignoring_case(entry.name, ".bps")) {
      uint32_t crc = 0;
      if (read_bps_source_crc(path, entry.size, crc)) patches.push_back({path, crc});
    } else if (ends_with_ignoring_case(entry.name, ".ips")) {
      patches.push_back({path, 0});
    }
  }
  if (cue.empty() || patches.empty()) return false;
  // Sorting by path makes the chosen patch and the game found below independent of the order the
  // folder listing returns.
  std::sort(patches.begin(), patches.end(),
            [](const PackPatch& a, const PackPatch& b) { return a.path.string() < b.path.string(); });

  const std::string folder_name = file_name(path_to_utf8(folder));
  std::string game;
  // A patch with a nonzero source CRC sets the game from every matching known ROM, so the last
  // match in `known_roms` over the last such patch wins; a patch with CRC 0 guesses from the names
  // only while no game is set yet.
  for (const PackPatch& patch : patches) {
    if (patch.source_crc != 0) {
      for (const KnownRomCrc& rom : known_roms) {
        if (rom.crc == patch.source_crc) game = rom.game;
      }
    } else if (game.empty()) {
      game = game_from_pack_names(folder_name, file_name(path_to_utf8(patch.path)),
                                  file_name(path_to_utf8(cue)));
    }
  }
  if (game.empty()) return false;

  int tracks = 0;
  // Every cue entry whose file is a readable regular file counts, so several entries sharing one
  // image file each add one.
  for (const CueTrack& track : read_cue(cue)) tracks += opens_for_reading(track.file) ? 1 : 0;
  if (tracks == 0) return false;

  pack.name = folder_name;
  pack.game = game;
  pack.folder = folder;
  pack.cue = cue;
  pack.patch = patches.front().path;
  pack.patches = std::move(patches);
  pack.tracks = tracks;
  return true;
}

std::vector<SoundtrackPack> find_soundtrack_packs_in(const std::vector<fs::path>& pack_roots,
                                                     const std::vector<fs::path>& rom_folders,
                                                     const std::vector<KnownRomCrc>& known_roms) {
  std::vector<SoundtrackPack> packs;
  CandidateSet candidates;
  const auto examine = [&](const fs::path& folder) {
    if (!candidates.first_visit(folder)) return;
    SoundtrackPack pack;
    if (examine_pack_folder(folder, known_roms, pack)) packs.push_back(std::move(pack));
  };
  // Under each pack root both the direct subfolders and their own subfolders are candidates, so a
  // pack may sit one folder deeper.
  for (const fs::path& root : pack_roots) {
    for (const fs::path& folder : subfolders(root)) {
      examine(folder);
      for (const fs::path& inner : subfolders(folder)) examine(inner);
    }
  }
  // ROM folders are searched one level down only, and a subfolder named "soundtracks" in any
  // letter case is not itself taken as a pack.
  for (const fs::path& rom_folder : rom_folders) {
    for (const fs::path& folder : subfolders(rom_folder)) {
      if (lower(file_name(path_to_utf8(folder))) != "soundtracks") examine(folder);
    }
  }
  // Ordered by game code, then folder name; the sort is stable, so packs equal in both keep
  // discovery order, pack roots before ROM folders.
  std::stable_sort(packs.begin(), packs.end(), [](const SoundtrackPack& a, const SoundtrackPack& b) {
    return a.game != b.game ? a.game < b.game : a.name < b.name;
  });
  return packs;
}

std::vector<SoundtrackPack> find_soundtrack_packs(const std::vector<KnownRomCrc>& known_roms) {
  const std::vector<fs::path> roots = {join(program_folder(), "soundtracks"),
                                       join(data_folder(), "soundtracks")};
  return find_soundtrack_packs_in(roots, search_folders(), known_roms);
}

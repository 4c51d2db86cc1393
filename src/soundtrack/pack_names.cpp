// The names a pack and its tracks are shown under.

#include <string>
#include <system_error>
#include <vector>

#include "soundtrack/soundtrack_pack.h"

namespace {

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool file_exists(const fs::path& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

std::string numbered(int number) { return "Track " + std::to_string(number); }

}  // namespace

// The extension is dropped, then a leading run of digits with one following '-', '_', ' ' or '.'
// is removed; '_' becomes " - " and a space goes before an upper-case letter or digit that follows
// a lower-case letter. "01-nightSky2.wav" gives "night Sky 2", "03_Boss_Theme.ogg" gives "Boss -
// Theme", and an all-digit stem such as "07" is kept whole.
std::string track_name_from_file(const std::string& file) {
  std::string stem = file_name(file);
  const size_t dot = stem.rfind('.');
  if (dot != std::string::npos) stem.resize(dot);
  size_t digits = 0;
  while (digits < stem.size() && is_digit(stem[digits])) ++digits;
  if (digits > 0 && digits < stem.size()) {
    const char separator = stem[digits];
    if (separator == '-' || separator == '_' || separator == ' ' || separator == '.')
      stem.erase(0, digits + 1);
  }
  std::string name;
  char previous = 0;
  for (const char c : stem) {
    if (c == '_') {
      name += " - ";
    } else {
      if ((is_upper(c) || is_digit(c)) && is_lower(previous)) name += ' ';
      name += c;
    }
    previous = c;
  }
  return name;
}

// Entries with no file, or whose file `exists` rejects, get no name. An untitled entry sharing its
// file with another entry is called "Track N", since a name taken from the file would repeat; so
// is one whose file gives an empty name, such as "05_.wav".
std::vector<std::pair<int, std::string>> cue_track_names(const std::vector<CueTrack>& tracks,
                                                         bool (*exists)(const fs::path&)) {
  std::vector<std::pair<int, std::string>> names;
  for (const CueTrack& track : tracks) {
    if (track.file.empty() || !exists(track.file)) continue;
    std::string name = track.title;
    if (name.empty()) {
      bool shared = false;
      for (const CueTrack& other : tracks) shared |= &other != &track && other.file == track.file;
      name = shared ? numbered(track.number) : track_name_from_file(path_to_utf8(track.file));
    }
    if (name.empty()) name = numbered(track.number);
    names.emplace_back(track.number, std::move(name));
  }
  return names;
}

std::vector<std::pair<int, std::string>> pack_track_names(const SoundtrackPack& pack) {
  return cue_track_names(read_cue(pack.cue), file_exists);
}

// A leading "Resona " is dropped (case-sensitive); then the text between the first '(' and the
// next ')' is used, or, without such a pair, "by" plus what follows the first " by ". "Resona
// Strings (Live)" gives "Live".
std::string pack_short_name(const std::string& name) {
  std::string result = name;
  const std::string prefix = "Resona ";
  if (result.compare(0, prefix.size(), prefix) == 0) result.erase(0, prefix.size());
  const size_t open = result.find('(');
  const size_t close = open == std::string::npos ? open : result.find(')', open + 1);
  const size_t by = result.find(" by ");
  if (close != std::string::npos) {
    result = result.substr(open + 1, close - open - 1);
  } else if (by != std::string::npos) {
    result = "by " + result.substr(by + 4);
  }
  // Lengths are in bytes: 35 or more are cut to at most 32, backing off over continuation bytes of
  // the form 10xxxxxx, and "…" is appended.
  if (result.size() >= 35) {
    // Cutting inside a multi-byte character would leave text no font can show.
    size_t cut = 32;
    while (cut > 0 && (uint8_t(result[cut]) & 0xC0) == 0x80) --cut;
    result = result.substr(0, cut) + "…";
  }
  return result;
}

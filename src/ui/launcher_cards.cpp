/*
 * Builds the texts of one launcher card from a game module and the ROM search's matches, and
 * provides the width-fitting helpers the drawing uses. make_launcher_card() picks one of three
 * states: found if any match was found, wrong version if any match reports a near file, and
 * missing otherwise. It fills in either the green found line or a heading with status lines,
 * recording which lines name folders. crc_line() and found_line() format the detail lines.
 * shorten_file_name() and shorten_folder() are called later, at draw time, with a measuring
 * callback, and they cut whole UTF-8 characters until the text fits.
 */
#include "ui/launcher_cards.h"

#include <cstdio>

namespace {

// The extension is measured from the dot to the end. A name ending in ".abcd" (5 bytes) keeps it,
// while a longer suffix is treated as part of the stem.
constexpr size_t kLongestKeptExtension = 5;  // dot included
// Trimming stops once the stem is shorter than this many bytes. A stem that starts shorter is kept
// whole.
constexpr size_t kShortestKeptStem = 5;

// Byte length of the last UTF-8 sequence of a non-empty text.
size_t last_character_length(const std::string& text) {
  // The text must not be empty. The loop walks back over UTF-8 continuation bytes (10xxxxxx) to
  // the lead byte, so a trailing two-byte "é" returns 2.
  size_t start = text.size() - 1;
  while (start > 0 && (uint8_t(text[start]) & 0xC0) == 0x80) --start;
  return text.size() - start;
}

std::string found_line(const GameModule& module, const std::vector<RomMatch>& candidates,
                       const RomMatch& chosen) {
  const std::vector<RomVariant> variants = module.rom_variants();
  // A game with a single version just names the chosen file.
  if (variants.size() < 2) return "✓ " + file_name_of(chosen.path);
  std::string names;
  std::string only_file;
  int found = 0;
  // Candidates line up index by index with the variants, and any extra entries on either side are
  // ignored.
  for (size_t i = 0; i < candidates.size() && i < variants.size(); ++i) {
    if (!candidates[i].found) continue;
    if (found++ > 0) names += " + ";
    names += variants[i].revision;
    only_file = file_name_of(candidates[i].path);
  }
  if (found == 1) names += " - " + only_file;
  return "✓ " + names;
}

}  // namespace

std::string file_name_of(std::string_view path) {
  // Both slash kinds count as separators. A path with neither comes back whole.
  const size_t slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string crc_line(const GameModule& module, bool missing) {
  const std::vector<RomVariant> variants = module.rom_variants();
  // The zipped hint appears only on the missing-ROM card.
  const char* zipped = missing ? "; zipped is fine" : "";
  char text[96];
  // With two or more variants, only the first two CRCs are listed. A single-version game shows its
  // CRC and its size in whole KB, for example 524288 bytes → "512 KB".
  if (variants.size() >= 2) {
    std::snprintf(text, sizeof text, "(CRC32 %08X or %08X%s).", unsigned(variants[0].crc),
                  unsigned(variants[1].crc), zipped);
  } else {
    std::snprintf(text, sizeof text, "(CRC32 %08X, %u KB%s).", unsigned(module.rom_crc()),
                  unsigned(module.rom_size() / 1024), zipped);
  }
  return text;
}

LauncherCard make_launcher_card(const GameModule& module, const std::vector<RomMatch>& candidates,
                                const RomMatch& chosen, const std::vector<std::string>& folders) {
  LauncherCard card;
  card.title = module.title();
  card.starring = module.starring();
  card.two_players = module.max_players() >= 2;
  card.players_line = module.year() + "  •  " + (card.two_players ? "1-2 Players" : "1 Player");
  card.accent = module.accent_color();

  // A near file is taken from `chosen` first and otherwise from the first candidate that has one.
  bool any_found = chosen.found;
  const RomMatch* near = chosen.near_path.empty() ? nullptr : &chosen;
  for (const RomMatch& match : candidates) {
    any_found = any_found || match.found;
    if (!near && !match.near_path.empty()) near = &match;
  }
  if (any_found) {
    card.state = CardRomState::Found;
    const RomMatch* shown = &chosen;
    // Shows `chosen` if it was found, otherwise the first found candidate. Once `shown` is found
    // it no longer changes.
    for (const RomMatch& match : candidates) {
      if (!shown->found && match.found) shown = &match;
    }
    card.found_line = found_line(module, candidates, *shown);
  } else if (near) {
    card.state = CardRomState::WrongVersion;
    card.heading = "Wrong ROM version";
    card.heading_colour = kRomWrongColour;
    card.status_lines = {file_name_of(near->near_path), "is " + near->near_text + ".",
                         "Needs " + module.rom_label(), crc_line(module, false)};
  } else {
    card.state = CardRomState::Missing;
    card.heading = "ROM not found";
    card.heading_colour = kRomMissingColour;
    card.status_lines = {"Place " + module.rom_label()};
    if (folders.empty()) {
      card.status_lines.push_back("in the game folder or a \"roms\" folder");
    } else {
      card.folder_first = card.status_lines.size();
      card.folder_count = folders.size();
      for (size_t i = 0; i < folders.size(); ++i) {
        card.status_lines.push_back((i == 0 ? "in " : "or ") + folders[i]);
      }
    }
    card.status_lines.push_back(crc_line(module, true));
  }
  return card;
}

std::string shorten_folder(const std::string& path, float max_width,
                           const std::function<float(std::string_view)>& measure) {
  if (measure(path) <= max_width) return path;
  // Keep the leading "in " or "or " and cut whole characters after it.
  const size_t keep = path.rfind("in ", 0) == 0 || path.rfind("or ", 0) == 0 ? 3 : 0;
  std::string rest = path.substr(keep);
  while (!rest.empty()) {
    // Each pass removes one whole leading character, skipping its continuation bytes so that a
    // multi-byte sequence is never split.
    size_t first = 1;
    while (first < rest.size() && (uint8_t(rest[first]) & 0xC0) == 0x80) ++first;
    rest.erase(0, first);
    const std::string candidate = path.substr(0, keep) + "…" + rest;
    if (measure(candidate) <= max_width) return candidate;
  }
  // When even a single remaining character is too wide, only the prefix and the ellipsis are left.
  return path.substr(0, keep) + "…";
}

std::string shorten_file_name(const std::string& name, float max_width,
                              const std::function<float(std::string_view)>& measure) {
  if (measure(name) <= max_width) return name;
  std::string extension;
  std::string rest = name;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && name.size() - dot <= kLongestKeptExtension) {
    extension = name.substr(dot);
    rest = name.substr(0, dot);
  }
  // Each pass drops the last character and any trailing spaces, then measures with the ellipsis
  // and the extension. It stops at the first fit or at the shortest stem, so the result may still
  // be wider than `max_width`.
  while (rest.size() >= kShortestKeptStem) {
    rest.resize(rest.size() - last_character_length(rest));
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    if (measure(rest + "…" + extension) <= max_width) break;
  }
  return rest + "…" + extension;
}

std::string launcher_tagline() {
  return std::string("Sega Mega Drive / Genesis classics  •  ") + "PC Edition" + "  •  v" + kProgramVersion;
}

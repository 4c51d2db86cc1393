#pragma once
// Soundtrack packs: a folder with a cue sheet listing CD-quality tracks and
// one or more ROM patches that make a game's sound driver ask for them. This
// finds packs on disk, tells which game each belongs to, reads cue sheets
// and derives the names shown to the user. Everything here reads files the
// user dropped in; a folder that does not check out is simply not a pack.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/paths.h"

struct PackPatch {
  fs::path path;
  // CRC-32 of the ROM a BPS patch was made for; 0 for IPS patches.
  uint32_t source_crc = 0;
};

struct SoundtrackPack {
  std::string name;  // the folder's own name; the value of the soundtrack_<id> setting
  std::string game;  // "glh", "plw" or "stk"
  fs::path folder;
  fs::path cue;
  fs::path patch;                  // the first of `patches`
  std::vector<PackPatch> patches;  // sorted by path
  int tracks = 0;                  // cue tracks whose audio file exists
};

struct CueTrack {
  int number = 0;
  fs::path file;        // empty for a track that never plays
  bool binary = false;  // raw CD audio rather than WAV
  int64_t start = 0;    // first sample frame in the file
  int64_t loop = 0;     // loop point in sample frames, counted from start
  bool loops = true;
  std::string title;
};

// One ROM release the packs may be made for.
struct KnownRomCrc {
  std::string game;
  uint32_t crc = 0;
};

// Scans the "soundtracks" folders of the program and data folders and the
// ROM search folders. The result is sorted by game, then name.
std::vector<SoundtrackPack> find_soundtrack_packs(const std::vector<KnownRomCrc>& known_roms);
// The same over given folders: `pack_roots` are "soundtracks" folders (packs
// up to two levels below), `rom_folders` hold packs directly.
std::vector<SoundtrackPack> find_soundtrack_packs_in(const std::vector<fs::path>& pack_roots,
                                                     const std::vector<fs::path>& rom_folders,
                                                     const std::vector<KnownRomCrc>& known_roms);
// Examines one folder; false when it is no pack.
bool examine_pack_folder(const fs::path& folder, const std::vector<KnownRomCrc>& known_roms,
                         SoundtrackPack& pack);
// The game a pack without a BPS match belongs to, guessed from its names;
// empty when the names say nothing.
std::string game_from_pack_names(const std::string& folder, const std::string& patch, const std::string& cue);

// Tracks in file order; empty when the file cannot be read.
std::vector<CueTrack> read_cue(const fs::path& path);
// The same over the sheet's bytes; files are named relative to `folder`.
std::vector<CueTrack> parse_cue(std::string_view text, const fs::path& folder);

// (track number, name) of every track whose file exists, for the music player.
std::vector<std::pair<int, std::string>> pack_track_names(const SoundtrackPack& pack);
// The same over already read tracks; `exists` tells whether a track's file is there.
std::vector<std::pair<int, std::string>> cue_track_names(const std::vector<CueTrack>& tracks,
                                                         bool (*exists)(const fs::path&));
// A track name made from its file name: "01_StageTheme.wav" → "Stage Theme".
std::string track_name_from_file(const std::string& file_name);
// The short form of a pack name for notices and rows.
std::string pack_short_name(const std::string& name);

#pragma once
// Making the ROM image a soundtrack pack plays with: its patch for the
// chosen revision, or a patch made for another revision carried over by the
// game module and accepted only when the game then asks for the same pack
// tracks as a correctly patched one would. Files on disk are never changed.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "games/game_module.h"
#include "soundtrack/soundtrack_pack.h"

// What a piece of music asks the pack for.
struct PackTrackRequest {
  int track = 0;
  bool looped = false;
  bool operator==(const PackTrackRequest&) const = default;
};
// Music id → the track it plays, as the patched game's driver requests it.
using SoundtrackTrackMap = std::map<int32_t, PackTrackRequest>;
// Runs a patched image and records which track each piece of music asks for.
using TrackMapper =
    std::function<SoundtrackTrackMap(const GameModule& module, const std::vector<uint8_t>& rom)>;

// `images[k]` is revision k's loaded image, null when its file was not found.
using RevisionImages = std::vector<const std::vector<uint8_t>*>;

// The pack's patch made for that revision of the module's ROM, if any.
std::optional<PackPatch> patch_for(const GameModule& module, int revision, const SoundtrackPack& pack);

bool prepare_patched_rom(const GameModule& module, int revision, const RevisionImages& images,
                         const SoundtrackPack& pack, const TrackMapper& track_map, std::vector<uint8_t>& out,
                         std::string& error);

// Whether prepare_patched_rom has a way to succeed.
bool can_use_pack(const GameModule& module, int revision, const RevisionImages& images,
                  const SoundtrackPack& pack);

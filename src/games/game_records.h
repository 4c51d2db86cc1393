#pragma once
// Plain records that pass between the game modules and the rest of the
// program. They carry no behaviour and no references: the caller owns what a
// module returns.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One release of a game's ROM that the program accepts.
struct RomVariant {
  uint32_t crc = 0;      // CRC-32 of the whole file
  uint32_t size = 0;     // bytes
  std::string revision;  // empty when the game has one version
  std::string label;     // how messages name this ROM
};

struct CheatDef {
  std::string id;  // settings key and the name looked up in GameConfig::flags
  std::string title;
  std::string description;
  std::vector<std::string> conflicts;  // cheats switched off when this one is switched on
};

struct LevelEntry {
  std::string group;  // heading of the area the stage belongs to
  std::string name;
  int32_t routes = 0;  // bit mask of the routes the stage lies on; 0 where the game has none
};

struct JukeboxTrack {
  int32_t id = 0;  // the game's own sound number
  std::string name;
  bool music = false;  // a piece of music rather than a sound effect
};

// What a module reports after each frame about the widened picture. The
// session clears it before every report.
struct WideView {
  bool active = false;     // a level is shown; otherwise the picture stays 4:3
  int32_t black_left = 0;  // columns at the outer edges that must be black
  int32_t black_right = 0;
  int32_t split_line = 0;  // > 0: the masks apply above this line only
  bool bar_black = false;  // from split_line down, black out the whole extension
  int32_t dim_left = 0;    // columns at the outer edges shown darkened
  int32_t dim_right = 0;
};

// How the session wants the game configured. Two configurations are equal
// when every field and every flag (in order) is equal.
struct GameConfig {
  int32_t wide = 0;  // extra pixels on each side of the 320-pixel picture
  bool hud_anchor = false;
  std::map<std::string, bool> flags;  // cheats and fixes; an absent name counts as false

  bool operator==(const GameConfig&) const = default;
  bool flag(const std::string& name) const {
    const auto found = flags.find(name);
    return found != flags.end() && found->second;
  }
};

// One stretch of bytes written by a ROM patch, at its offset in the image.
struct PatchRecord {
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;
};

// One achievement as a game module defines it.
struct AchievementDef {
  std::string id;  // "<module id>_..." for a game, "all_..." for the collection
  std::string title;
  std::string description;
  int32_t goal = 0;  // what progress counts up to; 0 without a progress bar
  int32_t bits = 0;  // 1: progress is a set of bits, counted by the bits set
};

// The achievement engine's per-run state, which the game checks read and
// fill; defined by the achievement engine.
struct AchievementTracker;

/*
 * Holds Starwick's level select: a table of zone, scene and allowed routes for each level, handed
 * out as LevelEntry rows. A driver presses Start through the intro and title. On the frame the
 * game reaches stage setup, it overwrites the player setup, zone, scene and zone start in RAM, so
 * the game builds the chosen level instead of the first. The run counts as a success only if the
 * game then reaches state 3.
 */
#include <iterator>

#include "games/game_ram.h"
#include "games/level_script.h"
#include "games/starwick_cheats.h"

namespace {

struct StarwickLevel {
  int32_t zone;  // 1-5
  int32_t scene;
  int32_t routes;  // bit 0 Tobin, bit 1 Wendel, bit 2 two players
  const char* group;
  const char* name;
};

// Rows are grouped by zone, but the scene numbers within a zone are not sorted; zone 3, for
// example, lists scene 10 second. A routes value of 5 allows Tobin alone or two players, but not
// Wendel alone.
constexpr StarwickLevel kLevels[] = {
    {1, 0, 7, "Ember Meadow", "Sunrise Field"},
    {1, 1, 2, "Ember Meadow", "Wendel's Shortcut"},
    {1, 2, 3, "Ember Meadow", "Windy Hill"},
    {1, 3, 4, "Ember Meadow", "Twin Bridges"},
    {1, 4, 7, "Ember Meadow", "Scarecrow Row"},
    {1, 5, 7, "Ember Meadow", "Bonfire Boss"},
    {2, 0, 7, "Glass Lagoon", "Shallows"},
    {2, 1, 2, "Glass Lagoon", "Reef Dive"},
    {2, 12, 1, "Glass Lagoon", "Tobin's Raft"},
    {2, 15, 4, "Glass Lagoon", "Tandem Tides"},
    {2, 16, 7, "Glass Lagoon", "Whirlpool"},
    {2, 17, 7, "Glass Lagoon", "Clam Queen"},
    {3, 0, 7, "Clockwork Town", "Main Street"},
    {3, 10, 7, "Clockwork Town", "Town Square"},
    {3, 1, 7, "Clockwork Town", "Rooftops"},
    {3, 3, 2, "Clockwork Town", "Wendel's Alley"},
    {3, 4, 1, "Clockwork Town", "Tobin's Chimney"},
    {3, 5, 4, "Clockwork Town", "Twin Gears"},
    {3, 6, 7, "Clockwork Town", "Belfry"},
    {3, 7, 7, "Clockwork Town", "Pendulum Hall"},
    {3, 8, 7, "Clockwork Town", "Spring Works"},
    {3, 9, 7, "Clockwork Town", "Clockmaker"},
    {4, 0, 5, "Frostpeak", "Snowy Trail"},
    {4, 1, 2, "Frostpeak", "Ice Slide"},
    {4, 8, 2, "Frostpeak", "Crystal Cave"},
    {4, 12, 4, "Frostpeak", "Avalanche Run"},
    {4, 15, 1, "Frostpeak", "Tobin's Ascent"},
    {4, 10, 1, "Frostpeak", "Frozen Lake"},
    {4, 16, 7, "Frostpeak", "Summit"},
    {4, 17, 7, "Frostpeak", "Yeti Lord"},
    {5, 0, 7, "Star Spire", "Gate of Stars"},
    {5, 26, 7, "Star Spire", "Comet Stair"},
    {5, 1, 2, "Star Spire", "Nebula Walk"},
    {5, 11, 1, "Star Spire", "Moon Bridge"},
    {5, 13, 4, "Star Spire", "Twin Orbits"},
    {5, 23, 7, "Star Spire", "Gravity Well"},
    {5, 24, 7, "Star Spire", "Spire Top"},
    {5, 25, 7, "Star Spire", "The Dark Wick"},
};

// The scene number at which each zone 1-5 begins.
constexpr uint16_t kZoneStart[] = {0, 6, 12, 22, 29};
// What the game stores for each route: Tobin alone, Wendel alone, both.
constexpr uint8_t kRouteByte[] = {1, 0, 3};

constexpr uint32_t kGameGroup = 0xFFFFD0;
constexpr uint32_t kGameState = 0xFFFFD1;
constexpr uint32_t kPlayerSetup = 0xFFFFD8;

bool on_title(const MegaDrive& md) {
  return ram_byte(md, kGameGroup) == 0x80 && ram_byte(md, kGameState) == 0x0D;
}
bool at_stage_setup(const MegaDrive& md) {
  return ram_byte(md, kGameGroup) == 0 && ram_byte(md, kGameState) == 1;
}

}  // namespace

std::vector<LevelEntry> starwick_level_entries() {
  std::vector<LevelEntry> entries;
  for (const auto& level : kLevels) entries.push_back({level.group, level.name, level.routes});
  return entries;
}

size_t starwick_level_count() { return std::size(kLevels); }

// Presses through the intro to the title, then starts a game and, at the
// moment the game sets up its first stage, swaps in the wanted zone, scene
// and players.
bool starwick_start_level(MegaDrive& md, int index, int route) {
  const StarwickLevel& level = kLevels[index];
  // The route picks the stored byte: route 2 stores 3, and an out-of-range route such as 7 falls
  // back to 0 and stores 1.
  const uint8_t route_byte = kRouteByte[route < 0 || route > 2 ? 0 : route];

  // Each round is a two-frame Start press followed by up to 18 released frames, so about 4000
  // frames pass before giving up.
  for (int round = 0; round < 200 && !on_title(md); ++round) {
    md.pads[0] = kPadStart;
    run_frames(md, 2);
    md.pads[0] = 0;
    for (int i = 0; i < 18 && !on_title(md); ++i) md.run_frame();
  }
  if (!on_title(md)) return false;
  if (!wait_until(
          md, [](const MegaDrive& m) { return ram_word(m, 0xFFA850) == 1; }, 600))
    return false;
  run_frames(md, 30);

  md.pads[0] = kPadStart;
  // Start is held for the first frame only; the loop then watches up to 200 frames for stage
  // setup.
  for (int i = 0; i < 200; ++i) {
    md.run_frame();
    md.pads[0] = 0;
    if (at_stage_setup(md)) {
      // Only the low two bits of the setup byte change, so 0xA6 with route 2 becomes 0xA7.
      set_ram_byte(md, kPlayerSetup, uint8_t((ram_byte(md, kPlayerSetup) & 0xFC) | route_byte));
      set_ram_word(md, 0xFFFFDA, uint16_t(level.zone));
      set_ram_word(md, 0xFFFFDE, uint16_t(level.scene));
      // kZoneStart is indexed by zone - 1, so zone 3 writes 12.
      set_ram_word(md, 0xFFFFE0, kZoneStart[level.zone - 1]);
      return wait_until(
          md, [](const MegaDrive& m) { return (ram_byte(m, kGameState) & 0x7F) == 3; }, 1500);
    }
    // Until setup, the masked state must stay 0x0D; any other state ends the attempt with false.
    if ((ram_byte(md, kGameState) & 0x7F) != 0x0D) return false;
  }
  return false;
}

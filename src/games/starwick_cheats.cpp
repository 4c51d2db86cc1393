/*
 * Turns Starwick's four cheat switches into two kinds of work. starwick_cheat_patches returns
 * fixed-address ROM patches, and each of them swaps expected words for new ones. Maximum Hearts
 * has no patch; starwick_ram_cheats keeps it up by writing RAM before each frame.
 */
#include "games/starwick_cheats.h"

#include "games/game_ram.h"

std::vector<CheatDef> starwick_cheat_defs() {
  return {
      {"invincible", "Invincibility", "Nothing can hurt the heroes.", {}},
      {"inf_health", "Infinite Health", "Hearts are never lost.", {}},
      {"inf_lives", "Infinite Lives", "Losing a life costs nothing.", {}},
      {"max_hearts", "Maximum Hearts", "Hearts are topped up to eight.", {}},
  };
}

std::vector<RomPatch> starwick_cheat_patches(const GameConfig& cfg) {
  std::vector<RomPatch> list;
  if (cfg.flag("invincible")) list.push_back({0x00F026, {0x6618}, {0x6018}});
  if (cfg.flag("inf_health")) {
    list.push_back({0x00F098, {0x9F28, 0x0038}, {0x4A28, 0x0038}});
    list.push_back({0x00F0D0, {0x9F28, 0x0038}, {0x4A28, 0x0038}});
  }
  if (cfg.flag("inf_lives")) list.push_back({0x00F0EE, {0x5378, 0xFD52}, {0x4A78, 0xFD52}});
  return list;
}

void starwick_ram_cheats(MegaDrive& md, const GameConfig& cfg) {
  constexpr uint32_t kPlayers[] = {0xFFA000, 0xFFA080};
  constexpr uint32_t kHearts = 0x38;
  constexpr uint32_t kDying = 0x6D;
  constexpr uint8_t kFullHearts = 8;
  // Nothing is written unless the switch is on and the game state is 3.
  if (!cfg.flag("max_hearts") || (ram_byte(md, 0xFFFFD1) & 0x7F) != 3) return;
  const bool two_players = (ram_byte(md, 0xFFFFD8) & 0x02) != 0;
  for (uint32_t player : kPlayers) {
    // The second slot, at 0xFFA080, counts only when bit 1 of 0xFFFFD8 is set.
    if (player == kPlayers[1] && !two_players) break;
    // A player with no hearts left, or with the byte at +0x6D set, is not refilled.
    if (ram_byte(md, player + kHearts) != 0 && ram_byte(md, player + kDying) == 0) {
      set_ram_byte(md, player + kHearts, kFullHearts);
    }
  }
}

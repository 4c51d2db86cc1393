/*
 * Defines Gloamhold's cheat list, turns the enabled cheat flags into ROM patches, and runs the one
 * cheat that works on RAM each frame. The patch list is rebuilt from the configuration on every
 * call, in the fixed order of the flag checks below.
 */
#include "games/gloamhold_cheats.h"

#include "games/game_ram.h"

std::vector<CheatDef> gloamhold_cheat_defs() {
  // moon_jump and midair_jump list each other as conflicts, so switching one on switches the other
  // off.
  return {
      {"invincible", "Invincibility", "Enemies and hazards can't hurt Tobin.", {}},
      {"inf_power", "Infinite Power", "Tobin's power never runs down.", {}},
      {"inf_tries", "Infinite Tries", "Losing a try costs nothing.", {}},
      {"inf_items", "Infinite Items", "The item counter stays full.", {}},
      {"inf_continues", "Infinite Continues", "Continues never run out.", {}},
      {"max_power", "Maximum Power", "Tobin starts at full strength.", {}},
      {"walk_fast", "Walk Fast", "Tobin walks and runs faster.", {}},
      {"moon_jump", "Moon Jump", "Keep rising for as long as Jump is held.", {"midair_jump"}},
      {"midair_jump", "Mid-air Jump", "Jump again while in the air.", {"moon_jump"}},
      {"debug_select", "Debug Select", "Opens the game's hidden debug select.", {}},
  };
}

std::vector<RomPatch> gloamhold_cheat_patches(const GameConfig& cfg) {
  std::vector<RomPatch> list;
  // Each entry pairs a ROM address with the words expected there and the words to put in their
  // place, always equal in count.
  auto add = [&list](uint32_t address, std::vector<uint16_t> expect, std::vector<uint16_t> words) {
    list.push_back(RomPatch{address, std::move(expect), std::move(words)});
  };
  if (cfg.flag("invincible")) {
    add(0x0092B4, {0x4A38}, {0x4E75});
    add(0x0092D4, {0x4A38}, {0x4E75});
    add(0x00B526, {0x6604}, {0x6004});
    add(0x00BF74, {0x6604}, {0x6004});
  }
  if (cfg.flag("inf_power")) add(0x0092F4, {0x5378, 0xF322}, {0x4E71, 0x4E71});
  if (cfg.flag("inf_tries")) {
    add(0x009300, {0x5378, 0xF324}, {0x4E71, 0x4E71});
    add(0x00BD6E, {0x5378, 0xF324}, {0x4E71, 0x4E71});
  }
  if (cfg.flag("inf_items")) add(0x00B8CA, {0x5378, 0xF320}, {0x4E71, 0x4E71});
  if (cfg.flag("inf_continues")) add(0x07A590, {0x5338, 0xFF40}, {0x4E71, 0x4E71});
  if (cfg.flag("max_power")) {
    add(0x00972A, {0x7003}, {0x7005});
    add(0x009746, {0x0002}, {0x0005});
    add(0x00970C, {0x6718}, {0x6018});
  }
  if (cfg.flag("debug_select")) add(0x009F6C, {0x4E75}, {0x4E71});
  if (cfg.flag("walk_fast")) {
    add(0x00C8F2, {0x0001, 0x8000}, {0x0002, 0x7000});
    for (uint32_t address : {0x00CA1Au, 0x00CA24u, 0x00CA2Cu})
      add(address, {0x0001, 0x6000}, {0x0002, 0x5000});
  }
  // The mid-air jump is the moon jump with a shorter rise.
  const bool midair = cfg.flag("midair_jump");
  // Both jump cheats share these two patches, so the patches go in once even if both flags are
  // set; midair_jump then changes one more word.
  if (cfg.flag("moon_jump") || midair) {
    add(0x00C8B2, {0x662C}, {0x4E71});
    add(0x00C8C6, {0x6408}, {0x4E71});
  }
  if (midair) add(0x00C8B6, {0x000D}, {0x0005});
  return list;
}

void gloamhold_ram_cheats(MegaDrive& md, const GameConfig& cfg) {
  constexpr uint32_t kGameState = 0xFFF300;
  constexpr uint32_t kItemCounter = 0xFFF320;
  constexpr uint16_t kInPlay = 0x000E;
  constexpr uint16_t kFullItems = 30;
  if (!cfg.flag("inf_items")) return;
  // This works only while the state word is 0x000E and the counter is below 30. It therefore
  // refills once each time the counter drops and leaves a full counter alone.
  if (ram_word(md, kGameState) != kInPlay || ram_word(md, kItemCounter) >= kFullItems) return;
  set_ram_word(md, kItemCounter, kFullItems);
  set_ram_long(md, 0xFFF238, 0x80138010);
  set_ram_byte(md, 0xFFF409, ram_byte(md, 0xFFF409) | 0x04);
}

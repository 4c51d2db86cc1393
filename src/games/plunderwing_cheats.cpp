/*
 * Supplies the cheat menu, the ROM patches for the chosen cheats plus three fixes every
 * configuration carries, and the RAM cheats run before each frame. Patches are written at REV 00
 * addresses and mapped through plunderwing_address, so a REV 01 image gets only those with a
 * mapped counterpart. The RAM cheats record in module_vars[7] which of them were on at the
 * previous call, so switching one off can undo what it left in RAM. All weapons keeps the real
 * inventory in module_vars[6] until it is switched off.
 */
#include "games/plunderwing_cheats.h"

#include "games/game_ram.h"
#include "games/plunderwing_revision.h"

std::vector<CheatDef> plunderwing_cheat_defs() {
  return {
      {"invincible", "Invincibility", "Nothing can hurt Wendel.", {}},
      {"inf_health", "Infinite Health", "Wendel's health never drops.", {}},
      {"inf_lives", "Infinite Lives", "Losing a life costs nothing.", {}},
      {"inf_ammo", "Infinite Ammo", "Both ammunition counters stay full.", {}},
      {"all_weapons", "All Weapons", "Every weapon at its highest level.", {}},
      {"endless_plund", "Endless Plunder Mode", "Plunder mode never runs out once it starts.", {}},
      {"always_plund", "Always Plunder Mode", "Plunder mode is on all the time.", {}},
      {"free_move", "Free Movement", "Fly anywhere, through walls.", {}},
  };
}

std::vector<RomPatch> plunderwing_cheat_patches(const GameConfig& cfg, bool rev01) {
  std::vector<RomPatch> list;
  // Each patch lists the words expected at the address and the words to write, and every call here
  // gives both lists the same length. When an address has no REV 01 counterpart, add drops the
  // patch, and that cheat goes without it.
  auto add = [&list, rev01](uint32_t rev00_address, std::vector<uint16_t> expect,
                            std::vector<uint16_t> words) {
    // A REV 00 address must never be written into a REV 01 image.
    const auto address = plunderwing_address(rev00_address, rev01);
    if (address) list.push_back(RomPatch{*address, std::move(expect), std::move(words)});
  };
  if (cfg.flag("inf_lives")) add(0x00481E, {0x5378, 0x8F98}, {0x4A78, 0x8F98});
  if (cfg.flag("inf_health")) {
    add(0x005E16, {0x9F78, 0x8F96, 0x5378, 0x8F96}, {0x4E71, 0x4E71, 0x4E71, 0x4E71});
  }
  if (cfg.flag("invincible")) {
    for (uint32_t address : {0x00742Cu, 0x00B866u, 0x00F414u})
      add(address, {0x50F8, 0xEE09}, {0x4A38, 0xEE09});
  }
  if (cfg.flag("inf_ammo")) {
    // Both sites carry the ammunition words 0xFF8F90 and 0xFF8F92 in their expected words; the RAM
    // side of this cheat refills those same two words.
    add(0x005108, {0x5B78, 0x8F90}, {0x4E71, 0x4E71});
    add(0x005130, {0x5378, 0x8F92}, {0x4E71, 0x4E71});
  }
  if (cfg.flag("endless_plund")) add(0x005FDE, {0x5378, 0x8FA8}, {0x4E71, 0x4E71});

  // Two position computations clamp their result at 0 after taking 0x60 off,
  // and one subroutine call lands 16 bytes earlier.
  add(0x0026C8,
      {0x6D0E, 0x3029, 0x0024, 0x3229, 0x0020, 0x4EBA, 0x00B2, 0x6010, 0x3029, 0x002C, 0x0640, 0x0200, 0x3229,
       0x0020, 0x4EBA, 0x00A0},
      {0x6D06, 0x3029, 0x0024, 0x6008, 0x3029, 0x002C, 0x0640, 0x0200, 0x0440, 0x0060, 0x6A02, 0x7000, 0x3229,
       0x0020, 0x4EBA, 0x00A0});
  add(0x0026FC,
      {0x6D0C, 0x3029, 0x0024, 0x3229, 0x0020, 0x6000, 0x0014, 0x3029, 0x0024, 0x3229, 0x0028, 0x0641, 0x0100,
       0x6000, 0x0004},
      {0x6D06, 0x3229, 0x0020, 0x6008, 0x3229, 0x0028, 0x0641, 0x0100, 0x3029, 0x0024, 0x0440, 0x0060, 0x6A02,
       0x7000, 0x6002});
  // Only the call's displacement word changes, and it differs per revision. In both revisions old
  // minus new is 0x10; in REV 00 that is 0xE74C - 0xE73C.
  const PlunderwingRevision& revision = plunderwing_revision(rev01);
  add(0x003FCE, {0x4EBA, revision.call_fix_old}, {0x4EBA, revision.call_fix_new});
  return list;
}

// Levels outside 0-2 read entry 0, so -1 and 3 both give 0x02CE.
uint16_t plunderwing_weapon_display(int level) {
  constexpr uint16_t kDisplay[] = {0x02CE, 0x022E, 0x02A2};
  return kDisplay[level < 0 || level > 2 ? 0 : level];
}

namespace {

constexpr uint32_t kGameMode = 0xFFFF19;
constexpr uint8_t kModePlay = 5;
constexpr uint8_t kModePlayOther = 8;

// module_vars[7] bits.
constexpr uint32_t kFreeMoveWasOn = 1u << 0;
constexpr uint32_t kAlwaysPlunderWasOn = 1u << 1;
constexpr uint32_t kInventorySaved = 1u << 2;
constexpr uint32_t kGameRaisedWeapon = 1u << 3;

// Inventory bytes: first weapon, second weapon, top level; weapon level.
constexpr uint32_t kFirstWeapon = 0xFFEEE7;
constexpr uint32_t kSecondWeapon = 0xFFEEE4;
constexpr uint32_t kTopWeapon = 0xFFEEED;
constexpr uint32_t kWeaponLevel = 0xFFEE48;
constexpr uint32_t kWeaponDisplay = 0xFFF594;
constexpr uint32_t kWeaponRedraw = 0xFFEE02;
constexpr uint32_t kAmmoRedraw = 0xFFEE5B;

void set_weapon_level(MegaDrive& md, int level) {
  set_ram_byte(md, kWeaponLevel, uint8_t(level));
  set_ram_word(md, kWeaponDisplay, plunderwing_weapon_display(level));
  set_ram_byte(md, kWeaponRedraw, 1);
}

// Puts back the inventory saved when all weapons were switched on, together
// with whatever the player picked up meanwhile.
void restore_inventory(MegaDrive& md, uint32_t& bits) {
  // module_vars[6] holds the first weapon in bits 0-7, the second in 8-15 and the top in 16-23.
  // Progress flags 0xFFEEF7 and 0xFFEEC3 count too, so weapons gained meanwhile survive; the level
  // presets set them alongside the first weapon and the top weapon. Example: saved 0x0000FF00 with
  // both flags clear restores the second weapon only, at level 1.
  const uint32_t saved = md.module_vars[6];
  const bool first = (saved & 0xFF) != 0 || ram_byte(md, 0xFFEEF7) != 0;
  const bool second = (saved & 0xFF00) != 0 || (bits & kGameRaisedWeapon) != 0;
  const int level = ((saved & 0xFF0000) != 0 || ram_byte(md, 0xFFEEC3) != 0) ? 2 : second ? 1 : 0;
  set_ram_byte(md, kFirstWeapon, first ? 0xFF : 0);
  set_ram_byte(md, kSecondWeapon, second ? 0xFF : 0);
  set_ram_byte(md, kTopWeapon, level == 2 ? 0xFF : 0);
  set_weapon_level(md, level);
  // Without a first weapon, a 2 in the word 0xFF8F66 is reset to 0 and the ammo display is
  // redrawn.
  if (!first && ram_word(md, 0xFF8F66) == 2) {
    set_ram_word(md, 0xFF8F66, 0);
    set_ram_byte(md, kAmmoRedraw, ram_byte(md, kAmmoRedraw) | 1);
  }
  bits &= ~(kInventorySaved | kGameRaisedWeapon);
}

}  // namespace

void plunderwing_ram_cheats(MegaDrive& md, const GameConfig& cfg) {
  const bool free_move = cfg.flag("free_move");
  const bool always_plunder = cfg.flag("always_plund");
  const bool all_weapons = cfg.flag("all_weapons");
  // Bit changes gather in this copy and are stored before the mode test, so transitions are
  // recorded on every call, in any mode.
  uint32_t bits = md.module_vars[7];

  // The undo runs once, on the first call after the flag goes off. The was-on bit is cleared here
  // and set again only while the flag holds.
  if (!free_move && (bits & kFreeMoveWasOn)) {
    // Put the player back on the ground rules when free movement ends.
    if (ram_byte(md, 0xFFEE07) != 0) {
      for (uint32_t address : {0xFFEC07u, 0xFFEC03u, 0xFFEC44u, 0xFFEC45u, 0xFFEC41u, 0xFFEC42u}) {
        set_ram_byte(md, address, 0);
      }
      if (ram_byte(md, kGameMode) == kModePlay) {
        set_ram_long(md, 0xFFA2C2, 0x80020000);
        set_ram_word(md, 0xFFA2C6, 0);
        set_ram_long(md, 0xFF8F3C, 0x01000000);
        set_ram_byte(md, 0xFFA2C8, 0);
      }
    }
    bits &= ~kFreeMoveWasOn;
  }
  if (!always_plunder && (bits & kAlwaysPlunderWasOn)) {
    // The counter the cheat holds at 0x0168 drops to 1 only if the byte 0xFFEE62, which the cheat
    // forces to 0xFF, is still set.
    if (ram_byte(md, 0xFFEE62) != 0) set_ram_word(md, 0xFF8FA8, 0x0001);
    bits &= ~kAlwaysPlunderWasOn;
  }
  if (all_weapons) {
    // After the snapshot, any weapon level of 1 seen here sets kGameRaisedWeapon, which makes
    // restore_inventory keep the second weapon.
    if (bits & kInventorySaved) {
      if (ram_byte(md, kWeaponLevel) == 1) bits |= kGameRaisedWeapon;
    } else {
      md.module_vars[6] = uint32_t(ram_byte(md, kTopWeapon)) << 16 |
                          uint32_t(ram_byte(md, kSecondWeapon)) << 8 | ram_byte(md, kFirstWeapon);
      bits |= kInventorySaved;
    }
  } else if (bits & kInventorySaved) {
    restore_inventory(md, bits);
  }
  if (free_move) bits |= kFreeMoveWasOn;
  if (always_plunder) bits |= kAlwaysPlunderWasOn;
  md.module_vars[7] = bits;

  const uint8_t mode = ram_byte(md, kGameMode);
  if (mode != kModePlay && mode != kModePlayOther) return;
  // Both counters are rewritten when either is below full (95 and 50). For example, 95 and 49
  // become 95 and 50, and the ammo redraw bit is raised.
  if (cfg.flag("inf_ammo") && (ram_word(md, 0xFF8F90) < 95 || ram_word(md, 0xFF8F92) < 50)) {
    set_ram_word(md, 0xFF8F90, 95);
    set_ram_word(md, 0xFF8F92, 50);
    set_ram_byte(md, kAmmoRedraw, ram_byte(md, kAmmoRedraw) | 1);
  }
  if (always_plunder && mode == kModePlay) {
    set_ram_byte(md, 0xFFEE62, 0xFF);
    set_ram_word(md, 0xFF8FA8, 0x0168);
    set_ram_word(md, 0xFF8F9A, 0x0005);
  }
  // Rewrites only when the first weapon or the level has changed, so an armed player does not get
  // a redraw request every frame.
  if (all_weapons && (ram_byte(md, kFirstWeapon) != 0xFF || ram_byte(md, kWeaponLevel) != 2)) {
    for (uint32_t address : {kFirstWeapon, kSecondWeapon, kTopWeapon}) set_ram_byte(md, address, 0xFF);
    set_weapon_level(md, 2);
  }
  if (free_move) set_ram_byte(md, 0xFFEE07, 0xFF);
}

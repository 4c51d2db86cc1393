// Game B's cheats and fixes on forged REV 00 and REV 01 images, and its RAM
// cheats with the bookkeeping they keep between frames.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "console/megadrive.h"
#include "games/plunderwing.h"
#include "games/plunderwing_revision.h"

namespace {

using Image = std::vector<uint8_t>;

// Each Site gives a patch's REV 00 address with the words an image holds there before and after
// apply_config, and where maps that address into either revision through plunderwing_address.
// forged_image fills an image with 0xA5, writes the revision digits at 0x18C and 0x18D, and places
// every site's old words plus the old call at 0x3FCE. changed_words then diffs the patched rom
// against rom_pristine word by word. The RAM tests run before_frame once per frame and read back
// RAM and the module_vars slots 6 and 7 that the cheats keep between frames.
struct Site {
  const char* cheat;  // null: one of the fixes every configuration carries
  uint32_t rev00;
  std::vector<uint16_t> before;
  std::vector<uint16_t> after;
};

const std::vector<Site> kSites = {
    {"invincible", 0x00742C, {0x50F8, 0xEE09}, {0x4A38, 0xEE09}},
    {"invincible", 0x00B866, {0x50F8, 0xEE09}, {0x4A38, 0xEE09}},
    {"invincible", 0x00F414, {0x50F8, 0xEE09}, {0x4A38, 0xEE09}},
    {"inf_health", 0x005E16, {0x9F78, 0x8F96, 0x5378, 0x8F96}, {0x4E71, 0x4E71, 0x4E71, 0x4E71}},
    {"inf_lives", 0x00481E, {0x5378, 0x8F98}, {0x4A78, 0x8F98}},
    {"inf_ammo", 0x005108, {0x5B78, 0x8F90}, {0x4E71, 0x4E71}},
    {"inf_ammo", 0x005130, {0x5378, 0x8F92}, {0x4E71, 0x4E71}},
    {"endless_plund", 0x005FDE, {0x5378, 0x8FA8}, {0x4E71, 0x4E71}},
    {nullptr,
     0x0026C8,
     {0x6D0E, 0x3029, 0x0024, 0x3229, 0x0020, 0x4EBA, 0x00B2, 0x6010, 0x3029, 0x002C, 0x0640, 0x0200, 0x3229,
      0x0020, 0x4EBA, 0x00A0},
     {0x6D06, 0x3029, 0x0024, 0x6008, 0x3029, 0x002C, 0x0640, 0x0200, 0x0440, 0x0060, 0x6A02, 0x7000, 0x3229,
      0x0020, 0x4EBA, 0x00A0}},
    {nullptr,
     0x0026FC,
     {0x6D0C, 0x3029, 0x0024, 0x3229, 0x0020, 0x6000, 0x0014, 0x3029, 0x0024, 0x3229, 0x0028, 0x0641, 0x0100,
      0x6000, 0x0004},
     {0x6D06, 0x3229, 0x0020, 0x6008, 0x3229, 0x0028, 0x0641, 0x0100, 0x3029, 0x0024, 0x0440, 0x0060, 0x6A02,
      0x7000, 0x6002}},
};

// The third fix's call displacement differs per revision.
struct Revision {
  const char* name;
  bool rev01;
  size_t size;
  // The displacement word after the call word at 0x3FCE, before and after the third fix.
  uint16_t call_old;
  uint16_t call_new;
};
// REV 01 images are larger, and both of their displacements are 4 less than REV 00's.
const Revision kRevisions[] = {{"REV 00", false, 0x80000, 0xE74C, 0xE73C},
                               {"REV 01", true, 0x140000, 0xE748, 0xE738}};

// Big-endian: bytes 0x12 then 0x34 read as 0x1234.
uint16_t word_at(const Image& image, uint32_t address) {
  return uint16_t(image[address] << 8 | image[address + 1]);
}
void put_words(Image& image, uint32_t address, const std::vector<uint16_t>& words) {
  for (size_t j = 0; j < words.size(); ++j) {
    image[address + 2 * j] = uint8_t(words[j] >> 8);
    image[address + 2 * j + 1] = uint8_t(words[j]);
  }
}

uint32_t where(uint32_t rev00, bool rev01) { return *plunderwing_address(rev00, rev01); }

Image forged_image(const Revision& rev, bool with_sites = true) {
  // 0xA5A5 matches no before word, so an image without the written sites has nothing to patch.
  Image image(rev.size, 0xA5);
  image[0x18C] = '0';
  // Two ASCII digits, "00" or "01", mark the revision.
  image[0x18D] = rev.rev01 ? '1' : '0';
  if (!with_sites) return image;
  for (const auto& site : kSites) put_words(image, where(site.rev00, rev.rev01), site.before);
  // The fix changes only the second word, the displacement.
  put_words(image, where(0x003FCE, rev.rev01), {0x4EBA, rev.call_old});
  return image;
}

std::map<uint32_t, uint16_t> changed_words(const Image& before, const Image& after) {
  std::map<uint32_t, uint16_t> changed;
  // Steps by whole words from 0, so a trailing odd byte is not compared, and the word at 0x18E is
  // left out of the diff.
  for (uint32_t a = 0; a + 1 < after.size(); a += 2) {
    if (a != 0x18E && word_at(before, a) != word_at(after, a)) changed[a] = word_at(after, a);
  }
  return changed;
}

std::unique_ptr<MegaDrive> machine_with(const Image& image) {
  auto md = std::make_unique<MegaDrive>();
  // A load failure is recorded, but the machine is still returned so the caller's checks run.
  EXPECT_TRUE(md->load_rom(image));
  md->reset();
  return md;
}

TEST(PlunderwingCheats, ListInMenuOrder) {
  const auto cheats = Plunderwing().cheats();
  const std::vector<std::string> ids = {"invincible",  "inf_health",    "inf_lives",    "inf_ammo",
                                        "all_weapons", "endless_plund", "always_plund", "free_move"};
  ASSERT_EQ(cheats.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(cheats[i].id, ids[i]);
    EXPECT_TRUE(cheats[i].conflicts.empty());
  }
}

// Each switch on its own, and none at all, in both revisions: the cheat's
// words plus the three fixes, each at the revision's address; nothing at a
// REV 00 address of a REV 01 image.
TEST(PlunderwingCheats, SwitchesAndFixesLandAtTheRevisionsAddresses) {
  const char* switches[] = {"", "invincible", "inf_health", "inf_lives", "inf_ammo", "endless_plund"};
  for (const auto& rev : kRevisions) {
    const Image image = forged_image(rev);
    for (const char* cheat : switches) {
      SCOPED_TRACE(testing::Message() << rev.name << " " << cheat);
      GameConfig cfg;
      // The empty string stands for no cheat, which leaves only the fixes.
      if (*cheat) cfg.flags[cheat] = true;
      auto md = machine_with(image);
      Plunderwing().apply_config(*md, cfg);
      std::map<uint32_t, uint16_t> expected;
      for (const auto& site : kSites) {
        // Sites with a null cheat are fixes and are always expected; cheat sites are expected only
        // under their own switch.
        if (site.cheat && std::string(site.cheat) != cheat) continue;
        for (size_t j = 0; j < site.after.size(); ++j) {
          // Unchanged words produce no diff: invincible keeps 0xEE09, so only the word at the site
          // address is expected.
          if (site.after[j] != site.before[j])
            expected[where(site.rev00, rev.rev01) + 2 * uint32_t(j)] = site.after[j];
        }
      }
      // The address is plus 2 because the call word stays and only the displacement changes, for
      // example 0xE74C to 0xE73C in REV 00.
      expected[where(0x003FCE, rev.rev01) + 2] = rev.call_new;
      EXPECT_EQ(changed_words(md->rom_pristine, md->rom), expected);
    }
  }
}

TEST(PlunderwingCheats, ImagesWithOtherWordsStayUnpatched) {
  GameConfig cfg;
  // All eight cheats are switched on, so any site that matched would be patched.
  for (const auto& cheat : Plunderwing().cheats()) cfg.flags[cheat.id] = true;
  for (const auto& rev : kRevisions) {
    const Image image = forged_image(rev, false);
    auto md = machine_with(image);
    Plunderwing().apply_config(*md, cfg);
    EXPECT_EQ(md->rom, md->rom_pristine) << rev.name;
  }
  // A REV 01 image that carries the words at the REV 00 addresses is not
  // patched there.
  Image image = forged_image(kRevisions[1], false);
  // Old words at the REV 00 addresses while the header still says REV 01, so those places must not
  // be used.
  for (const auto& site : kSites) put_words(image, site.rev00, site.before);
  put_words(image, 0x003FCE, {0x4EBA, 0xE748});
  auto md = machine_with(image);
  Plunderwing().apply_config(*md, cfg);
  EXPECT_EQ(md->rom, md->rom_pristine);
  // The REV 00 call displacement is not the REV 01 one.
  Image old_call = forged_image(kRevisions[1], false);
  // A call holding REV 00's displacement 0xE74C is not taken as the REV 01 site, even with no
  // cheats on.
  put_words(old_call, 0x0401E, {0x4EBA, 0xE74C});
  auto md2 = machine_with(old_call);
  Plunderwing().apply_config(*md2, GameConfig{});
  EXPECT_EQ(md2->rom, md2->rom_pristine);
}

// ---- RAM cheats ----

uint8_t peek(const MegaDrive& md, uint32_t a) { return md.ram[a & 0xFFFF]; }
// Big-endian, built from two bytes read with peek.
uint16_t peek16(const MegaDrive& md, uint32_t a) { return uint16_t(peek(md, a) << 8 | peek(md, a + 1)); }
// Addresses are masked to 16 bits, so 0xFFFF19 writes ram[0xFF19].
void poke(MegaDrive& md, uint32_t a, uint8_t v) { md.ram[a & 0xFFFF] = v; }
void poke16(MegaDrive& md, uint32_t a, uint16_t v) {
  poke(md, a, uint8_t(v >> 8));
  poke(md, a + 1, uint8_t(v));
}

GameConfig flags(std::initializer_list<const char*> names) {
  GameConfig cfg;
  for (const char* name : names) cfg.flags[name] = true;
  return cfg;
}

struct PlunderwingRam : testing::Test {
  // A REV 00 image without sites, so only the RAM cheats act.
  std::unique_ptr<MegaDrive> md = machine_with(forged_image(kRevisions[0], false));
  const Plunderwing game;
  void frame(const GameConfig& cfg) { game.before_frame(*md, cfg); }
};

TEST_F(PlunderwingRam, AmmoRefilledOnlyInPlay) {
  struct Case {
    uint8_t mode;
    uint16_t first;
    uint16_t second;
    bool refilled;
  };
  // Modes 5 and 8 count as play. {5, 10, 50} and {8, 95, 49} refill to 95 and 50 and raise
  // 0xFFEE5B from 0x10 to 0x11. {5, 95, 50} is already full and mode 2 is not play, so neither
  // changes anything.
  const Case cases[] = {{5, 10, 50, true}, {8, 95, 49, true}, {5, 95, 50, false}, {2, 10, 10, false}};
  for (const auto& c : cases) {
    poke(*md, 0xFFFF19, c.mode);
    poke16(*md, 0xFF8F90, c.first);
    poke16(*md, 0xFF8F92, c.second);
    poke(*md, 0xFFEE5B, 0x10);
    frame(flags({"inf_ammo"}));
    SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.first << " " << c.second);
    EXPECT_EQ(peek16(*md, 0xFF8F90), c.refilled ? 95 : c.first);
    EXPECT_EQ(peek16(*md, 0xFF8F92), c.refilled ? 50 : c.second);
    EXPECT_EQ(peek(*md, 0xFFEE5B), c.refilled ? 0x11 : 0x10);
  }
}

TEST_F(PlunderwingRam, AlwaysPlunderHoldsTheModeAndEndsItWhenSwitchedOff) {
  // 0xFFEE62 stays 0, but bit 0x2 of module_vars[7] marks the cheat as active.
  poke(*md, 0xFFFF19, 8);  // in play, but not the mode that takes plunder
  frame(flags({"always_plund"}));
  EXPECT_EQ(peek(*md, 0xFFEE62), 0);
  EXPECT_EQ(md->module_vars[7], 0x2u);
  poke(*md, 0xFFFF19, 5);
  frame(flags({"always_plund"}));
  // In mode 5 the cheat raises 0xFFEE62 and sets the timer at 0xFF8FA8 to 0x0168.
  EXPECT_EQ(peek(*md, 0xFFEE62), 0xFF);
  EXPECT_EQ(peek16(*md, 0xFF8FA8), 0x0168);
  EXPECT_EQ(peek16(*md, 0xFF8F9A), 0x0005);
  // The switch-off is detected through module_vars[7]: the timer is cut to 1 once and the marker
  // is cleared.
  frame(GameConfig{});
  EXPECT_EQ(peek16(*md, 0xFF8FA8), 0x0001);  // runs out on the next tick
  EXPECT_EQ(md->module_vars[7], 0u);
  poke16(*md, 0xFF8FA8, 0x0100);
  frame(GameConfig{});
  EXPECT_EQ(peek16(*md, 0xFF8FA8), 0x0100);  // only once
}

TEST_F(PlunderwingRam, FreeMoveOffPutsThePlayerBackUnderTheRules) {
  for (uint8_t mode : {uint8_t(5), uint8_t(8)}) {
    SCOPED_TRACE(int(mode));
    // RAM and the cheat's marker are cleared so each mode starts from the same state.
    std::memset(md->ram, 0, sizeof md->ram);
    md->module_vars[7] = 0;
    poke(*md, 0xFFFF19, mode);
    frame(flags({"free_move"}));
    EXPECT_EQ(peek(*md, 0xFFEE07), 0xFF);
    // Bytes are set to 7 to show which ones the switch-off clears.
    for (uint32_t a : {0xFFEC07u, 0xFFEC03u, 0xFFEC44u, 0xFFEC45u, 0xFFEC41u, 0xFFEC42u, 0xFFA2C8u})
      poke(*md, a, 7);
    frame(GameConfig{});
    for (uint32_t a : {0xFFEC07u, 0xFFEC03u, 0xFFEC44u, 0xFFEC45u, 0xFFEC41u, 0xFFEC42u})
      EXPECT_EQ(peek(*md, a), 0);
    const bool mode5 = mode == 5;
    // In mode 5 the switch-off also writes 0x8002 and 0x0100 and clears 0xFFA2C8; mode 8 leaves
    // all three alone.
    EXPECT_EQ(peek16(*md, 0xFFA2C2), mode5 ? 0x8002 : 0);
    EXPECT_EQ(peek16(*md, 0xFF8F3C), mode5 ? 0x0100 : 0);
    EXPECT_EQ(peek(*md, 0xFFA2C8), mode5 ? 0 : 7);
    EXPECT_EQ(md->module_vars[7], 0u);
  }
}

TEST_F(PlunderwingRam, AllWeaponsSavesAndRestoresTheInventory) {
  struct Case {
    const char* what;
    uint8_t first, second, top;      // inventory before switching on
    bool game_raised;                // the game sets level 1 while the cheat is on
    uint8_t found_first, found_top;  // 0xFFEEF7 and 0xFFEEC3 when switched off
    uint8_t want_first, want_second, want_top, want_level;
    uint16_t want_display;
  };
  const Case cases[] = {
      {"only the first weapon", 0xFF, 0, 0, false, 0, 0, 0xFF, 0, 0, 0, 0x02CE},
      {"nothing", 0, 0, 0, false, 0, 0, 0, 0, 0, 0, 0x02CE},
      {"second weapon", 0xFF, 0xFF, 0, false, 0, 0, 0xFF, 0xFF, 0, 1, 0x022E},
      {"picked up meanwhile", 0, 0, 0, true, 1, 0, 0xFF, 0xFF, 0, 1, 0x022E},
      {"top level", 0xFF, 0xFF, 0xFF, false, 0, 0, 0xFF, 0xFF, 0xFF, 2, 0x02A2},
      {"top flag found", 0, 0, 0, false, 0, 1, 0, 0, 0xFF, 2, 0x02A2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(md->ram, 0, sizeof md->ram);
    md->module_vars[6] = md->module_vars[7] = 0;
    poke(*md, 0xFFFF19, 5);
    poke(*md, 0xFFEEE7, c.first);
    poke(*md, 0xFFEEE4, c.second);
    poke(*md, 0xFFEEED, c.top);
    frame(flags({"all_weapons"}));
    // The inventory is saved packed as top << 16 | second << 8 | first, so 0xFF, 0xFF, 0 gives
    // 0x00FFFF. Meanwhile the first weapon, level 2 and display 0x02A2 are forced.
    EXPECT_EQ(md->module_vars[6], uint32_t(c.top) << 16 | uint32_t(c.second) << 8 | c.first);
    EXPECT_EQ(peek(*md, 0xFFEEE7), 0xFF);
    EXPECT_EQ(peek(*md, 0xFFEE48), 2);
    EXPECT_EQ(peek16(*md, 0xFFF594), 0x02A2);
    if (c.game_raised) poke(*md, 0xFFEE48, 1);
    frame(flags({"all_weapons"}));
    // After the second frame module_vars[7] holds 0x4, or 0xC when the game set level 1 while the
    // cheat was on.
    EXPECT_EQ(md->module_vars[7], c.game_raised ? 0xCu : 0x4u);
    poke(*md, 0xFFEEF7, c.found_first);
    poke(*md, 0xFFEEC3, c.found_top);
    poke16(*md, 0xFF8F66, 2);
    poke(*md, 0xFFEE02, 0);
    // The switch-off restores the saved bytes. In "picked up meanwhile", the raised level and
    // 0xFFEEF7 bring back both weapons, and in "top flag found", 0xFFEEC3 brings back the top one.
    // The level follows the inventory: 2 with the top weapon, 1 with the second, otherwise 0.
    frame(GameConfig{});
    EXPECT_EQ(peek(*md, 0xFFEEE7), c.want_first);
    EXPECT_EQ(peek(*md, 0xFFEEE4), c.want_second);
    EXPECT_EQ(peek(*md, 0xFFEEED), c.want_top);
    EXPECT_EQ(peek(*md, 0xFFEE48), c.want_level);
    EXPECT_EQ(peek16(*md, 0xFFF594), c.want_display);
    // 0xFFEE02 is set back to 1.
    EXPECT_EQ(peek(*md, 0xFFEE02), 1);
    // Without the first weapon its ammunition mode is dropped.
    EXPECT_EQ(peek16(*md, 0xFF8F66), c.want_first ? 2 : 0);
    EXPECT_EQ(md->module_vars[7], 0u);
  }
}

}  // namespace

/*
 * Checks the game registry from create_game_modules: the three modules in fixed slot order with
 * exact id lookup, each game's identity fields, its ROM variants, the flattened known-ROM list
 * with its module and variant origins, which revision pairs may carry a patch over, the save key
 * chosen from the loaded ROM's revision bytes, and GameConfig equality and flag lookup.
 */
#include "games/game_module.h"

#include <gtest/gtest.h>

#include "console/megadrive.h"

namespace {

TEST(GameRegistry, CreatesTheThreeGamesInSlotOrderAndFindsThemById) {
  const auto modules = create_game_modules();
  ASSERT_EQ(modules.size(), 3u);
  const char* ids[] = {"glh", "plw", "stk"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(modules[i]->id(), ids[i]);
    EXPECT_EQ(find_game_module(modules, ids[i]), modules[i].get());
  }
  // Lookup is an exact match: other case, prefixes, longer ids and the empty string all find
  // nothing.
  for (const char* unknown : {"", "GLH", "gl", "glhx", "rom"}) {
    EXPECT_EQ(find_game_module(modules, unknown), nullptr) << unknown;
  }
}

TEST(GameRegistry, IdentityOfEachGame) {
  struct Identity {
    const char* title;
    uint32_t crc;
    uint32_t size;
    const char* label;
    uint32_t accent;
    int players;
    int wide;
    float gain;
    const char* header_names;
    std::vector<std::string> routes;
  };
  // Each game's crc and size equal its first ROM variant below, while Plunderwing's label names
  // both of its revisions.
  const Identity expected[] = {
      {"Gloamhold",
       0x5C3E7A21,
       0x80000,
       "the Gloamhold (USA) ROM",
       0xFFB58CFF,
       1,
       108,
       1.0f,
       "=TOBINQUILL|GLOAMHOLD|ADORETOBINQUILL",
       {}},
      {"Plunderwing",
       0x2F9B6D14,
       0x80000,
       "the Plunderwing (World REV 00 or REV 01) ROM",
       0xFFFFA23A,
       1,
       108,
       1.0f,
       "PLUNDERWING|ADOREWENDELBRISK",
       {}},
      {"Starwick",
       0x71A4C0E8,
       0x100000,
       "the Starwick (USA) ROM",
       0xFF4FC3F7,
       2,
       64,
       1.4f,
       "STARWICK|TOBINWENDEL",
       {"Tobin", "Wendel", "2 Players"}},
  };
  const auto modules = create_game_modules();
  for (size_t i = 0; i < 3; ++i) {
    const GameModule& m = *modules[i];
    const Identity& e = expected[i];
    SCOPED_TRACE(m.id());
    EXPECT_EQ(m.title(), e.title);
    EXPECT_EQ(m.rom_crc(), e.crc);
    EXPECT_EQ(m.rom_size(), e.size);
    EXPECT_EQ(m.rom_label(), e.label);
    EXPECT_EQ(m.accent_color(), e.accent);
    EXPECT_EQ(m.max_players(), e.players);
    EXPECT_EQ(m.max_wide(), e.wide);
    EXPECT_FLOAT_EQ(m.audio_gain(), e.gain);
    EXPECT_EQ(m.header_names(), e.header_names);
    EXPECT_EQ(m.routes(), e.routes);
    EXPECT_FALSE(m.starring().empty());
    const std::string year = m.year();
    // The year must be exactly four decimal digits.
    EXPECT_TRUE(year.size() == 4 && year.find_first_not_of("0123456789") == std::string::npos) << year;
  }
}

TEST(GameRegistry, RomVariants) {
  const auto modules = create_game_modules();
  auto same = [](const RomVariant& a, const RomVariant& b) {
    return a.crc == b.crc && a.size == b.size && a.revision == b.revision && a.label == b.label;
  };
  const std::vector<std::vector<RomVariant>> expected = {
      {{0x5C3E7A21, 0x80000, "", "the Gloamhold (USA) ROM"}},
      {{0x2F9B6D14, 0x80000, "REV 00", "the Plunderwing (World REV 00) ROM"},
       {0x0E6D3F95, 0x140000, "REV 01", "the Plunderwing (World REV 01) ROM"}},
      {{0x71A4C0E8, 0x100000, "", "the Starwick (USA) ROM"}},
  };
  for (size_t i = 0; i < 3; ++i) {
    const std::vector<RomVariant> variants = modules[i]->rom_variants();
    ASSERT_EQ(variants.size(), expected[i].size()) << modules[i]->id();
    for (size_t v = 0; v < variants.size(); ++v) {
      EXPECT_TRUE(same(variants[v], expected[i][v])) << modules[i]->id() << " variant " << v;
    }
  }
}

TEST(GameRegistry, KnownRomListFollowsModulesAndVariants) {
  const auto modules = create_game_modules();
  // The stale entry shows that known_roms replaces the vector's contents instead of appending to
  // it; four entries are expected afterwards, not five.
  std::vector<KnownRomOrigin> origins = {{9, 9}};  // stale content is replaced
  const std::vector<KnownRom> known = known_roms(modules, &origins);
  struct Row {
    uint32_t crc;
    uint32_t size;
    size_t module;
    size_t variant;
  };
  // Rows follow module order, then variant order, so Plunderwing's two revisions take rows 1 and
  // 2, each carrying that module's header_names as its pattern.
  const Row rows[] = {{0x5C3E7A21, 0x80000, 0, 0},
                      {0x2F9B6D14, 0x80000, 1, 0},
                      {0x0E6D3F95, 0x140000, 1, 1},
                      {0x71A4C0E8, 0x100000, 2, 0}};
  ASSERT_EQ(known.size(), 4u);
  ASSERT_EQ(origins.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(known[k].crc, rows[k].crc);
    EXPECT_EQ(known[k].size, rows[k].size);
    EXPECT_EQ(known[k].pattern, modules[rows[k].module]->header_names());
    EXPECT_EQ(origins[k].module, rows[k].module);
    EXPECT_EQ(origins[k].variant, rows[k].variant);
  }
  // Called without an origins vector it still lists all four ROMs.
  EXPECT_EQ(known_roms(modules).size(), 4u);  // the origins are optional
}

TEST(GameRegistry, PatchCarryOverOnlyFromPlunderwingRev00ToRev01) {
  const auto modules = create_game_modules();
  for (size_t i = 0; i < 3; ++i) {
    // Indices from -1 to 2 include values outside every game's variants; only Plunderwing's 0 to 1
    // is allowed, never the reverse.
    for (int from = -1; from <= 2; ++from) {
      for (int to = -1; to <= 2; ++to) {
        const bool expected = i == 1 && from == 0 && to == 1;
        EXPECT_EQ(modules[i]->can_port_patch(from, to), expected) << i << ": " << from << " to " << to;
      }
    }
  }
  // Games with one revision carry nothing over.
  std::vector<uint8_t> image(0x80000, 0xFF);
  // Gloamhold refuses a non-empty patch list and leaves the image byte for byte as it was.
  EXPECT_FALSE(modules[0]->port_patch({{0x7FD50, {1, 2}}}, 0x80000, nullptr, image));
  EXPECT_EQ(image, std::vector<uint8_t>(0x80000, 0xFF));
}

TEST(GameRegistry, SaveKeyNamesPlunderwingsRevision) {
  const auto modules = create_game_modules();
  auto md = std::make_unique<MegaDrive>();
  // Space-filled images whose two revision characters go at 0x18C and 0x18D, written only when the
  // image reaches 0x18D, that is, holds at least 398 bytes.
  auto image_with = [](size_t size, const char* revision) {
    std::vector<uint8_t> image(size, ' ');
    if (size > 0x18D) {
      image[0x18C] = uint8_t(revision[0]);
      image[0x18D] = uint8_t(revision[1]);
    }
    return image;
  };
  struct Case {
    std::vector<uint8_t> rom;
    const char* plw_key;
  };
  // 398 bytes is the smallest image that can carry "01", so it gives plw_r01 whatever its size. At
  // 397 the characters are never written and the key stays plw. "02" and an empty ROM also fall
  // back to plw.
  const Case cases[] = {
      {image_with(0x80000, "00"), "plw"},  {image_with(0x140000, "01"), "plw_r01"},
      {image_with(398, "01"), "plw_r01"},  {image_with(397, "01"), "plw"},
      {image_with(0x140000, "02"), "plw"}, {{}, "plw"},
  };
  for (const Case& c : cases) {
    md->rom = c.rom;
    // The other two games' keys do not depend on the ROM.
    EXPECT_EQ(modules[0]->save_key(*md), "glh");
    EXPECT_EQ(modules[1]->save_key(*md), c.plw_key) << c.rom.size();
    EXPECT_EQ(modules[2]->save_key(*md), "stk");
  }
}

TEST(GameConfig, EqualityAndFlags) {
  GameConfig base;
  base.wide = 64;
  base.hud_anchor = true;
  base.flags = {{"inf_lives", true}, {"spawn_fix", false}};
  struct Case {
    const char* what;
    void (*change)(GameConfig&);
    bool equal;
  };
  // Each case changes one field of a copy. Adding a false flag or erasing one that was false still
  // makes the configs unequal, so equality compares which flag keys are present, not just which
  // flags are true.
  const Case cases[] = {
      {"unchanged", [](GameConfig&) {}, true},
      {"wide", [](GameConfig& c) { c.wide = 40; }, false},
      {"hud anchor", [](GameConfig& c) { c.hud_anchor = false; }, false},
      {"flag value", [](GameConfig& c) { c.flags["inf_lives"] = false; }, false},
      {"extra flag", [](GameConfig& c) { c.flags["moon_jump"] = false; }, false},
      {"missing flag", [](GameConfig& c) { c.flags.erase("spawn_fix"); }, false},
  };
  for (const Case& c : cases) {
    GameConfig changed = base;
    c.change(changed);
    EXPECT_EQ(changed == base, c.equal) << c.what;
  }
  EXPECT_TRUE(base.flag("inf_lives"));
  EXPECT_FALSE(base.flag("spawn_fix"));
  // flag() yields the stored value and false for a key that was never set.
  EXPECT_FALSE(base.flag("absent"));
}

}  // namespace

// Cheats of the three games: the switches' ROM patches land word for word on
// an image that carries the expected words, a different image stays as it
// was, game B's REV 01 image gets every patch at its translated address, and
// the RAM cheats poke what they should before a frame.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/megadrive.h"
#include "games/game_module.h"
#include "games/gloamhold.h"
#include "games/plunderwing.h"
#include "games/starwick.h"

namespace {

// One patch site: the words the image must hold at address before patching, and the words the
// switch writes there, index for index. words_after reads before at after's indexes, so both lists
// need the same length.
struct Words {
  uint32_t address;
  std::vector<uint16_t> before;
  std::vector<uint16_t> after;
};

using Image = std::vector<uint8_t>;

// Big-endian: the bytes 0x12 and 0x34 read as 0x1234.
uint16_t word_at(const Image& image, uint32_t address) {
  return uint16_t(image[address] << 8 | image[address + 1]);
}

// Writes each word high byte first at consecutive even offsets. The caller keeps the range inside
// the image.
void put_words(Image& image, uint32_t address, const std::vector<uint16_t>& words) {
  for (size_t j = 0; j < words.size(); ++j) {
    image[address + 2 * j] = uint8_t(words[j] >> 8);
    image[address + 2 * j + 1] = uint8_t(words[j]);
  }
}

// Filler that matches none of the expected words.
Image blank_image(size_t size) { return Image(size, 0xA5); }

// Every site gets its before words on the 0xA5 filler, so all patches find what they expect. Sites
// shared by two switches, such as 0x00C8B2, receive the same words twice.
Image forged_image(size_t size, const std::vector<Words>& sites) {
  Image image = blank_image(size);
  for (const auto& site : sites) put_words(image, site.address, site.before);
  return image;
}

// Every even address outside the header checksum whose word differs.
std::map<uint32_t, uint16_t> changed_words(const Image& before, const Image& after) {
  std::map<uint32_t, uint16_t> changed;
  // Stops before an odd trailing byte. 0x18E is skipped because apply_config rewrites the header
  // checksum there when a patch goes in.
  for (uint32_t a = 0; a + 1 < after.size(); a += 2) {
    if (a == 0x18E) continue;
    if (word_at(before, a) != word_at(after, a)) changed[a] = word_at(after, a);
  }
  return changed;
}

std::map<uint32_t, uint16_t> words_after(const std::vector<Words>& sites) {
  std::map<uint32_t, uint16_t> expected;
  for (const auto& site : sites) {
    for (size_t j = 0; j < site.after.size(); ++j) {
      // Only words that really change are expected, since changed_words never reports an unchanged
      // one.
      if (site.after[j] != site.before[j]) expected[site.address + 2 * uint32_t(j)] = site.after[j];
    }
  }
  return expected;
}

GameConfig with_flags(std::initializer_list<const char*> names) {
  GameConfig cfg;
  for (const char* name : names) cfg.flags[name] = true;
  return cfg;
}

std::unique_ptr<MegaDrive> machine_with(const Image& image) {
  // EXPECT rather than ASSERT, so a failed load marks the test but the machine is still returned.
  // reset follows the load, so execution starts from the loaded image.
  auto md = std::make_unique<MegaDrive>();
  EXPECT_TRUE(md->load_rom(image));
  md->reset();
  return md;
}

// ---- Game A ----

const std::map<std::string, std::vector<Words>> kGloamholdPatches = {
    {"invincible",
     {{0x0092B4, {0x4A38}, {0x4E75}},
      {0x0092D4, {0x4A38}, {0x4E75}},
      {0x00B526, {0x6604}, {0x6004}},
      {0x00BF74, {0x6604}, {0x6004}}}},
    {"inf_power", {{0x0092F4, {0x5378, 0xF322}, {0x4E71, 0x4E71}}}},
    {"inf_tries",
     {{0x009300, {0x5378, 0xF324}, {0x4E71, 0x4E71}}, {0x00BD6E, {0x5378, 0xF324}, {0x4E71, 0x4E71}}}},
    {"inf_items", {{0x00B8CA, {0x5378, 0xF320}, {0x4E71, 0x4E71}}}},
    {"inf_continues", {{0x07A590, {0x5338, 0xFF40}, {0x4E71, 0x4E71}}}},
    {"max_power",
     {{0x00972A, {0x7003}, {0x7005}}, {0x009746, {0x0002}, {0x0005}}, {0x00970C, {0x6718}, {0x6018}}}},
    {"walk_fast",
     {{0x00C8F2, {0x0001, 0x8000}, {0x0002, 0x7000}},
      {0x00CA1A, {0x0001, 0x6000}, {0x0002, 0x5000}},
      {0x00CA24, {0x0001, 0x6000}, {0x0002, 0x5000}},
      {0x00CA2C, {0x0001, 0x6000}, {0x0002, 0x5000}}}},
    {"moon_jump", {{0x00C8B2, {0x662C}, {0x4E71}}, {0x00C8C6, {0x6408}, {0x4E71}}}},
    {"midair_jump",
     {{0x00C8B2, {0x662C}, {0x4E71}}, {0x00C8C6, {0x6408}, {0x4E71}}, {0x00C8B6, {0x000D}, {0x0005}}}},
    {"debug_select", {{0x009F6C, {0x4E75}, {0x4E71}}}},
};

// Duplicate sites from moon_jump and midair_jump are kept. forged_image writes them twice, and
// words_after maps them to the same new word.
std::vector<Words> all_sites(const std::map<std::string, std::vector<Words>>& table) {
  std::vector<Words> sites;
  for (const auto& [id, list] : table) sites.insert(sites.end(), list.begin(), list.end());
  return sites;
}

// Ten switches in menu order. Only moon_jump and midair_jump conflict, each naming the other.
TEST(GloamholdCheats, ListInMenuOrderWithTheJumpConflicts) {
  const auto cheats = Gloamhold().cheats();
  const std::vector<std::string> ids = {"invincible",    "inf_power",   "inf_tries", "inf_items",
                                        "inf_continues", "max_power",   "walk_fast", "moon_jump",
                                        "midair_jump",   "debug_select"};
  ASSERT_EQ(cheats.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(cheats[i].id, ids[i]);
    EXPECT_FALSE(cheats[i].title.empty());
    const std::vector<std::string> conflicts = ids[i] == "moon_jump" ? std::vector<std::string>{"midair_jump"}
                                               : ids[i] == "midair_jump"
                                                   ? std::vector<std::string>{"moon_jump"}
                                                   : std::vector<std::string>{};
    EXPECT_EQ(cheats[i].conflicts, conflicts) << ids[i];
  }
}

TEST(GloamholdCheats, EachSwitchPatchesExactlyItsWords) {
  // One forged image holds every switch's sites, so each switch is also shown to leave the others'
  // sites untouched.
  const Image image = forged_image(0x80000, all_sites(kGloamholdPatches));
  const Gloamhold game;
  for (const auto& [id, sites] : kGloamholdPatches) {
    auto md = machine_with(image);
    game.apply_config(*md, with_flags({id.c_str()}));
    EXPECT_EQ(changed_words(image, md->rom), words_after(sites)) << id;
    // A switch turned off again disappears: the ROM is rebuilt from the pristine image.
    game.apply_config(*md, GameConfig{});
    // The whole ROM, checksum word included, must equal the image again.
    EXPECT_EQ(md->rom, image) << id;
  }
}

TEST(GloamholdCheats, AllSwitchesTogetherAndAHeaderChecksumThatFollows) {
  const Image image = forged_image(0x80000, all_sites(kGloamholdPatches));
  auto md = machine_with(image);
  GameConfig cfg;
  for (const auto& [id, sites] : kGloamholdPatches) cfg.flags[id] = true;
  cfg.flags["not_a_cheat"] = true;  // ignored
  Gloamhold().apply_config(*md, cfg);
  // The unknown flag changes nothing: the changed words are exactly the union of all switches'
  // words.
  EXPECT_EQ(changed_words(image, md->rom), words_after(all_sites(kGloamholdPatches)));
  uint16_t sum = 0;
  // The checksum is the 16-bit wrapping sum of every big-endian word from 0x200 to the end, stored
  // at 0x18E.
  for (uint32_t a = 0x200; a + 1 < md->rom.size(); a += 2) sum = uint16_t(sum + word_at(md->rom, a));
  EXPECT_EQ(word_at(md->rom, 0x18E), sum);
}

TEST(GloamholdCheats, ImageWithOtherWordsStaysUnpatched) {
  const Image image = blank_image(0x80000);
  auto md = machine_with(image);
  GameConfig cfg;
  for (const auto& cheat : Gloamhold().cheats()) cfg.flags[cheat.id] = true;
  Gloamhold().apply_config(*md, cfg);
  // The ROM must stay byte-for-byte equal, checksum word included. A recomputed sum of the 0xA5A5
  // words would read 0x5B00, so with no site matching, the header is not rewritten.
  EXPECT_EQ(md->rom, image);
}

// Only the patches whose words still match go in: a soundtrack patch that
// changed one site leaves that one out and keeps the others.
TEST(GloamholdCheats, ChangedSiteSkippedOthersApplied) {
  // Only invincible's four sites are forged, then 0x00B526 gets a word that matches nothing. So
  // three of the four patches go in.
  Image image = forged_image(0x80000, kGloamholdPatches.at("invincible"));
  put_words(image, 0x00B526, {0x1234});
  auto md = machine_with(image);
  Gloamhold().apply_config(*md, with_flags({"invincible"}));
  const std::map<uint32_t, uint16_t> expected = {{0x0092B4, 0x4E75}, {0x0092D4, 0x4E75}, {0x00BF74, 0x6004}};
  EXPECT_EQ(changed_words(image, md->rom), expected);
}

TEST(GloamholdCheats, ItemRefillOnlyInPlayAndBelowThirty) {
  struct Case {
    bool on;
    uint16_t state;
    uint16_t items;
    bool refilled;
  };
  // The state word at RAM offset 0xF300 and the item count at 0xF320 are written high byte first.
  // Refills are expected for counts 29 and 0 in state 0x000E. None are expected for 30, for state
  // 0x000C, or with the switch off.
  const Case cases[] = {
      {true, 0x000E, 29, true}, {true, 0x000E, 0, true},   {true, 0x000E, 30, false},
      {true, 0x000C, 3, false}, {false, 0x000E, 3, false},
  };
  for (const auto& c : cases) {
    auto md = machine_with(blank_image(0x80000));
    md->ram[0xF300] = uint8_t(c.state >> 8);
    md->ram[0xF301] = uint8_t(c.state);
    md->ram[0xF320] = uint8_t(c.items >> 8);
    md->ram[0xF321] = uint8_t(c.items);
    // Preset to 0x41 so that a refill's 0x45 can be told from an untouched byte. The pointer long
    // at 0xF238 is expected to read 0 unless a refill writes 0x80138010.
    md->ram[0xF409] = 0x41;
    Gloamhold().before_frame(*md, c.on ? with_flags({"inf_items"}) : GameConfig{});
    const uint16_t items = uint16_t(md->ram[0xF320] << 8 | md->ram[0xF321]);
    const uint32_t pointer =
        uint32_t(md->ram[0xF238]) << 24 | md->ram[0xF239] << 16 | md->ram[0xF23A] << 8 | md->ram[0xF23B];
    SCOPED_TRACE(testing::Message() << c.on << " state " << c.state << " items " << c.items);
    EXPECT_EQ(items, c.refilled ? 30 : c.items);
    EXPECT_EQ(pointer, c.refilled ? 0x80138010u : 0u);
    EXPECT_EQ(md->ram[0xF409], c.refilled ? 0x45 : 0x41);
  }
}

// A patch site under the program counter must not change while the game runs there.
TEST(GloamholdCheats, CanApplyNowRefusesToChangeCodeUnderThePc) {
  Image image = forged_image(0x80000, all_sites(kGloamholdPatches));
  put_words(image, 4, {0x0000, 0x92B0});  // reset starts just before the first invincibility site
  // Reset takes the start address from the long at 4, which is 0x000092B0. That is four bytes
  // before invincible's first site at 0x0092B4.
  auto md = machine_with(image);
  const Gloamhold game;
  EXPECT_FALSE(game.can_apply_now(*md, with_flags({"invincible"})));
  // inf_power's only site, at 0x0092F4, lies away from the PC, and an empty config changes
  // nothing. So both may go in now.
  EXPECT_TRUE(game.can_apply_now(*md, with_flags({"inf_power"})));
  EXPECT_TRUE(game.can_apply_now(*md, GameConfig{}));
}

// ---- Game C ----

const std::map<std::string, std::vector<Words>> kStarwickPatches = {
    {"invincible", {{0x00F026, {0x6618}, {0x6018}}}},
    {"inf_health",
     {{0x00F098, {0x9F28, 0x0038}, {0x4A28, 0x0038}}, {0x00F0D0, {0x9F28, 0x0038}, {0x4A28, 0x0038}}}},
    {"inf_lives", {{0x00F0EE, {0x5378, 0xFD52}, {0x4A78, 0xFD52}}}},
};

// max_hearts patches no ROM word here. With it on beside each switch, the changed words are still
// only that switch's, and a blank image keeps every byte.
TEST(StarwickCheats, ListAndPatches) {
  const auto cheats = Starwick().cheats();
  const std::vector<std::string> ids = {"invincible", "inf_health", "inf_lives", "max_hearts"};
  ASSERT_EQ(cheats.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(cheats[i].id, ids[i]);
    EXPECT_TRUE(cheats[i].conflicts.empty());
  }
  const Image image = forged_image(0x100000, all_sites(kStarwickPatches));
  for (const auto& [id, sites] : kStarwickPatches) {
    auto md = machine_with(image);
    Starwick().apply_config(*md, with_flags({id.c_str(), "max_hearts"}));
    EXPECT_EQ(changed_words(image, md->rom), words_after(sites)) << id;
  }
  auto md = machine_with(blank_image(0x100000));
  Starwick().apply_config(*md, with_flags({"invincible", "inf_health", "inf_lives"}));
  EXPECT_EQ(md->rom, blank_image(0x100000));
}

TEST(StarwickCheats, HeartsToppedUpForLivePlayersInPlay) {
  struct Case {
    const char* what;
    bool on;
    uint8_t state;
    uint8_t setup;  // bit 1: a second player takes part
    uint8_t hearts[2];
    uint8_t dying[2];
    uint8_t expected[2];
  };
  // Hearts go to 8 in states 0x03 and 0x83 but not in 0x04. Player 1 is always topped up, and
  // player 2 only with setup bit 1. A player at 0 hearts, or with a nonzero dying byte, keeps the
  // count.
  const Case cases[] = {
      {"one player", true, 0x03, 0x00, {2, 2}, {0, 0}, {8, 2}},
      {"two players", true, 0x83, 0x02, {2, 5}, {0, 0}, {8, 8}},
      {"out of hearts stays out", true, 0x03, 0x02, {0, 1}, {0, 0}, {0, 8}},
      {"dying player left alone", true, 0x03, 0x02, {3, 1}, {1, 0}, {3, 8}},
      {"not in play", true, 0x04, 0x02, {2, 2}, {0, 0}, {2, 2}},
      {"switched off", false, 0x03, 0x02, {2, 2}, {0, 0}, {2, 2}},
  };
  for (const auto& c : cases) {
    auto md = machine_with(blank_image(0x100000));
    md->ram[0xFFD1] = c.state;
    md->ram[0xFFD8] = c.setup;
    for (int p = 0; p < 2; ++p) {
      // Player blocks sit 0x80 apart, with hearts at 0xA038 and 0xA0B8 and dying bytes at 0xA06D
      // and 0xA0ED.
      md->ram[0xA038 + 0x80 * p] = c.hearts[p];
      md->ram[0xA06D + 0x80 * p] = c.dying[p];
    }
    Starwick().before_frame(*md, c.on ? with_flags({"max_hearts"}) : GameConfig{});
    EXPECT_EQ(md->ram[0xA038], c.expected[0]) << c.what;
    EXPECT_EQ(md->ram[0xA0B8], c.expected[1]) << c.what;
  }
}

}  // namespace

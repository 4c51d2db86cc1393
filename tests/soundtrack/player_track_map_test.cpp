/*
 * Tests soundtrack_track_map, which loads a ROM image, boots a game's jukebox and asks for each
 * listed piece of music, turning the pack command writes the sound driver makes into a map from
 * music id to pack track and flag. ScriptedDriverModule plays the game: jukebox_boot replays
 * boot_writes and counts boots, and request_music replays the writes scripted for an id or refuses
 * one id. Its other GameModule hooks do nothing. Per the expectations, a command word's low byte
 * is the track, a high byte of 0x12 sets the flag and 0x11 clears it, and commands count only
 * while the arm address holds kPackArmWord.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "soundtrack/player.h"
#include "soundtrack/track_map.h"

namespace {

// One scripted bus write; when word is false, bus_write8 gets only the value's low byte.
struct DriverWrite {
  unsigned address;
  uint16_t value;
  bool word = true;
};

// A game whose patched sound driver writes the scripted pack commands for each piece of music.
class ScriptedDriverModule final : public GameModule {
 public:
  std::vector<JukeboxTrack> list;
  std::map<int, std::vector<DriverWrite>> writes;
  // The id whose request_music returns false; -1 matches no id used in these tests.
  int refuses_id = -1;
  // Written while the game boots, before any piece is asked for.
  std::vector<DriverWrite> boot_writes;
  // Mutable so the const jukebox_boot can count how often the map builder booted the game.
  mutable int boots = 0;

  std::string id() const override { return "glh"; }
  std::string title() const override { return "Test"; }
  std::string starring() const override { return {}; }
  std::string year() const override { return "1994"; }
  uint32_t rom_crc() const override { return 0; }
  std::string rom_label() const override { return {}; }
  std::string header_names() const override { return {}; }
  uint32_t accent_color() const override { return 0xFFFFFFFF; }
  void apply_config(MegaDrive&, const GameConfig&) const override {}
  bool can_apply_now(const MegaDrive&, const GameConfig&) const override { return true; }
  void before_frame(MegaDrive&, const GameConfig&) const override {}
  void after_frame(MegaDrive&, const GameConfig&, WideView&) const override {}
  std::vector<CheatDef> cheats() const override { return {}; }
  std::vector<LevelEntry> levels() const override { return {}; }
  bool start_level(MegaDrive&, const GameConfig&, int, int) const override { return false; }
  std::vector<JukeboxTrack> tracks() const override { return list; }
  void jukebox_boot(MegaDrive& md) const override {
    ++boots;
    for (const DriverWrite& write : boot_writes) md.bus_write16(write.address, write.value);
  }
  void play_track(MegaDrive&, int) const override {}
  void stop_sound(MegaDrive&) const override {}
  bool request_music(MegaDrive& md, int music) const override {
    if (music == refuses_id) return false;
    const auto found = writes.find(music);
    // An id with nothing scripted is still accepted, so its driver simply writes no command.
    if (found == writes.end()) return true;
    for (const DriverWrite& write : found->second) {
      if (write.word) {
        md.bus_write16(write.address, write.value);
      } else {
        md.bus_write8(write.address, uint8_t(write.value));
      }
    }
    return true;
  }
  std::vector<AchievementDef> achievements() const override { return {}; }
  void check_achievements(const MegaDrive&, AchievementTracker&) const override {}
};

constexpr unsigned kArm = kPackArmAddress;
constexpr unsigned kCommand = kPackCommandAddress;

TEST(SoundtrackTrackMap, RecordsTheLastPlayRequestOfEveryPieceOfMusic) {
  ScriptedDriverModule module;
  // Id 9 sits before 7 and id 8 after it, so list order, not id order, decides what a refusal cuts
  // off.
  module.list = {{1, "a", true}, {2, "b", true}, {3, "effect", false}, {4, "c", true}, {5, "d", true},
                 {6, "e", true}, {9, "f", true}, {7, "g", true},       {8, "h", true}};
  module.writes = {
      {1, {{kArm, kPackArmWord}, {kCommand, 0x1105}}},
      {2, {{kCommand, 0x1207}}},  // still armed from the first piece
      {3, {{kCommand, 0x1108}}},  // sound effects are not asked
      {4, {{kCommand, 0x1103}, {kCommand, 0x1300}, {kCommand, 0x1580}}},
      {5, {{kCommand, 0x1100}}},  // track 0 asks for nothing
      {6, {{kArm, 0}, {kCommand, 0x1109}, {kArm, kPackArmWord, false}, {kCommand, 0x110A, false}}},
      {9, {{kArm, kPackArmWord}, {kCommand, 0x12FF}}},
      {8, {{kCommand, 0x1104}}},
  };
  module.refuses_id = 7;  // pieces after a refused request are not asked

  const SoundtrackTrackMap map = soundtrack_track_map(module, std::vector<uint8_t>(0x20000, 0));
  // Id 4 keeps 0x1103 because 0x1300 and 0x1580 are not play requests; id 9 maps 0x12FF to track
  // 255 with the flag set.
  const SoundtrackTrackMap expected = {{1, {5, false}}, {2, {7, true}}, {4, {3, false}}, {9, {255, true}}};
  EXPECT_EQ(map, expected);
  // One boot serves the whole list, not one per piece.
  EXPECT_EQ(module.boots, 1);
}

TEST(SoundtrackTrackMap, HearsTheArmingWordWrittenWhileTheGameBoots) {
  // A driver that arms once at start-up and then only sends play commands.
  ScriptedDriverModule module;
  module.list = {{1, "a", true}, {2, "b", true}};
  // The arm word lands during jukebox_boot, and later play commands are still heard under it.
  module.boot_writes = {{kArm, kPackArmWord}};
  module.writes = {{1, {{kCommand, 0x1204}}}, {2, {{kCommand, 0x1106}}}};
  const SoundtrackTrackMap map = soundtrack_track_map(module, std::vector<uint8_t>(0x20000, 0));
  const SoundtrackTrackMap expected = {{1, {4, true}}, {2, {6, false}}};
  EXPECT_EQ(map, expected);
}

TEST(SoundtrackTrackMap, AnImageThatDoesNotLoadGivesNothing) {
  ScriptedDriverModule module;
  module.list = {{1, "a", true}};
  module.writes = {{1, {{kArm, kPackArmWord}, {kCommand, 0x1101}}}};
  // A 100-byte image does not load, so nothing is mapped and the game is never booted.
  EXPECT_TRUE(soundtrack_track_map(module, std::vector<uint8_t>(100, 0)).empty());
  EXPECT_EQ(module.boots, 0);
}

}  // namespace

// Level starts driven against stand-in title screens (scripted_game.h): each
// stand-in moves its state words the way its game does when Start is pressed,
// and records what the script wrote at the moment the game reads it.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "games/gloamhold.h"
#include "games/plunderwing.h"
#include "games/starwick.h"
#include "scripted_game.h"

namespace {

// Start pressed this frame but not the last.
struct StartEdge {
  bool was_held = false;
  // Call this once per frame, because each call moves was_held: held false, true, true gives
  // false, true, false.
  bool operator()(bool held) {
    const bool edge = held && !was_held;
    was_held = held;
    return edge;
  }
};

// ---- Game A: state word 0xFFF300, input-busy byte 0xFFF308, stage word 0xFFFF42 ----

struct GloamholdStandIn {
  StartEdge start;
  // Counts frames since the last state change; go resets it.
  int timer = 0;
  int loaded_stage = -1;
  // When set, state 18 never advances, which lets a start fail part way.
  bool menu_ignores_start = false;

  void step(MegaDrive& md, uint64_t frame, bool held) {
    // At frame 0 every field is reset except menu_ignores_start, which the test sets beforehand
    // and which must survive the reset.
    if (frame == 0) {
      const bool ignores = menu_ignores_start;
      *this = GloamholdStandIn{};
      menu_ignores_start = ignores;
    }
    const bool pressed = start(held);
    // The game ignores the pad for a few frames after every change.
    if (peek8(md, 0xFFF308) != 0) {
      poke8(md, 0xFFF308, uint8_t(peek8(md, 0xFFF308) - 1));
      return;
    }
    auto go = [&](uint16_t state) {
      poke16(md, 0xFFF300, state);
      // The next four frames count the busy byte down 4, 3, 2, 1 to 0 and do nothing else.
      poke8(md, 0xFFF308, 4);
      timer = 0;
    };
    ++timer;
    // The path is 0, 6, 18, 8, 10, 12, 14. Timed steps wait on the timer (state 0 needs 31 counted
    // frames), the others need a press, and state 14 is final.
    switch (peek16(md, 0xFFF300)) {
      case 0:
        if (timer > 30) go(6);
        break;
      case 6:
        if (pressed) go(18);
        break;
      case 18:
        if (pressed && !menu_ignores_start) go(8);
        break;
      case 8:
        if (timer > 10) go(10);
        break;
      case 10:
        if (pressed) go(12);
        break;
      case 12:
        if (timer > 20) {
          // The stage word is read at the point the game would load it, so the script must have
          // written it by then.
          loaded_stage = peek16(md, 0xFFFF42);
          go(14);
        }
        break;
      default:
        break;
    }
  }
};

TEST(GloamholdLevels, TableAndScriptedStarts) {
  const Gloamhold game;
  const auto levels = game.levels();
  // Groups are told apart only by a change of group between neighbouring rows.
  ASSERT_EQ(levels.size(), 28u);
  EXPECT_TRUE(game.routes().empty());
  // Six groups of 5, 4, 4, 10, 4 and 1 rows.
  std::vector<size_t> group_sizes;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i == 0 || levels[i].group != levels[i - 1].group) group_sizes.push_back(0);
    ++group_sizes.back();
    EXPECT_EQ(levels[i].routes, 0);
  }
  EXPECT_EQ(group_sizes, (std::vector<size_t>{5, 4, 4, 10, 4, 1}));

  // The expected stage word per row follows no stage order: row 3 loads stage 1 and row 15 loads
  // stage 18.
  const int stages[] = {0,  2,  3,  1,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                        14, 18, 19, 20, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27};
  // Kept in a shared_ptr that the callback captures, so the test can read the fields the machine's
  // steps set.
  auto stand_in = std::make_shared<GloamholdStandIn>();
  auto md =
      scripted_game_machine([stand_in](MegaDrive& m, uint64_t f, bool held) { stand_in->step(m, f, held); });
  for (int row : {0, 3, 15, 27}) {
    ASSERT_TRUE(game.start_level(*md, GameConfig{}, row, 0)) << row;
    EXPECT_EQ(stand_in->loaded_stage, stages[row]) << row;
    EXPECT_EQ(peek16(*md, 0xFFF300), 14);
    // A zero pad word means no button is left pressed after the start.
    EXPECT_EQ(md->pads[0], 0) << "Start left held";
  }
}

TEST(GloamholdLevels, FailuresAndRowsPastTheTable) {
  const Gloamhold game;
  auto stand_in = std::make_shared<GloamholdStandIn>();
  stand_in->menu_ignores_start = true;
  auto md =
      scripted_game_machine([stand_in](MegaDrive& m, uint64_t f, bool held) { stand_in->step(m, f, held); });
  // Row 5 stalls at the menu that ignores Start, so start_level returns false.
  EXPECT_FALSE(game.start_level(*md, GameConfig{}, 5, 0));
  EXPECT_EQ(peek16(*md, 0xFFF300), 18);  // left where the script gave up
  // Past the table: false before any reset.
  for (int row : {28, 1000, -1}) {
    // A marker byte and the frame count show that rows outside 0 to 27, negative ones included,
    // are refused without touching RAM or running a frame.
    md->ram[0x1234] = 0x5A;
    const uint64_t frames = md->frame_count;
    EXPECT_FALSE(game.start_level(*md, GameConfig{}, row, 0)) << row;
    EXPECT_EQ(md->ram[0x1234], 0x5A);
    EXPECT_EQ(md->frame_count, frames);
  }
}

// The configuration is in force from the first frame of a level start.
TEST(GloamholdLevels, ConfigurationAppliedRightAfterTheReset) {
  const Gloamhold game;
  bool patched_at_first_frame = false;
  GloamholdStandIn stand_in;
  auto md = scripted_game_machine([&](MegaDrive& m, uint64_t f, bool held) {
    // Compares the running ROM with the pristine copy at the very first stepped frame.
    if (f == 0) patched_at_first_frame = m.rom != m.rom_pristine;
    stand_in.step(m, f, held);
  });
  // A one-word cheat site inside the stand-in's unused ROM space.
  std::vector<uint8_t> image = scripted_game_image(0x80000);
  image[0x9F6C] = 0x4E;
  image[0x9F6D] = 0x75;
  md->load_rom(image);
  GameConfig cfg;
  cfg.flags["debug_select"] = true;
  EXPECT_TRUE(game.start_level(*md, cfg, 0, 0));
  EXPECT_TRUE(patched_at_first_frame);
}

// ---- Game B: mode byte 0xFFFF19 ----

struct PlunderwingStandIn {
  StartEdge start;
  int timer = 0;
  // Copies taken when the game reaches modes 3 and 4; -1 means that mode was never reached.
  int area = -1, entry = -1, restarted_entry = -1;
  bool ending = false;

  void step(MegaDrive& md, uint64_t frame, bool held) {
    if (frame == 0) *this = PlunderwingStandIn{};
    const bool pressed = start(held);
    // The timer runs every frame, because this game has no busy byte.
    ++timer;
    auto go = [&](uint8_t mode) {
      poke8(md, 0xFFFF19, mode);
      timer = 0;
    };
    switch (peek8(md, 0xFFFF19)) {
      case 0:
        if (timer > 20) go(1);
        break;
      case 1:
        if (pressed) go(11);
        break;
      case 11:
        // Bit 7 of 0xFFFF18 is raised at frame 15, and a press counts only once it is set, so an
        // early press in mode 11 is lost.
        if (timer == 15) poke8(md, 0xFFFF18, 0x80);  // menu ready
        if (pressed && (peek8(md, 0xFFFF18) & 0x80)) go(12);
        break;
      case 12:
        if (pressed) go(2);
        break;
      case 2: {
        // The selection is ignored until 0xFFA344 reads 1, which happens at frame 20.
        if (timer == 20) poke16(md, 0xFFA344, 1);
        if (peek16(md, 0xFFA344) != 1) break;
        const uint16_t chosen = peek16(md, 0xFF8F54);
        if (pressed && peek16(md, 0xFF8F40) == 0x002F) {
          ending = true;
          go(9);
        } else if ((pressed && chosen != 0) || chosen == 8 || chosen == 9) {
          go(3);
        }
        break;
      }
      case 3:
        // After 11 frames in mode 3, the area and entry are read and the area jingle is queued
        // before mode 5.
        if (timer > 10) {
          area = peek16(md, 0xFF8F54);
          entry = peek16(md, 0xFF8F74);
          poke8(md, 0xFFEE52, 0xB4);  // area jingle queued
          go(5);
        }
        break;
      case 4:
        // A restart through mode 4 records the entry again; the tests expect this only for
        // non-zero entries.
        if (timer > 5) {
          restarted_entry = peek16(md, 0xFF8F74);
          poke8(md, 0xFFEE52, 0xB4);
          go(5);
        }
        break;
      default:
        break;
    }
  }
};

struct PresetFlags {
  std::set<uint32_t> set;
  int weapon_level;
  uint16_t ammo;
};

TEST(PlunderwingLevels, TableAndScriptedStartsWithProgress) {
  const Plunderwing game;
  const auto levels = game.levels();
  // Groups of 3+4+7+5+4+9+6+5+4+1 make the 48 rows.
  ASSERT_EQ(levels.size(), 48u);
  std::vector<size_t> group_sizes;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i == 0 || levels[i].group != levels[i - 1].group) group_sizes.push_back(0);
    ++group_sizes.back();
  }
  EXPECT_EQ(group_sizes, (std::vector<size_t>{3, 4, 7, 5, 4, 9, 6, 5, 4, 1}));

  // Rows with the area, entry and the progress a player would have there.
  const std::set<uint32_t> p1 = {0xEEC0};
  const std::set<uint32_t> p4 = {0xEEC0, 0xEEC1, 0xEEEF, 0xEEE0, 0xEEEC, 0xEEE4};
  std::set<uint32_t> p11 = {0xEEC0, 0xEEC1, 0xEEEF, 0xEEE0, 0xEEEC, 0xEEE4, 0xEEE7, 0xEEF7, 0xEEC2,
                            0xEEF0, 0xEEF1, 0xEEF3, 0xEEC5, 0xEEF2, 0xEEEE, 0xEEE2, 0xEEC6, 0xEEF5,
                            0xEEE3, 0xEEC4, 0xEEE1, 0xEEC3, 0xEEFC, 0xEEED, 0xEEF9};
  // Row 43's progress is p11 without 0xEEF9, plus four more flags.
  std::set<uint32_t> p12 = p11;
  p12.erase(0xEEF9);
  p12.insert({0xEEF8, 0xEEE5, 0xEEFA, 0xEEFB});
  struct Case {
    int row;
    int area, entry;
    std::set<uint32_t> flags;  // after the area's own flag is cleared at its start
    int weapon_level;
    uint16_t ammo;
  };
  const Case cases[] = {
      {0, 1, 0, {}, 0, 0},    {2, 1, 3, p4, 1, 0},
      {3, 2, 0, p1, 0, 0},  // entry 0 is not area 2's start: its flag stays
      {38, 8, 0, p11, 2, 50}, {43, 9, 0, p12, 2, 50},
  };
  auto stand_in = std::make_shared<PlunderwingStandIn>();
  auto md =
      scripted_game_machine([stand_in](MegaDrive& m, uint64_t f, bool held) { stand_in->step(m, f, held); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(game.start_level(*md, GameConfig{}, c.row, 0));
    EXPECT_EQ(stand_in->area, c.area);
    EXPECT_EQ(stand_in->entry, c.entry);
    // Non-zero entries also pass through mode 4, while entry 0 never does and leaves -1.
    EXPECT_EQ(stand_in->restarted_entry, c.entry != 0 ? c.entry : -1);
    EXPECT_EQ(peek8(*md, 0xFFFF19), 5);
    EXPECT_EQ(peek8(*md, 0xFFEE52), c.entry != 0 ? 0 : 0xB4);
    // Each byte from 0xEEC0 to 0xEEFF must be 0xFF when listed in the case's flags and 0
    // otherwise.
    for (uint32_t a = 0xEEC0; a <= 0xEEFF; ++a) {
      EXPECT_EQ(peek8(*md, a), c.flags.count(a) ? 0xFF : 0) << std::hex << a;
    }
    // The 32 bytes at 0xFCA0 must equal those from 0xEEE0, the upper half of the flag block.
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(peek8(*md, 0xFCA0 + i), peek8(*md, 0xEEE0 + i));
    EXPECT_EQ(peek8(*md, 0xEE48), c.weapon_level);
    const uint16_t display[] = {0x02CE, 0x022E, 0x02A2};
    // Indexed by weapon level, so level 2 shows 0x02A2.
    EXPECT_EQ(peek16(*md, 0xF594), display[c.weapon_level]);
    EXPECT_EQ(peek8(*md, 0xEE02), 1);
    EXPECT_EQ(peek16(*md, 0x8F92), c.ammo);
    // 0xEE5B must be 1 exactly when the row comes with ammunition.
    EXPECT_EQ(peek8(*md, 0xEE5B), c.ammo ? 1 : 0);
  }
}

TEST(PlunderwingLevels, AreaStartClearsItsOwnFlag) {
  // Row 5 is area 2 entry 2, area 2's start: its flag 0xEEC1 is written 0
  // although preset 3 holds it.
  const Plunderwing game;
  auto stand_in = std::make_shared<PlunderwingStandIn>();
  auto md =
      scripted_game_machine([stand_in](MegaDrive& m, uint64_t f, bool held) { stand_in->step(m, f, held); });
  ASSERT_TRUE(game.start_level(*md, GameConfig{}, 5, 0));
  // 0xEEC1 is 0, while 0xEEC0 and 0xEEE0 from the same preset stay set.
  EXPECT_EQ(peek8(*md, 0xEEC1), 0);
  EXPECT_EQ(peek8(*md, 0xEEC0), 0xFF);
  EXPECT_EQ(peek8(*md, 0xEEE0), 0xFF);
}

TEST(PlunderwingLevels, EndingRowNeedsModeNine) {
  const Plunderwing game;
  auto stand_in = std::make_shared<PlunderwingStandIn>();
  auto md =
      scripted_game_machine([stand_in](MegaDrive& m, uint64_t f, bool held) { stand_in->step(m, f, held); });
  ASSERT_TRUE(game.start_level(*md, GameConfig{}, 47, 0));
  EXPECT_TRUE(stand_in->ending);
  // The ending needs 0x2F at 0xFF8F40 when Start is pressed in mode 2; row 48 is past the 48-row
  // table.
  EXPECT_EQ(peek16(*md, 0xFF8F40), 0x002F);
  EXPECT_FALSE(game.start_level(*md, GameConfig{}, 48, 0));
}

// ---- Game C: bytes G = 0xFFFFD0, H = 0xFFFFD1 ----

struct StarwickStandIn {
  StartEdge start;
  int timer = 0;
  // Copies taken on the second frame of group 0 state 1; -1 means that point was never reached.
  int zone = -1, scene = -1, zone_start = -1, players = -1;

  void step(MegaDrive& md, uint64_t frame, bool held) {
    // Frame 0 also puts the game at the intro and sets the players byte to 0xF0, the upper bits
    // the cases expect to be kept.
    if (frame == 0) {
      *this = StarwickStandIn{};
      poke8(md, 0xFFFFD0, 0x80);
      poke8(md, 0xFFFFD1, 0x05);  // intro
      poke8(md, 0xFFFFD8, 0xF0);
    }
    const bool pressed = start(held);
    ++timer;
    // Both bytes are read once, before any change, so at most one transition happens per frame.
    const uint8_t g = peek8(md, 0xFFFFD0), h = peek8(md, 0xFFFFD1);
    auto go = [&](uint8_t group, uint8_t state) {
      poke8(md, 0xFFFFD0, group);
      poke8(md, 0xFFFFD1, state);
      timer = 0;
    };
    if (g == 0x80 && h == 0x05 && pressed) {
      go(0x80, 0x0D);
    } else if (g == 0x80 && h == 0x0D) {
      // A press in state 0x0D counts only after 0xFFA850 holds 1, which is written at frame 40.
      if (timer == 40) poke16(md, 0xFFA850, 1);
      if (pressed && peek16(md, 0xFFA850) == 1) go(0, 1);
    } else if (g == 0 && h == 1 && timer > 1) {
      zone = peek16(md, 0xFFFFDA);
      scene = peek16(md, 0xFFFFDE);
      zone_start = peek16(md, 0xFFFFE0);
      players = peek8(md, 0xFFFFD8);
      go(0, 0x83);
    }
  }
};

TEST(StarwickLevels, TableRoutesAndScriptedStarts) {
  const Starwick game;
  const auto levels = game.levels();
  // The 38 rows fall in groups of 6, 6, 10, 8 and 8.
  ASSERT_EQ(levels.size(), 38u);
  EXPECT_EQ(game.routes(), (std::vector<std::string>{"Tobin", "Wendel", "2 Players"}));
  std::vector<size_t> group_sizes;
  for (size_t i = 0; i < levels.size(); ++i) {
    if (i == 0 || levels[i].group != levels[i - 1].group) group_sizes.push_back(0);
    ++group_sizes.back();
  }
  EXPECT_EQ(group_sizes, (std::vector<size_t>{6, 6, 10, 8, 8}));
  // The expected routes value per row, compared as it stands.
  const int32_t routes[] = {7, 2, 3, 4, 7, 7, 7, 2, 1, 4, 7, 7, 7, 7, 7, 2, 1, 4, 7,
                            7, 7, 7, 5, 2, 2, 4, 1, 1, 7, 7, 7, 7, 2, 1, 4, 7, 7, 7};
  for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i].routes, routes[i]) << i;

  struct Case {
    int row, route;
    int zone, scene, zone_start;
    uint8_t players;  // 0xF0 kept in the upper bits
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0, 0xF1},    {8, 1, 2, 12, 6, 0xF0},    {13, 2, 3, 10, 12, 0xF3},
      {26, 5, 4, 15, 22, 0xF1}, {37, -1, 5, 25, 29, 0xF1},
  };
  auto stand_in = std::make_shared<StarwickStandIn>();
  auto md =
      scripted_game_machine([stand_in](MegaDrive& m, uint64_t f, bool held) { stand_in->step(m, f, held); });
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << " route " << c.route);
    ASSERT_TRUE(game.start_level(*md, GameConfig{}, c.row, c.route));
    EXPECT_EQ(stand_in->zone, c.zone);
    EXPECT_EQ(stand_in->scene, c.scene);
    EXPECT_EQ(stand_in->zone_start, c.zone_start);
    EXPECT_EQ(stand_in->players, c.players);
    // The top bit of H is masked, so the final 0x83 reads as 3.
    EXPECT_EQ(peek8(*md, 0xFFFFD1) & 0x7F, 3);
  }
  // Row 38 is past the 38-row table.
  EXPECT_FALSE(game.start_level(*md, GameConfig{}, 38, 0));
}

}  // namespace

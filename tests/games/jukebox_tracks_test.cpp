// The three games' jukebox lists: the named entries in the games' own order,
// then the numbered effects the games leave unnamed.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "games/gloamhold.h"
#include "games/plunderwing.h"
#include "games/starwick.h"

namespace {

// Checks each game's jukebox list from tracks(). The list must hold the named music ids in the
// given order with music set, then the named effects with music clear. Any generated effects
// follow, each named "Effect" plus its id in two upper-case hex digits, ascending and inside the
// case's range. hex_ids, id_range and joined only build the expected id lists, and
// track_list_cases pairs each game with its lists and range.
std::vector<int> hex_ids(const std::string& text) {
  std::vector<int> ids;
  // Words are split on whitespace and read in base 16, so "9E" gives 158.
  std::istringstream in(text);
  std::string word;
  while (in >> word) ids.push_back(std::stoi(word, nullptr, 16));
  return ids;
}

// Inclusive at both ends: id_range(0xC0, 0xC6) gives seven ids, and first greater than last gives
// none.
std::vector<int> id_range(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

std::vector<int> joined(std::vector<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct TrackListCase {
  std::shared_ptr<GameModule> game;
  std::vector<int> music;
  std::vector<int> effects;
  int generated_first = 0;  // 0: no generated entries
  int generated_last = 0;
  // The range's size less the named effects inside it: Plunderwing's A0 to E6 holds 71 ids, and 21
  // of its 22 named effects (all but F0) fall inside, leaving 50.
  size_t generated_count = 0;
};

std::vector<TrackListCase> track_list_cases() {
  return {
      {std::make_shared<Gloamhold>(),
       hex_ids("81 9E 82 83 84 9F 99 89 87 88 8B 8C 8E 91 96 98 9A 9B 90 8A 9D 93 86 94 85 9C 92"),
       joined({id_range(0xA0, 0xBC), {0xBE, 0xBF}, id_range(0xC0, 0xC6), {0xC8}}), 0, 0, 0},
      {std::make_shared<Plunderwing>(),
       hex_ids("81 90 92 83 8F 84 8B 88 82 95 85 87 86 89 8E 8A 96 94 93 8C 8D 91 97 98"),
       hex_ids("A0 A1 A2 A3 A4 A5 A6 A8 AD AE AF B0 B1 B2 B4 B8 C1 C2 C7 D5 E2 F0"), 0xA0, 0xE6, 50},
      {std::make_shared<Starwick>(),
       hex_ids("82 83 99 84 85 86 87 88 89 8A 8B 8C 8D 8E 8F 90 94 96 95 9D 97 98 9B 9C 9E 9F 9A"),
       hex_ids("A0 A1 A5 AB A7 AD BD BF C3 DD D3 D4 D5 D6 DE DF E8 E9"), 0xA0, 0xDF, 48},
  };
}

TEST(JukeboxTracks, NamedEntriesThenUnnamedEffects) {
  for (const auto& c : track_list_cases()) {
    SCOPED_TRACE(c.game->id());
    const auto tracks = c.game->tracks();
    const size_t named = c.music.size() + c.effects.size();
    ASSERT_EQ(tracks.size(), named + c.generated_count);

    std::set<int> seen;
    std::set<std::string> names;
    for (size_t i = 0; i < tracks.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& track = tracks[i];
      EXPECT_TRUE(seen.insert(track.id).second) << "id listed twice";
      EXPECT_TRUE(names.insert(track.name).second) << "name listed twice: " << track.name;
      EXPECT_FALSE(track.name.empty());
      if (i < c.music.size()) {
        EXPECT_EQ(track.id, c.music[i]);
        EXPECT_TRUE(track.music);
      } else if (i < named) {
        EXPECT_EQ(track.id, c.effects[i - c.music.size()]);
        EXPECT_FALSE(track.music);
      } else {
        EXPECT_FALSE(track.music);
        EXPECT_GE(track.id, c.generated_first);
        EXPECT_LE(track.id, c.generated_last);
        // The first generated entry is not compared with the last named one, which may be higher,
        // such as Starwick's E9.
        if (i > named) {
          EXPECT_GT(track.id, tracks[i - 1].id) << "generated entries ascend";
        }
        char expected[16];
        std::snprintf(expected, sizeof expected, "Effect %02X", unsigned(track.id));
        EXPECT_EQ(track.name, expected);
      }
    }
    // Every number of the generated range is listed once, named or not.
    if (c.generated_first != 0) {
      // Together with the duplicate check above, this means every id in the range is listed
      // exactly once.
      for (int id = c.generated_first; id <= c.generated_last; ++id)
        EXPECT_TRUE(seen.count(id)) << std::hex << id;
    }
  }
}

// Named entries may lie past the generated range; they keep their place
// among the named ones and are never generated again.
TEST(JukeboxTracks, NamedEffectsOutsideTheGeneratedRange) {
  // Starwick names 27 music and 18 effects, so rows 43 and 44 hold E8 and E9 and row 45 is the
  // first generated one. A2 is the lowest range id left unnamed, and DC is the highest because DD
  // to DF are named.
  const auto starwick = Starwick().tracks();
  EXPECT_EQ(starwick[43].id, 0xE8);
  EXPECT_EQ(starwick[44].id, 0xE9);
  EXPECT_EQ(starwick[45].name, "Effect A2");
  EXPECT_EQ(starwick.back().name, "Effect DC");

  // Plunderwing's 24 music plus 22 effects put F0 at row 45, and generation starts at A7 because
  // A0 to A6 are named.
  const auto plunderwing = Plunderwing().tracks();
  EXPECT_EQ(plunderwing[45].id, 0xF0);
  EXPECT_EQ(plunderwing[46].name, "Effect A7");
  EXPECT_EQ(plunderwing.back().name, "Effect E6");
}

}  // namespace

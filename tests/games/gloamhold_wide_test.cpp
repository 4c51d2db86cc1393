// Gloamhold's widescreen without its ROM: the patch table checked against
// itself (routine lengths, instruction boundaries, branch targets), the
// routines run on the 68000 over RAM set up by hand, the object hooks on
// synthetic layout tables (malformed ones included), the camera limits and
// view, and the renderer hooks on VDP states with pixel codes written out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>

#include "console/megadrive.h"
#include "games/game_ram.h"
#include "games/gloamhold.h"
#include "games/gloamhold_wide.h"

namespace {

namespace gw = gloamhold_wide;

// ---- The table checked against itself ----

// Length in words of each instruction the routines use, by opcode word; a
// short branch (Bcc.S with a non-zero displacement) is one word.
int instruction_words(uint16_t op) {
  if ((op & 0xF000) == 0x6000 && (op & 0xFF) != 0) return 1;
  static const std::map<uint16_t, int> lengths = {
      {0x302E, 2}, {0x362E, 2}, {0x3200, 1}, {0x9243, 1}, {0x0641, 2}, {0x0C41, 2}, {0x4A6E, 2}, {0x3438, 2},
      {0x3202, 1}, {0x3403, 1}, {0xB443, 1}, {0x3602, 1}, {0x0042, 2}, {0x5242, 1}, {0x0640, 2}, {0xB042, 1},
      {0x3002, 1}, {0x0240, 2}, {0x0242, 2}, {0x5342, 1}, {0x0440, 2}, {0x31C0, 2}, {0x4E75, 1}, {0x3600, 1}, {0x323C, 2},
      {0x4441, 1}, {0xD041, 1}, {0xD641, 1}, {0x3601, 1}, {0xD668, 2}, {0x0643, 2}, {0xB642, 1}, {0xB240, 1},
      {0x4A38, 2}, {0x3038, 2}, {0x4A78, 2}, {0xE840, 1}, {0x5140, 1}, {0x9041, 1}, {0xB068, 2}, {0x023C, 2},
      {0x003C, 2}, {0x0CAF, 4}, {0x7E01, 1}, {0x9E43, 1}, {0x3A38, 2}, {0xE845, 1}, {0xDE45, 1}, {0x3E28, 2},
      {0x5347, 1}, {0xDE68, 2}, {0x9E45, 1}, {0x5E47, 1}, {0x0C47, 2}, {0x2686, 1}, {0x2E1D, 1}, {0x8EB8, 2},
      {0x2887, 1}, {0xDC84, 1}, {0x3029, 2}, {0xE948, 1}, {0x3340, 2}, {0x3229, 2}, {0x3341, 2}, {0xB2FC, 2},
      {0xD269, 2}, {0xE241, 1}, {0x3001, 1}, {0x3429, 2}, {0xB441, 1}, {0x3401, 1}, {0xB440, 1}, {0x3400, 1},
      {0x3342, 2}, {0x0C78, 3}, {0x2F0E, 1}, {0x4DF8, 2}, {0x4EB9, 3}, {0xD16E, 2}, {0xD156, 1}, {0x3D6E, 3},
      {0x3D56, 2}, {0x42AE, 2}, {0x2C5F, 1}};
  const auto found = lengths.find(op);
  return found == lengths.end() ? 0 : found->second;
}

struct RoutineRow {
  size_t row;
  size_t words;
};
const RoutineRow kRoutineRows[] = {{8, 68}, {10, 7}, {15, 38}, {17, 38}, {20, 71}};
// Calls out of a routine go only to the game's plane-B update.
const std::set<uint32_t> kNamedCalls = {0x00FB10};
const int kWidths[] = {1, 20, 40, 63, 64, 65, 108};

TEST(GloamholdWideTable, RoutinesFitTheirErasedAreasAndBranchOnlyToInstructions) {
  for (int w : kWidths) {
    const std::vector<RomPatch> rows = gw::patch_rows(w);
    ASSERT_EQ(rows.size(), w > 64 ? 23u : 22u) << w;
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const RomPatch& row : rows) spans.emplace_back(row.address, row.address + 2 * uint32_t(row.words.size()));
    for (const RoutineRow& routine : kRoutineRows) {
      const RomPatch& row = rows[routine.row];
      ASSERT_EQ(row.words.size(), routine.words) << "row " << routine.row << " w " << w;
      EXPECT_EQ(row.expect, std::vector<uint16_t>(routine.words, 0xFFFF)) << "row " << routine.row;
      std::set<size_t> starts;
      size_t at = 0;
      while (at < row.words.size()) {
        starts.insert(at);
        const int length = instruction_words(row.words[at]);
        ASSERT_GT(length, 0) << "row " << routine.row << " unknown opcode at word " << at;
        at += size_t(length);
      }
      EXPECT_EQ(at, row.words.size()) << "row " << routine.row << " ends inside an instruction";
      for (size_t s : starts) {
        const uint16_t op = row.words[s];
        if ((op & 0xF000) == 0x6000) {
          const int64_t target = int64_t(s) * 2 + 2 + int8_t(op & 0xFF);
          EXPECT_TRUE(target % 2 == 0 && starts.count(size_t(target / 2)))
              << "row " << routine.row << " w " << w << " branch at word " << s;
        } else if (op == 0x4EB9) {
          EXPECT_TRUE(kNamedCalls.count(uint32_t(row.words[s + 1]) << 16 | row.words[s + 2]));
        }
      }
      // Each routine ends by returning.
      EXPECT_EQ(row.words.back(), 0x4E75);
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first) << "w " << w;
  }
}

TEST(GloamholdWideTable, SiteRowsReplaceWhatTheyExpectAndReachTheirRoutines) {
  for (int w : kWidths) {
    const std::vector<RomPatch> rows = gw::patch_rows(w);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i == 8 || i == 10 || i == 15 || i == 17 || i == 20) continue;
      EXPECT_EQ(rows[i].expect.size(), rows[i].words.size()) << "row " << i;
    }
    // Calls and the jump reach the routines of the rows after them.
    const std::pair<size_t, uint16_t> calls[] = {{7, 0x4EB9}, {9, 0x4EB9}, {14, 0x4EB9}, {16, 0x4EB9}, {19, 0x4EF9}};
    for (const auto& [site, opcode] : calls) {
      EXPECT_EQ(rows[site].words[0], opcode) << site;
      EXPECT_EQ(uint32_t(rows[site].words[1]) << 16 | rows[site].words[2], rows[site + 1].address) << site;
    }
    // Row 6's single unsigned test keeps the game's out-of-range target,
    // the deactivation at 0x001C94, as does row 14's branch its target.
    EXPECT_EQ(0x001B1E + rows[6].words[6], 0x001B18 + rows[6].expect[3]);
    EXPECT_EQ(0x001B1E + rows[6].words[6], int(gw::kDeactivate));
    EXPECT_EQ(0x00F340 + rows[14].words[4], 0x00F342 + rows[14].expect[5]);
    // Row 22 branches back to the loop at 0x00FE3E.
    if (w > 64) {
      EXPECT_EQ(0x00FEB0 + int16_t(rows[22].words[1]), 0x00FE3E);
    }
  }
}

TEST(GloamholdWideTable, WordsAtTheEdgesOfTheRange) {
  struct Case {
    int w;
    size_t row, word;
    uint16_t value;
  };
  const Case cases[] = {
      {108, 11, 0, 0x7E06}, {108, 12, 0, 0x7E94}, {108, 13, 1, 0x02EC}, {64, 11, 0, 0x7E05},
      {64, 2, 1, 32},       {65, 2, 1, 32},       {40, 2, 1, 56},       {108, 0, 1, 1},
      {20, 1, 1, 0x1E0},    {40, 1, 1, 0x1E8},    {65, 3, 1, 0x224},    {64, 3, 1, 0x220},
      {64, 4, 1, 88},       {65, 4, 1, 95},       {64, 5, 1, 0x1F0},    {108, 5, 1, 0x202},
      {40, 6, 4, 0x2D0},    {40, 18, 8, 400},     {40, 15, 4, 4},       {40, 15, 9, 24},
      {1, 15, 4, 2},        {108, 8, 19, 172},    {108, 8, 21, 344},    {20, 12, 0, 0x7EEC},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gw::patch_rows(c.w)[c.row].words[c.word], c.value) << "w " << c.w << " row " << c.row;
  }
}

}  // namespace

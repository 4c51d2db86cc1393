// Plunderwing's widescreen without its ROM: the patch table of both
// revisions checked against itself (routine lengths, instruction
// boundaries, branch targets, the revision map), the assembled routines
// against their word lists, the routines run on the 68000 over RAM and a
// stack set up by hand, the gate's flags across save states, the catch-up
// and the view, and the line fix on VDP states and malformed level maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "console/megadrive.h"
#include "games/game_ram.h"
#include "games/plunderwing.h"
#include "games/plunderwing_image.h"
#include "games/plunderwing_revision.h"
#include "games/plunderwing_wide.h"

namespace {

namespace pw = plunderwing_wide;

// ---- Instruction walk ----

// Length in words of each instruction the routines use, by opcode word.
int instruction_words(uint16_t op) {
  if ((op & 0xF000) == 0x6000) return (op & 0xFF) != 0 ? 1 : 2;
  if ((op & 0xF100) == 0x7000) return 1;
  static const std::map<uint16_t, int> lengths = {
      {0x2229, 2}, {0x2411, 1}, {0xB2FC, 2}, {0x2602, 1}, {0x9681, 1}, {0x0C83, 3}, {0x0681, 3}, {0x0482, 3},
      {0xB2A9, 2}, {0xB4A9, 2}, {0x4A80, 1}, {0x91A9, 2}, {0x42A9, 2}, {0x4E75, 1}, {0x4A83, 1}, {0xE283, 1},
      {0xD283, 1}, {0x2341, 2}, {0x4EB9, 3}, {0x43F8, 2}, {0x2029, 2}, {0xB081, 1}, {0x2001, 1}, {0x0680, 3},
      {0xB082, 1}, {0x2002, 1}, {0x0480, 3}, {0x2200, 1}, {0x92A9, 2}, {0x2340, 2}, {0x21C1, 2}, {0x42B8, 2},
      {0x2038, 2}, {0xD1B8, 2}, {0x21F8, 3}, {0x4EF9, 3}, {0xD083, 1}, {0x3028, 2}, {0x3228, 2}, {0x9078, 2},
      {0x0C97, 3}, {0x0C40, 2}, {0x9278, 2}, {0x0C41, 2}, {0x3F00, 1}, {0x0640, 2}, {0x301F, 1}, {0x4A42, 1},
      {0x0440, 2}, {0x0CAF, 4}, {0x3C2C, 2}, {0xEE46, 1}, {0x5846, 1}, {0xBC6F, 2}, {0x47F8, 2}, {0x3C3C, 2},
      {0x003C, 2}, {0x0C12, 2}, {0x1C2A, 2}, {0xE14E, 1}, {0x362F, 2}, {0xEF4B, 1}, {0x9C43, 1}, {0x0646, 2},
      {0x9646, 1}, {0x0643, 2}, {0x48E7, 2}, {0x0C53, 2}, {0x306B, 2}, {0x162A, 2}, {0xB628, 2}, {0x4CDF, 2},
      {0x47EB, 2}, {0x5346, 1}, {0x175A, 2}, {0x5897, 1}, {0x1C2B, 2}, {0x0C06, 2}, {0x426B, 2}, {0x3C2B, 2},
      {0x3638, 2}, {0x0C2B, 3}, {0x0C46, 2}, {0x3743, 2}, {0x4446, 1}, {0x3746, 2}, {0x0443, 2}, {0x046B, 3},
      {0x377C, 3}, {0x117C, 3}, {0x3348, 2}, {0x08E8, 3}, {0x4228, 2}, {0x3038, 2}, {0x9068, 2}, {0x2F01, 1},
      {0x0241, 2}, {0x9041, 1}, {0x221F, 1}, {0x4A68, 2}, {0x08A8, 3}, {0x3268, 2}, {0x08A9, 3}, {0x0828, 3},
      {0x0C47, 2}};
  const auto found = lengths.find(op);
  return found == lengths.end() ? 0 : found->second;
}

uint32_t long_at(const std::vector<uint16_t>& words, size_t at) {
  return uint32_t(words[at]) << 16 | words[at + 1];
}

struct Config {
  bool rev01;
  int wide;
  bool fix;
};

std::vector<Config> every_config() {
  std::vector<Config> out;
  for (bool rev01 : {false, true})
    for (int w : {20, 40, 64, 108})
      for (bool fix : {false, true}) out.push_back({rev01, w, fix});
  return out;
}

std::string name(const Config& c) {
  return std::string(c.rev01 ? "REV 01" : "REV 00") + " w " + std::to_string(c.wide) + (c.fix ? " fix" : "");
}

// Patches one configuration yields: rows 1-12 (17 sites), 21-23, 33-52;
// the far bounds above 64; the spawn fix's rows; the right-hand columns
// above 40 or with the fix.
size_t expected_patches(const Config& c) {
  size_t n = 40;
  if (c.wide > 64) n += 7 + (c.fix ? 0 : 1);
  if (c.fix) n += 1 + 7;
  if (c.wide > 40 || c.fix) n += 1;
  if (c.wide > 40) n += 1;
  return n;
}

TEST(PlunderwingWideTable, RoutinesFitTheirErasedAreasAndBranchOnlyToInstructionsOrNamedReturns) {
  for (const Config& c : every_config()) {
    std::vector<uint32_t> seen;
    const pw::Target t(c.rev01, &seen);
    const std::vector<PatchGroup> groups = pw::patch_groups(t, c.wide, c.fix);
    ASSERT_FALSE(t.missing()) << name(c);
    const uint32_t area = plunderwing_revision(c.rev01).patch_area;

    // Where calls and jumps may go: the game's routines and the routine
    // entries; which return addresses the routines may compare with.
    std::set<uint32_t> entries = {t.patch(pw::kDuplicate), t.patch(pw::kRightColumns),
                                  t.patch(pw::kSpawnColumns)};
    for (uint32_t a : {pw::kColumnCheck, pw::kFreeSlot, pw::kObjectStep, pw::kObjectSix, pw::kNearTest,
                       pw::kLevelSetup, pw::kPlaneBFollow, pw::kAfterSetup})
      entries.insert(t.game(a));
    std::set<uint32_t> returns = {t.game(pw::kColumnReturn), t.game(pw::kEntryReturn)};
    for (uint32_t a : {0x00FB7Au, 0x00E6ECu, 0x00D772u, 0x00DB60u, 0x00DCD0u, 0x010832u, 0x012258u, 0x013F74u,
                       0x00D308u, 0x00D340u, 0x00D444u, 0x00D4F6u})
      returns.insert(t.game(a));
    // The column checks' calls return right behind themselves.
    std::set<uint32_t> call_returns;

    std::vector<std::pair<uint32_t, uint32_t>> spans;
    size_t patches = 0;
    for (const PatchGroup& group : groups) {
      for (const RomPatch& patch : group) {
        ++patches;
        spans.emplace_back(patch.address, patch.address + 2 * uint32_t(patch.words.size()));
        if (patch.address < area) {
          EXPECT_EQ(patch.expect.size(), patch.words.size())
              << name(c) << std::hex << " at " << patch.address;
          continue;
        }
        EXPECT_EQ(patch.expect, std::vector<uint16_t>(patch.words.size(), 0xFFFF))
            << std::hex << patch.address;
        EXPECT_LE(patch.words.size(), 128u);
        std::set<size_t> starts;
        size_t at = 0;
        while (at < patch.words.size()) {
          starts.insert(at);
          const int length = instruction_words(patch.words[at]);
          ASSERT_GT(length, 0) << name(c) << std::hex << " unknown opcode " << patch.words[at] << " in "
                               << patch.address;
          at += size_t(length);
        }
        EXPECT_EQ(at, patch.words.size()) << name(c) << " routine ends inside an instruction";
        for (size_t s : starts) {
          const uint16_t op = patch.words[s];
          if ((op & 0xF000) == 0x6000) {
            const int displacement = (op & 0xFF) ? int8_t(op & 0xFF) : int16_t(patch.words[s + 1]);
            const int64_t target = int64_t(s) * 2 + 2 + displacement;
            EXPECT_TRUE(target % 2 == 0 && starts.count(size_t(target / 2)))
                << name(c) << std::hex << " routine " << patch.address << " branch at word " << s;
          } else if (op == 0x4EB9 || op == 0x4EF9) {
            EXPECT_TRUE(entries.count(long_at(patch.words, s + 1)) ||
                        long_at(patch.words, s + 1) == t.patch(pw::kLevelStartLimits))
                << name(c) << std::hex << " call to " << long_at(patch.words, s + 1);
            if (op == 0x4EB9) call_returns.insert(patch.address + 2 * uint32_t(s) + 6);
          } else if (op == 0x0CAF || op == 0x0C97) {
            const uint32_t value = long_at(patch.words, s + 1);
            if (value >= area) {
              returns.insert(value);  // checked against the calls below
            } else {
              EXPECT_TRUE(returns.count(value)) << name(c) << std::hex << " compares with " << value;
            }
          }
        }
      }
    }
    // A return address the gate or the placement look for is one of the
    // column checks' calls (when those routines are in this configuration).
    for (uint32_t value : returns) {
      if (value < area) continue;
      const bool right = value < t.patch(pw::kSpawnColumns);
      if (right && !(c.wide > 40 || c.fix)) continue;
      if (right && value == t.patch(pw::kRightColumns + 0x18) && c.wide <= 40) continue;
      EXPECT_TRUE(call_returns.count(value)) << name(c) << std::hex << " no call returns to " << value;
    }
    EXPECT_EQ(patches, expected_patches(c)) << name(c);
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
      EXPECT_LE(spans[i - 1].second, spans[i].first)
          << name(c) << std::hex << " overlap at " << spans[i].first;
    // Every REV 00 address the rows and routines use is a key of the map.
    for (uint32_t a : seen) EXPECT_TRUE(plunderwing_address(a, true).has_value()) << std::hex << a;
  }
}

// ---- The routines against their word lists ----

// Words from a list of hexadecimal words and named values in braces.
std::vector<uint16_t> words_of(const std::string& text,
                               const std::map<std::string, std::vector<uint16_t>>& names) {
  std::vector<uint16_t> out;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token[0] == '{') {
      const auto found = names.find(token.substr(1, token.size() - 2));
      if (found == names.end()) {
        ADD_FAILURE() << "no value for " << token;
        continue;
      }
      out.insert(out.end(), found->second.begin(), found->second.end());
    } else {
      out.push_back(uint16_t(std::stoul(token, nullptr, 16)));
    }
  }
  return out;
}

std::map<std::string, std::vector<uint16_t>> names_for(const pw::Target& t, int w) {
  auto l = [](uint32_t a) { return std::vector<uint16_t>{uint16_t(a >> 16), uint16_t(a)}; };
  auto v = [](int x) { return std::vector<uint16_t>{uint16_t(x & 0xFFFF)}; };
  std::map<std::string, std::vector<uint16_t>> n = {
      {"M", v(w <= 40 ? 0x7C01 : 0x7C00)},
      {"A", l(t.game(0x019C20))},
      {"F", l(t.game(0x019D7C))},
      {"S1", l(t.game(0x019C52))},
      {"S2", l(t.game(0x019BFC))},
      {"G", l(t.game(0x0158CA))},
      {"H", l(t.game(0x01018A))},
      {"J", l(t.game(0x00B8CE))},
      {"K1", l(t.game(0x005000))},
      {"K2", l(t.game(0x0025E0))},
      {"K3", l(t.game(0x003F96))},
      {"P400", l(t.patch(0x400))},
      {"P40C", l(t.patch(0x40C))},
      {"P418", l(t.patch(0x418))},
      {"P4B0", l(t.patch(0x4B0))},
      {"P4BC", l(t.patch(0x4BC))},
      {"P900", l(t.patch(0x900))},
      {"w", v(w)},
      {"2w+2", v(2 * w + 2)},
      {"w+0x158", v(w + 0x158)},
      {"w+0x958", v(w + 0x958)},
      {"-(w+24)", v(-(w + 24))},
      {"w+24", v(w + 24)},
      {"w+120", v(w + 120)},
      {"-w-32", v(-w - 32)},
      {"w+352", v(w + 352)},
      {"-w-224", v(-w - 224)},
      {"w+544", v(w + 544)},
  };
  return n;
}

const char* const kGate =
    "6008 {M} 4E75 7C00 4E75 0CAF {S1} 0014 6730 0CAF {S2} 0014 6612 3C2C 0024 EE46 5846 BC6F 0006 6604 6158 "
    "6B0E 47F8 9000 3C3C 002F 4EF9 {P900} 003C 0001 4E75 0CAF {P40C} 0018 6724 0CAF {P418} 0018 67D4 0CAF "
    "{P4B0} "
    "0018 671A 0CAF {P4BC} 0018 66C4 613A 6BCE 60BE 618E 66BA 610E 6AC4 60B4 6188 66B0 6126 6ABA 60AA 0C12 "
    "0087 "
    "6604 7CFF 4E75 1C2A 0006 E14E 1C2A 0007 362F 000A EF4B 9C43 0646 00C0 4E75 1C2A 0006 E14E 1C2A 0007 "
    "362F "
    "000A EF4B 9646 0643 0100 4E75";
const char* const kDuplicate =
    "0C12 004B 6658 48E7 0080 47F8 9000 3C3C 002F 0C53 004B 6636 306B 002E 162A 0004 B628 0002 6628 162A "
    "0005 "
    "B628 0003 661E 162A 0006 B628 0004 6614 162A 0007 B628 0005 660A 4CDF 0100 003C 0001 4E75 47EB 0040 "
    "5346 "
    "6ABC 4CDF 0100 47F8 9000 3C3C 002F 4EF9 {F}";
const char* const kPlacement =
    "175A 0011 5897 48E7 1200 1C2B 0001 0C06 000D 6724 0C06 007C 671E 0C06 004B 6718 0C06 00B0 6712 0C06 "
    "0079 "
    "670C 0C06 0052 6706 4CDF 0048 4E75 426B 003E 0CAF {S1} 001C 66EC 3C2B 0010 3638 8524 9C43 0CAF {P40C} "
    "0020 "
    "6732 0CAF {P4B0} 0020 66CE 0C2B 0079 0001 66C6 0C46 00A0 6FC0 0C46 {w+0x158} 6CBA 0643 {w+0x158} 3743 "
    "0010 "
    "4446 0646 {w+0x958} 3746 003E 60A6 0C2B 0079 0001 6738 0C46 {-(w+24)} 6F32 0C2B 00B0 0001 6718 0C46 "
    "00A0 "
    "6C24 0443 {w+24} 3743 0010 0646 {w+24} 3746 003E 6012 0C46 0060 6C0C 046B {w+120} 0010 377C {w+120} "
    "003E "
    "4CDF 0048 4E75";
const char* const kLimits =
    "2229 0004 2411 B2FC 8500 6618 2602 9681 0C83 {2w+2} 0000 6D2C 0681 {w} 0000 0482 {w} 0000 B2A9 0024 "
    "6C0C "
    "B4A9 0024 6E12 4A80 6B0E 6004 4A80 6E08 91A9 0024 42A9 0034 4E75 4A83 67DC E283 D283 2341 0024 42A9 "
    "0034 "
    "4E75 4EB9 {K1} 43F8 8500 2229 0004 2411 2602 9681 0C83 {2w+2} 0000 6D00 006E 0681 {w} 0000 0482 {w} "
    "0000 "
    "2029 0024 B081 6E0A 2001 0680 0001 0000 600E B082 6D00 0044 2002 0480 0001 0000 2200 92A9 0024 2340 "
    "0024 "
    "2340 002C 21C1 8534 42B8 8530 43F8 8540 4EB9 {K2} 2038 8574 D1B8 8564 21F8 8564 856C 42B8 8574 42B8 "
    "8570 "
    "42B8 8534 4EF9 {K3} 4A83 67F6 E283 2001 D083 60B4";
const char* const kOnScreenTail =
    "0C40 FFE0 6F36 0C40 0160 6C30 601A 0C40 {-w-32} 6F28 0C40 {w+352} 6C22 600C 0C40 {-w-224} 6F1A 0C40 "
    "{w+544} 6C14 9278 8520 0C41 FFF0 6F0A 0C41 00E0 6C04 7000 4E75 7001 4E75";

TEST(PlunderwingWideRoutines, AssembleToTheirWordListsInBothRevisions) {
  for (const Config& c : every_config()) {
    const pw::Target t(c.rev01);
    const auto n = names_for(t, c.wide);
    EXPECT_EQ(pw::spawn_gate_routine(t, c.wide), words_of(kGate, n)) << name(c);
    EXPECT_EQ(pw::duplicate_routine(t), words_of(kDuplicate, n)) << name(c);
    EXPECT_EQ(pw::placement_routine(t, c.wide), words_of(kPlacement, n)) << name(c);
    EXPECT_EQ(pw::camera_limit_routine(t, c.wide), words_of(kLimits, n)) << name(c);
    std::string screen = "3028 0010 3228 0014 9078 8524";
    const char* branches[] = {"6766", "675E", "6756", "674E", "6746", "673E",
                              "6736", "672E", "6734", "672C", "6724", "671C"};
    const uint32_t sites[] = {0x00FB7A, 0x00E6EC, 0x00D772, 0x00DB60, 0x00DCD0, 0x010832,
                              0x012258, 0x013F74, 0x00D308, 0x00D340, 0x00D444, 0x00D4F6};
    for (int i = 0; i < 12; ++i) {
      char text[40];
      const uint32_t a = t.game(sites[i]);
      std::snprintf(text, sizeof text, " 0C97 %04X %04X %s", a >> 16, a & 0xFFFF, branches[i]);
      screen += text;
    }
    EXPECT_EQ(pw::on_screen_routine(t, c.wide), words_of(screen + " " + kOnScreenTail, n)) << name(c);
    EXPECT_EQ(pw::right_column_routine(t, true),
              words_of("3F00 0640 0180 4EB9 {A} 301F 0640 0200 4EB9 {A} 4E75", n));
    EXPECT_EQ(pw::right_column_routine(t, false), words_of("3F00 0640 0180 4EB9 {A} 301F 4E75", n));
    const std::string columns = "4A42 6A1A 3F00 0440 0071 4EB9 {A} 301F 0440 00F1 4EB9 {A} 4E75 ";
    EXPECT_EQ(pw::spawn_column_routine(t, true), words_of(columns + "4EF9 {P400}", n));
    EXPECT_EQ(pw::spawn_column_routine(t, false), words_of(columns + "0640 0180 4EF9 {A}", n));
    const std::string reaction =
        "117C 00C7 0025 4EB9 {J} 670A 3348 0030 08E8 0004 000E 4228 000F 4228 0025 3038 "
        "A2D0 9068 0010 ";
    EXPECT_EQ(pw::reaction_routine(t, false), words_of(reaction + "4E75", n));
    EXPECT_EQ(pw::reaction_routine(t, true),
              words_of(reaction + "2F01 3228 003E 0241 07FF 9041 221F 4E75", n));
    EXPECT_EQ(pw::hold_still_routine(),
              words_of("4A68 003E 6710 08A8 0000 0036 3268 002A 08A9 0000 0036 0828 0000 0036 4E75", n));
    EXPECT_EQ(pw::hold_back_routine(t), words_of("4A68 003E 6612 4EB9 {G} 0C47 0006 6606 4EF9 {H} 4E75", n));
  }
}

// The rows named in the widths' edge cases.
const RomPatch* patch_at(const std::vector<PatchGroup>& groups, uint32_t address) {
  for (const PatchGroup& group : groups)
    for (const RomPatch& patch : group)
      if (patch.address == address) return &patch;
  return nullptr;
}

TEST(PlunderwingWideTable, WordsAtTheEdgesOfTheRange) {
  const pw::Target rev00(false), rev01(true);
  // 20 without the fix: the spawn columns jump into the game's check, no
  // routine at P + 0x400, no far bounds.
  auto narrow = pw::patch_groups(rev00, 20, false);
  const RomPatch* columns = patch_at(narrow, 0x07B4A0);
  ASSERT_TRUE(columns);
  const std::vector<uint16_t> tail(columns->words.end() - 5, columns->words.end());
  EXPECT_EQ(tail, (std::vector<uint16_t>{0x0640, 0x0180, 0x4EF9, 0x0001, 0x9C20}));
  EXPECT_FALSE(patch_at(narrow, 0x07B400));
  EXPECT_FALSE(patch_at(narrow, 0x013A6E));
  EXPECT_EQ(patch_at(narrow, 0x009D66)->words[1], 158);
  EXPECT_EQ(patch_at(pw::patch_groups(rev00, 64, false), 0x009D66)->words[1], 188);
  // 108 with the fix: row 19 writes -292 and row 17 does not exist.
  auto widest = pw::patch_groups(rev00, 108, true);
  const RomPatch* spawn = patch_at(widest, 0x013A6E);
  ASSERT_TRUE(spawn);
  EXPECT_EQ(spawn->words[1], 0xFEDC);
  size_t at_site = 0;
  for (const PatchGroup& group : widest)
    for (const RomPatch& patch : group) at_site += patch.address == 0x013A6E ? 1 : 0;
  EXPECT_EQ(at_site, 1u);
  EXPECT_EQ(patch_at(pw::patch_groups(rev00, 108, false), 0x013A6E)->words[1], uint16_t(-108));
  // Rows 47-50 round the extension up to an even number.
  auto odd = pw::patch_groups(rev00, 21, false);
  EXPECT_EQ(patch_at(odd, 0x00B35E)->words[1], 64 - 22);
  EXPECT_EQ(patch_at(odd, 0x00B37E)->words[1], 11 + 60);
  // REV 01: translated sites, its own call displacements and row 4 values.
  auto other = pw::patch_groups(rev01, 64, true);
  EXPECT_FALSE(patch_at(other, 0x0035A0));
  const RomPatch* start = patch_at(other, 0x0035EC);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->expect, (std::vector<uint16_t>{0x4EBA, 0x1A98, 0x4EBA, 0x09F4}));
  EXPECT_EQ(start->words, (std::vector<uint16_t>{0x4EB9, 0x0013, 0xF056, 0x4E71}));
  EXPECT_EQ(patch_at(other, 0x009B64)->expect[3], 0x1C8C);
  EXPECT_EQ(patch_at(other, 0x009B64)->words[6], 0x1C86);
  // e1 and e2: the calls to 0x0158CA's counterpart from 0x0102AE and 0x0102C0.
  EXPECT_EQ(patch_at(other, 0x0102AE)->expect[1], 0x15A46 - 0x102B0);
  EXPECT_EQ(patch_at(other, 0x0102C0)->expect[1], 0x15A46 - 0x102C2);
  EXPECT_EQ(patch_at(pw::patch_groups(rev00, 64, true), 0x010148)->expect[1], 0x158CA - 0x1014A);
}

// ---- A machine with an image that carries the expected words ----

constexpr uint32_t kPlaceProbe = 0x070000;

void put(std::vector<uint8_t>& image, uint32_t at, std::initializer_list<uint16_t> words) {
  for (uint16_t word : words) {
    image[at] = uint8_t(word >> 8);
    image[at + 1] = uint8_t(word);
    at += 2;
  }
}

std::vector<uint8_t> plunderwing_like_image(bool rev01) {
  std::vector<uint8_t> image(rev01 ? 0x140000 : 0x80000, 0x00);
  const pw::Target t(rev01);
  std::fill(image.begin() + t.patch(0), image.begin() + t.patch(0x1000), 0xFF);
  if (rev01) {
    image[0x18C] = '0';
    image[0x18D] = '1';
  }
  write_plunderwing_sites(image, rev01);
  // The game's routines the patches reach: the free-slot search marks D5.
  put(image, t.game(pw::kFreeSlot), {0x7A01, 0x4E75});
  for (uint32_t a :
       {pw::kColumnCheck, pw::kLevelSetup, pw::kAfterSetup, pw::kNearTest, pw::kObjectStep, pw::kObjectSix})
    put(image, t.game(a), {0x4E75});
  // Plane B follows: counts its calls in 0xFF8600.
  put(image, t.game(pw::kPlaneBFollow), {0x5278, 0x8600, 0x4E75});
  // The on-screen test's callers: a call whose return address is the site.
  for (uint32_t site : {0x00FB7Au, 0x00D308u, 0x00C000u}) {
    const uint32_t at = site == 0x00C000 ? site : t.game(site);
    const uint32_t screen = t.patch(pw::kOnScreen);
    put(image, at - 6, {0x4EB9, uint16_t(screen >> 16), uint16_t(screen), 0x4E75});
  }
  // The placement returns 4 bytes further than it was called from.
  const uint32_t place = t.patch(pw::kPlacement);
  put(image, kPlaceProbe, {0x4EB9, uint16_t(place >> 16), uint16_t(place), 0x4E71, 0x4E71, 0x4E75});
  return image;
}

uint16_t rom_word(const MegaDrive& md, uint32_t address) {
  return uint16_t(md.rom[address] << 8 | md.rom[address + 1]);
}

class PlunderwingWide : public ::testing::Test {
 protected:
  void SetUp() override { load(false); }
  void load(bool rev01) {
    rev01_ = rev01;
    md_ = std::make_unique<MegaDrive>();
    ASSERT_TRUE(md_->load_rom(plunderwing_like_image(rev01)));
    md_->reset();
  }
  void configure(int wide, bool fix = false, bool hud = false) {
    cfg_.wide = wide;
    cfg_.hud_anchor = hud;
    cfg_.flags.clear();
    if (fix) cfg_.flags["spawn_fix"] = true;
    md_->vdp.wide = wide;
    md_->vdp.wide_flag = wide > 0;
    md_->vdp.output_width = 320 + 2 * wide;
    game_.apply_config(*md_, cfg_);
  }
  pw::Target target() const { return pw::Target(rev01_); }
  int patched(int wide, bool fix) const {
    int count = 0;
    for (const PatchGroup& group : pw::patch_groups(target(), wide, fix)) {
      for (const RomPatch& patch : group) {
        bool all = true;
        for (size_t j = 0; j < patch.words.size(); ++j)
          all = all && rom_word(*md_, patch.address + 2 * uint32_t(j)) == patch.words[j];
        count += all ? 1 : 0;
      }
    }
    return count;
  }
  // Calls `address` with A7 at 0xFFFE00, the words from there on being
  // what the routine finds above its own return address.
  bool call(uint32_t address) {
    md_->cpu.a[7] = 0xFFFE00;
    return md_->call_subroutine(address);
  }
  void stack_long(int offset, uint32_t value) { set_ram_long(*md_, 0xFFFE00 + uint32_t(offset), value); }
  void w16(uint32_t address, int value) { set_ram_word(*md_, address, uint16_t(value)); }
  int r16(uint32_t address) const { return int16_t(ram_word(*md_, address)); }
  uint32_t r32(uint32_t address) const {
    return uint32_t(ram_word(*md_, address)) << 16 | ram_word(*md_, address + 2);
  }

  Plunderwing game_;
  GameConfig cfg_;
  std::unique_ptr<MegaDrive> md_;
  bool rev01_ = false;
};

TEST_F(PlunderwingWide, EveryConfigurationPatchesEverySiteAndSetsTheSlots) {
  for (const Config& c : every_config()) {
    load(c.rev01);
    configure(c.wide, c.fix);
    EXPECT_EQ(size_t(patched(c.wide, c.fix)), expected_patches(c)) << name(c);
    const Vdp& vdp = md_->vdp;
    EXPECT_TRUE(vdp.line_fix_hook) << name(c);
    EXPECT_FALSE(vdp.sprite_shift_hook || vdp.sprite_copy_hook || vdp.sprite_mark_hook);
    EXPECT_EQ(vdp.wide_sprite_x != 0, c.wide > 64) << name(c);
    EXPECT_EQ(md_->module_vars[pw::kVarExtension], (c.wide > 40 ? 0x10000u : 0u) | uint32_t(c.wide + 1));
  }
  // Off: nothing patched but the fixes, every slot empty.
  configure(0);
  EXPECT_EQ(patched(108, true), 0);
  EXPECT_FALSE(md_->vdp.line_fix_hook);
  EXPECT_EQ(md_->vdp.wide_sprite_x, 0);
}

TEST_F(PlunderwingWide, ARoutineAndEveryCallIntoItGoInTogether) {
  struct Case {
    uint32_t spoiled;                 // a word in the patch area that is not erased
    std::vector<uint32_t> unpatched;  // sites left as they were
    uint32_t kept;                    // a site of another group, still patched
  };
  const Case cases[] = {
      {0x900 + 40, {0x019C92}, 0x00E86E},                       // the duplicate check takes the gate with it
      {0x600 + 10, {0x019C92}, 0x019CC4},                       // the gate
      {0x400 + 4, {0x019C14}, 0x019C92},                        // the right columns and the spawn columns
      {0x870 + 4, {0x010148, 0x01015A}, 0x01013A},              // both jumps into the hold-back
      {0x000 + 100, {0x002664, 0x00266A, 0x0035A0}, 0x00E86E},  // both entries of the limits
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> image = plunderwing_like_image(false);
    image[0x7B000 + c.spoiled] = 0x12;
    md_ = std::make_unique<MegaDrive>();
    ASSERT_TRUE(md_->load_rom(image));
    md_->reset();
    configure(64, true);
    for (uint32_t site : c.unpatched) {
      EXPECT_NE(rom_word(*md_, site), 0x4EB9) << std::hex << site;
      EXPECT_NE(rom_word(*md_, site), 0x4EF9) << std::hex << site;
      EXPECT_NE(rom_word(*md_, site), 0x4E71) << std::hex << site;
    }
    const uint16_t kept = rom_word(*md_, c.kept);
    EXPECT_TRUE(kept == 0x4EB9 || kept == 0x4EF9) << std::hex << c.kept;
  }
}

TEST_F(PlunderwingWide, OnScreenTestUsesTheWindowOfItsCaller) {
  for (bool rev01 : {false, true}) {
    load(rev01);
    configure(64);
    struct Case {
      uint32_t caller;
      int dx, dy;
      bool on;
    };
    // Camera (1000, 500); wide window -96 < dx < 416, wider -288 < dx < 608,
    // 4:3 -32 < dx < 352; -16 < dy < 224 for all.
    const Case cases[] = {
        {0x00FB7A, -95, 10, true},  {0x00FB7A, -96, 10, false}, {0x00FB7A, 415, 10, true},
        {0x00FB7A, 416, 10, false}, {0x00D308, -287, 10, true}, {0x00D308, 607, 10, true},
        {0x00D308, 608, 10, false}, {0x00C000, -31, 10, true},  {0x00C000, -40, 10, false},
        {0x00C000, 351, 10, true},  {0x00FB7A, 10, -16, false}, {0x00FB7A, 10, 223, true},
        {0x00FB7A, 10, 224, false},
    };
    for (const Case& c : cases) {
      w16(0xFF8524, 1000);
      w16(0xFF8520, 500);
      md_->cpu.a[0] = 0xFFA000;
      w16(0xFFA010, 1000 + c.dx);
      w16(0xFFA014, 500 + c.dy);
      const uint32_t caller = c.caller == 0x00C000 ? c.caller : target().game(c.caller);
      ASSERT_TRUE(call(caller - 6));
      EXPECT_EQ(md_->cpu.d[0], c.on ? 0u : 1u)
          << std::hex << c.caller << std::dec << " " << c.dx << " " << c.dy;
    }
  }
}

TEST_F(PlunderwingWide, CameraLimitsArePulledInForPlaneA) {
  configure(64);
  const uint32_t limits = target().patch(pw::kCameraLimits);
  struct Case {
    uint32_t record;
    int left, right, camera, move;
    int new_camera;
    bool cleared;
  };
  const Case cases[] = {
      {0xFF8500, 100, 2000, 150, -5, 155, true},     // left of L + w, moving left: undone
      {0xFF8500, 100, 2000, 150, 3, 150, false},     // moving back in
      {0xFF8500, 100, 2000, 1000, -5, 1000, false},  // inside
      {0xFF8500, 100, 2000, 1950, 4, 1946, true},    // right of R - w, moving right
      {0xFF8500, 100, 200, 120, 3, 150, true},       // narrower than 2w + 2: the middle
      {0xFF8540, 100, 2000, 150, -5, 150, false},    // plane B keeps the game's limits
  };
  for (const Case& c : cases) {
    md_->cpu.a[1] = 0xFFFF0000u | (c.record & 0xFFFF);
    set_ram_long(*md_, c.record, uint32_t(c.right) << 16);
    set_ram_long(*md_, c.record + 4, uint32_t(c.left) << 16);
    set_ram_long(*md_, c.record + 0x24, uint32_t(c.camera) << 16);
    set_ram_long(*md_, c.record + 0x34, 0x1234);
    md_->cpu.d[0] = uint32_t(c.move * 65536);
    ASSERT_TRUE(call(limits));
    EXPECT_EQ(r16(c.record + 0x24), c.new_camera) << c.left << " " << c.right << " " << c.camera;
    EXPECT_EQ(r32(c.record + 0x34), c.cleared ? 0u : 0x1234u) << c.camera;
  }
  // Level start: a camera left of the pulled-in limit goes one pixel
  // inside, the change is recorded and plane B follows once.
  set_ram_long(*md_, 0xFF8500, 2000u << 16);
  set_ram_long(*md_, 0xFF8504, 100u << 16);
  set_ram_long(*md_, 0xFF8524, 120u << 16);
  set_ram_long(*md_, 0xFF8564, 0x10);
  set_ram_long(*md_, 0xFF8574, 0x5);
  w16(0xFF8600, 0);
  ASSERT_TRUE(call(target().patch(pw::kLevelStartLimits)));
  EXPECT_EQ(r32(0xFF8524), 165u << 16);
  EXPECT_EQ(r32(0xFF852C), 165u << 16);
  EXPECT_EQ(r32(0xFF8534), 0u) << "cleared after plane B followed";
  EXPECT_EQ(r32(0xFF856C), 0x15u);
  EXPECT_EQ(r16(0xFF8600), 1);
  // Already inside: straight on to the game's code, plane B not moved.
  ASSERT_TRUE(call(target().patch(pw::kLevelStartLimits)));
  EXPECT_EQ(r32(0xFF8524), 165u << 16);
  EXPECT_EQ(r16(0xFF8600), 1);
}

// The gate's stack as the game's spawn code leaves it: (6,A7) the column
// under test, (20,A7) and (24,A7) the return addresses of the callers.
class PlunderwingGate : public PlunderwingWide {
 protected:
  void gate(int wide, uint32_t via, uint32_t check, int column, int entry_position, int first_byte = 0x10) {
    configure(wide);
    const pw::Target t = target();
    stack_long(16, via);
    stack_long(20, check);
    w16(0xFFFE02, column);
    md_->cpu.a[2] = 0xFFB000;
    set_ram_byte(*md_, 0xFFB000, uint8_t(first_byte));
    w16(0xFFB006, entry_position);
    md_->cpu.d[5] = 0;
    ASSERT_TRUE(call(t.patch(pw::kSpawnGate)));
  }
  bool spawned() const { return md_->cpu.d[5] == 1; }
};

TEST_F(PlunderwingGate, DefersSpawnsThatWouldAppearInTheWideView) {
  const pw::Target t = target();
  const uint32_t s1 = t.game(pw::kColumnReturn), s2 = t.game(pw::kEntryReturn);
  struct Case {
    int wide;
    uint32_t via, check;
    int column, position;
    bool spawn;
  };
  // deferred = position - column * 128 + 0xC0; rdeferred = column * 128 -
  // position + 0x100.
  const Case cases[] = {
      {64, s1, t.patch(0x40C), 10, 1280 - 0xC0 - 1, true},  // near right, deferred < 0: go
      {64, s1, t.patch(0x40C), 10, 1280 - 0xC0, false},     // deferred >= 0: skipped
      {40, s1, t.patch(0x40C), 10, 1280, true},             // the "all" flag is set at 40
      {64, s1, t.patch(0x418), 10, 1280 - 0xC0, true},      // far right: skipped only when negative
      {64, s1, t.patch(0x418), 10, 1280 - 0xC1, false},
      {64, s1, t.patch(0x4B0), 10, 1280 + 0x100 + 1, true},  // near left
      {64, s1, t.patch(0x4B0), 10, 1280 + 0x100, false},
      {64, s1, t.patch(0x4BC), 10, 1280 + 0x100, true},  // far left
      {64, s1, t.patch(0x4BC), 10, 1280 + 0x101, false},
      {64, s1, 0x001234, 10, 1280, true},  // any other column check: go
      {64, 0x001234, t.patch(0x40C), 10, 1280, true},
  };
  for (const Case& c : cases) {
    gate(c.wide, c.via, c.check, c.column, c.position);
    EXPECT_EQ(spawned(), c.spawn) << std::hex << c.check << std::dec << " " << c.position << " w " << c.wide;
  }
  // An entry marked 0x87 is never deferred on the right.
  gate(64, s1, t.patch(0x40C), 10, 5000, 0x87);
  EXPECT_TRUE(spawned());
  // Through the entry path: the column right of the camera's is "far".
  w16(0xFF8F24, 0);
  md_->cpu.a[4] = 0xFF8F00;
  w16(0xFF8F24, 10 * 128);
  gate(64, s2, 0, 14, 14 * 128 - 0xC1);
  EXPECT_FALSE(spawned());
  gate(64, s2, 0, 13, 13 * 128 - 0xC1);
  EXPECT_TRUE(spawned()) << "another column goes straight on";
}

TEST_F(PlunderwingWide, DuplicateCheckFindsAnObjectAlreadyThere) {
  configure(64);
  const uint32_t check = target().patch(pw::kDuplicate);
  md_->cpu.a[2] = 0xFFB000;
  set_ram_byte(*md_, 0xFFB000, 0x4B);
  set_ram_long(*md_, 0xFFB004, 0x11223344);
  // Slot 7 holds kind 0x4B whose record at 0xFFC000 carries the same bytes.
  w16(0xFF9000 + 7 * 64, 0x4B);
  w16(0xFF9000 + 7 * 64 + 0x2E, 0xC000);
  set_ram_long(*md_, 0xFFC002, 0x11223344);
  md_->cpu.d[5] = 0;
  ASSERT_TRUE(call(check));
  EXPECT_EQ(md_->cpu.d[5], 0u) << "not spawned again";
  set_ram_byte(*md_, 0xFFC005, 0x45);
  ASSERT_TRUE(call(check));
  EXPECT_EQ(md_->cpu.d[5], 1u);
  EXPECT_EQ(md_->cpu.a[3] & 0xFFFFFF, 0xFF9000u);
  EXPECT_EQ(md_->cpu.d[6] & 0xFFFF, 47u);
  // Other entries go straight to the free-slot search.
  set_ram_byte(*md_, 0xFFB000, 0x4C);
  set_ram_byte(*md_, 0xFFC005, 0x44);
  md_->cpu.d[5] = 0;
  ASSERT_TRUE(call(check));
  EXPECT_EQ(md_->cpu.d[5], 1u);
}

TEST_F(PlunderwingWide, PlacementPutsEnemiesOutsideTheWideView) {
  const int w = 64;
  configure(w, true);
  const pw::Target t = target();
  struct Case {
    int kind;
    uint32_t check;
    int d;  // object X - camera X as the game spawned it
    int new_d, word;
  };
  const Case cases[] = {
      {0x0D, t.patch(0x40C), 100, -(w + 24), 100 + w + 24},   // right spawn put left of the view
      {0x0D, t.patch(0x40C), 0xA0, 0xA0, 0},                  // too far right already
      {0x0D, t.patch(0x40C), -(w + 24), -(w + 24), 0},        // already outside
      {0xB0, t.patch(0x40C), 0x50, 0x50 - w - 120, w + 120},  // the statue walks back left
      {0xB0, t.patch(0x40C), 0x60, 0x60, 0},
      {0x79, t.patch(0x40C), 100, 100, 0},  // 0x79 only from the left
      {0x79, t.patch(0x4B0), 0xA1, w + 0x158, 0x800 | (w + 0x158 - 0xA1)},
      {0x79, t.patch(0x4B0), 0xA0, 0xA0, 0},
      {0x0D, t.patch(0x4B0), 0xA1, 0xA1, 0},
      {0x12, t.patch(0x40C), 100, 100, 0},  // other kinds stay
  };
  for (const Case& c : cases) {
    // The replaced move puts the entry's byte into X's low byte.
    md_->cpu.a[2] = 0xFFB000;
    set_ram_byte(*md_, 0xFFB000, uint8_t(2000 + c.d));
    md_->cpu.a[3] = 0xFF9000;
    w16(0xFF9000, c.kind);
    w16(0xFF9010, 2000 + c.d);
    w16(0xFF903E, 0x7777);
    w16(0xFF8524, 2000);
    stack_long(12, t.game(pw::kColumnReturn));
    stack_long(16, c.check);
    ASSERT_TRUE(call(kPlaceProbe)) << "returns behind the replaced branch";
    EXPECT_EQ(r16(0xFF9010), 2000 + c.new_d) << std::hex << c.kind << std::dec << " " << c.d;
    EXPECT_EQ(ram_word(*md_, 0xFF903E), c.kind == 0x12 ? 0x7777 : c.word) << std::hex << c.kind << " " << c.d;
  }
}

// ---- module_vars and the gate's flags ----

TEST_F(PlunderwingWide, GateFlagsSurviveAStateLoadAndARawRestore) {
  configure(64);
  const uint32_t all = target().patch(pw::kAllFlag), lall = target().patch(pw::kLallFlag);
  EXPECT_EQ(rom_word(*md_, all), 0x7C00);
  // Scrolling left after moving right sets "lall"; right after left, "all".
  md_->module_vars[pw::kVarDirection] = 1;
  w16(pw::kCameraX, 10 * 128);
  w16(pw::kSpawnColumn, 12 * 128);
  pw::direction_flags(*md_, 64);
  EXPECT_EQ(rom_word(*md_, lall), 0x7C01);
  EXPECT_EQ(md_->module_vars[pw::kVarDirection], 255u);
  const std::vector<uint8_t> state = md_->save_state();

  // Another machine (its ROM as the routine writes it) loads the state and
  // puts the configuration in force again.
  md_->reset();
  configure(64);
  EXPECT_EQ(rom_word(*md_, lall), 0x7C00);
  ASSERT_TRUE(md_->load_state(state));
  game_.apply_config(*md_, cfg_);
  EXPECT_EQ(rom_word(*md_, lall), 0x7C01);
  // A restore without apply_config (frames run ahead and undone): the
  // next frame's bookkeeping puts the flags back.
  w16(pw::kSpawnColumn, 8 * 128);
  pw::direction_flags(*md_, 64);
  EXPECT_EQ(rom_word(*md_, lall), 0x7C00);
  EXPECT_EQ(rom_word(*md_, all), 0x7C01);
  ASSERT_TRUE(md_->load_state(state));
  game_.before_frame(*md_, cfg_);
  EXPECT_EQ(rom_word(*md_, lall), 0x7C01);
  EXPECT_EQ(rom_word(*md_, all), 0x7C00);
}

TEST_F(PlunderwingWide, RaisingTheExtensionInPlayOpensTheGateUntilTheColumnMoves) {
  configure(40);
  EXPECT_EQ(md_->module_vars[pw::kVarSwitch], 0u);
  EXPECT_EQ(rom_word(*md_, target().patch(pw::kAllFlag)), 0x7C01) << "{M} at 40";
  w16(pw::kCameraX, 20 * 128 + 5);
  w16(pw::kSpawnColumn, 20 * 128);
  configure(64);
  EXPECT_EQ(md_->module_vars[pw::kVarSwitch], 0x80000000u | 20);
  EXPECT_EQ(rom_word(*md_, target().patch(pw::kAllFlag)), 0x7C01);
  pw::direction_flags(*md_, 64);
  EXPECT_EQ(md_->module_vars[pw::kVarSwitch], 0x80000000u | 20) << "same column";
  w16(pw::kSpawnColumn, 21 * 128);
  w16(pw::kCameraX, 21 * 128);
  pw::direction_flags(*md_, 64);
  EXPECT_EQ(md_->module_vars[pw::kVarSwitch], 0u);
  EXPECT_EQ(rom_word(*md_, target().patch(pw::kAllFlag)), 0x7C00);
  // 64 to 108 is no rise past 40.
  configure(108);
  EXPECT_EQ(md_->module_vars[pw::kVarSwitch], 0u);
}

TEST_F(PlunderwingWide, FlagsAreNeverWrittenWithoutTheGate) {
  std::vector<uint8_t> image = plunderwing_like_image(false);
  image[0x7B900] = 0x12;  // no duplicate check, so no gate
  md_ = std::make_unique<MegaDrive>();
  ASSERT_TRUE(md_->load_rom(image));
  md_->reset();
  configure(64);
  md_->module_vars[pw::kVarDirection] = 1;
  md_->module_vars[pw::kVarFlags] = pw::kMirrorValid | pw::kMirrorAll | pw::kMirrorLall;
  w16(pw::kCameraX, 10 * 128);
  w16(pw::kSpawnColumn, 12 * 128);
  pw::direction_flags(*md_, 64);
  game_.before_frame(*md_, cfg_);
  EXPECT_EQ(rom_word(*md_, 0x7B602), 0xFFFF);
  EXPECT_EQ(rom_word(*md_, 0x7B606), 0xFFFF);
}

TEST_F(PlunderwingWide, BeforeFrameKeepsTheCameraTheVdpShows) {
  configure(64);
  md_->vdp.regs[13] = 0x3C;  // scroll table at 0xF000
  md_->vdp.regs[11] = 0;
  struct Case {
    int camera, scroll, mode;
    int want;
  };
  const Case cases[] = {{1000, -1000, 5, 1000}, {1000, -1001, 5, 1001}, {1000, 0, 5, 1024}, {0, 0, 5, 0}};
  for (const Case& c : cases) {
    w16(pw::kScrollCamera, c.camera);
    md_->vdp.vram[0xF000] = uint8_t(c.scroll >> 8);
    md_->vdp.vram[0xF001] = uint8_t(c.scroll);
    w16(pw::kMode, c.mode);
    game_.before_frame(*md_, cfg_);
    EXPECT_EQ(int32_t(md_->module_vars[pw::kVarCameraX]), c.want) << c.camera << " " << c.scroll;
  }
  // Per-line scroll: the game's own base word; mode 8 leaves it alone.
  md_->vdp.regs[11] = 3;
  w16(pw::kScrollCamera, 500);
  w16(pw::kScrollBase, 600);
  game_.before_frame(*md_, cfg_);
  EXPECT_EQ(int32_t(md_->module_vars[pw::kVarCameraX]), -100);
  w16(pw::kMode, 0x8008);
  w16(pw::kScrollBase, 0);
  game_.before_frame(*md_, cfg_);
  EXPECT_EQ(int32_t(md_->module_vars[pw::kVarCameraX]), -100);
}

// ---- Catch-up ----

class PlunderwingCatchUp : public PlunderwingWide {
 protected:
  static constexpr uint32_t kSlot = 0xFF9000 + 5 * 64;
  void object(int kind, int x, int word3e, int limit = 0, int counter = 0) {
    w16(kSlot, kind);
    w16(kSlot + 0x10, x);
    w16(kSlot + 0x3E, word3e);
    set_ram_byte(*md_, kSlot + 9, uint8_t(limit));
    set_ram_byte(*md_, kSlot + 8, uint8_t(counter));
  }
  int x() const { return r16(kSlot + 0x10); }
  int word() const { return ram_word(*md_, kSlot + 0x3E); }
};

TEST_F(PlunderwingCatchUp, QuickKindsWalkBackTwoPixelsAFrameUntilClose) {
  configure(108, true);
  object(13, 1000, 100);
  int frames = 0;
  while ((word() & 0x7FF) >= 70 && frames < 100) {
    pw::catch_up(*md_, 108);
    ++frames;
    EXPECT_EQ(x(), 1000 + 2 * frames);
  }
  EXPECT_EQ(frames, 16);
  // Slower from there on, still to the place the 4:3 game gives it.
  while (word() != 0 && frames < 400) {
    pw::catch_up(*md_, 108);
    ++frames;
  }
  EXPECT_EQ(x(), 1100);
  // Leftwards with bit 11.
  object(124, 1000, 0x800 | 10);
  for (int i = 0; i < 100 && word() != 0; ++i) pw::catch_up(*md_, 108);
  EXPECT_EQ(x(), 990);
  EXPECT_EQ(word(), 0);
}

TEST_F(PlunderwingCatchUp, SkippedSlotsAndTheAdvanceCounter) {
  configure(40, true);
  // Beyond w + 184 or an unknown kind: untouched.
  object(13, 1000, 40 + 185);
  pw::catch_up(*md_, 40);
  EXPECT_EQ(x(), 1000);
  object(14, 1000, 50);
  pw::catch_up(*md_, 40);
  EXPECT_EQ(x(), 1000);
  // The counter sum is taken whole: 254 + 1 stays at the limit - 1, where
  // an 8-bit sum would wrap to 0 below it.
  struct Case {
    int kind, counter, limit, want;
  };
  const Case cases[] = {{75, 254, 255, 254}, {75, 10, 255, 12}, {75, 10, 1, 10}, {75, 250, 12, 11}};
  for (const Case& c : cases) {
    object(c.kind, 1000, 100, c.limit, c.counter);  // G = 32: two pixels, advance by 2
    pw::catch_up(*md_, 40);
    EXPECT_EQ(ram_byte(*md_, kSlot + 8), c.want) << c.counter << " " << c.limit;
  }
  // Kind 176 advances only while word +2 is 2.
  object(176, 1000, 60, 100, 5);
  w16(kSlot + 2, 1);
  pw::catch_up(*md_, 40);
  EXPECT_EQ(ram_byte(*md_, kSlot + 8), 5);
  EXPECT_EQ(x(), 1001);
}

TEST_F(PlunderwingCatchUp, TheWaitingKindStepsWhenReady) {
  configure(64, true);
  // Ready (word +2 set, standing, counter <= 1): a jump of min(u, 11) +
  // s pixels, then a waiting phase of 5 frames.
  object(82, 1000, 30);
  w16(kSlot + 2, 1);
  pw::catch_up(*md_, 64);
  EXPECT_EQ(x(), 1006);  // s = min(max(min(6, 15), 3), 19) = 6
  EXPECT_EQ(word(), 13 | 0x1000);
  // Not ready (odd D): advances its counter and keeps the distance.
  object(82, 1000, 30 | 0x1000, 10, 2);
  pw::catch_up(*md_, 64);
  EXPECT_EQ(x(), 1000);
  EXPECT_EQ(ram_byte(*md_, kSlot + 8), 3);
  EXPECT_EQ(word(), 30 | 0x1000);
  // Waiting: counts down while ready.
  object(82, 1000, 0x9000 | 2);
  w16(kSlot + 2, 1);
  set_ram_byte(*md_, kSlot + 7, 0);
  pw::catch_up(*md_, 64);
  EXPECT_EQ(word(), 0x9000 | 2) << "D odd: not ready";
  object(82, 1000, 0x8000 | 2);
  pw::catch_up(*md_, 64);
  EXPECT_EQ(word(), 0x9000 | 1);
  object(82, 1000, 0x8000 | 1);
  pw::catch_up(*md_, 64);
  EXPECT_EQ(word(), 0);
}

TEST_F(PlunderwingCatchUp, RunsOnlyInPlayWithTheFix) {
  configure(64, true);
  object(13, 1000, 50);
  w16(pw::kMode, 5);
  w16(pw::kSubMode, 2);
  WideView view;
  game_.after_frame(*md_, cfg_, view);
  EXPECT_EQ(x(), 1000);
  w16(pw::kSubMode, 1);
  game_.after_frame(*md_, cfg_, view);
  EXPECT_GT(x(), 1000);
  configure(64, false);
  const int at = x();
  game_.after_frame(*md_, cfg_, view);
  EXPECT_EQ(x(), at) << "switched off: left where it is";
}

// ---- The view ----

TEST_F(PlunderwingWide, ViewByScreen) {
  configure(64);
  struct Case {
    int mode, sub, intro_word;
    int frames;  // after_frame calls on this screen
    bool active;
  };
  const Case cases[] = {
      {5, 1, 0, 1, false},                                           // first frame of play: still 4:3
      {5, 1, 0, 2, true},                                            // held
      {5, 2, 0, 3, false},                                           // not a level screen
      {2, 0, 0, 1, true},  {11, 0, 0, 1, true}, {1, 3, 1, 2, true},  // intro frames count as active
      {1, 3, 1, 3, true},                                            // then the title, word 4 being above 2
      {1, 3, 0, 3, true},  // the intro screen, before its word is set
      {1, 2, 1, 5, false}, {15, 2, 0, 2, true}, {8, 0, 0, 2, true},
  };
  for (const Case& c : cases) {
    md_->module_vars[pw::kVarFlags] &= ~pw::kEdgeShown;
    md_->module_vars[pw::kVarIntro] = 0;
    w16(pw::kMode, c.mode);
    w16(pw::kSubMode, c.sub);
    w16(pw::kIntroWord, c.intro_word);
    WideView view;
    for (int i = 0; i < c.frames; ++i) {
      view = WideView{};
      game_.after_frame(*md_, cfg_, view);
    }
    EXPECT_EQ(view.active, c.active) << c.mode << " " << c.sub << " " << c.frames;
  }
  // Level edges: black where the wide view passes the level's limits.
  w16(pw::kMode, 7);
  w16(pw::kSubMode, 1);
  w16(0xFF8504, 100);
  w16(0xFF8500, 2000);
  md_->vdp.regs[18] = 0x98;
  struct Edge {
    int camera, left, right;
  };
  const Edge edges[] = {{100, 64, 0}, {130, 34, 0}, {1000, 0, 0}, {1990, 0, 54}, {-500, 64, 0}};
  for (const Edge& e : edges) {
    md_->module_vars[pw::kVarCameraX] = uint32_t(e.camera);
    WideView view;
    game_.after_frame(*md_, cfg_, view);
    ASSERT_TRUE(view.active);
    EXPECT_EQ(view.black_left, e.left) << e.camera;
    EXPECT_EQ(view.black_right, e.right) << e.camera;
    EXPECT_EQ(view.split_line, 192);
    EXPECT_TRUE(view.bar_black);
  }
  configure(64, false, true);
  WideView anchored;
  game_.after_frame(*md_, cfg_, anchored);
  game_.after_frame(*md_, cfg_, anchored);
  EXPECT_FALSE(anchored.bar_black);
  // Off: never active on a level screen's first frame, and no edges later.
  configure(0);
  md_->module_vars[pw::kVarFlags] = 0;
  WideView off;
  game_.after_frame(*md_, cfg_, off);
  EXPECT_FALSE(off.active);
}

// ---- Line fix ----

class PlunderwingLineFix : public PlunderwingWide {
 protected:
  void prepare(int wide, int mode, int sub = 0) {
    configure(wide);
    n_ = 320 + 2 * wide;
    md_->vdp.regs[13] = 0x3C;
    md_->vdp.regs[11] = 0;
    w16(pw::kMode, mode);
    w16(pw::kSubMode, sub);
    for (int i = 0; i < n_; ++i) {
      a_[i] = uint8_t(1 + i % 200);
      b_[i] = uint8_t(1 + (i + 7) % 200);
    }
    std::copy(a_, a_ + n_, oa_);
    std::copy(b_, b_ + n_, ob_);
  }
  void hscroll(int a, int b) {
    md_->vdp.vram[0xF000] = uint8_t(a >> 8);
    md_->vdp.vram[0xF001] = uint8_t(a);
    md_->vdp.vram[0xF002] = uint8_t(b >> 8);
    md_->vdp.vram[0xF003] = uint8_t(b);
  }
  void run(int line) { pw::line_fix(md_.get(), line, a_, b_, s_); }
  int n_ = 0;
  uint8_t a_[Vdp::kRowStride] = {}, b_[Vdp::kRowStride] = {}, s_[Vdp::kRowStride] = {};
  uint8_t oa_[Vdp::kRowStride] = {}, ob_[Vdp::kRowStride] = {};
};

TEST_F(PlunderwingLineFix, EdgeScreensRepeatTheFirstSixteenColumns) {
  prepare(20, 11);
  run(50);
  // Left pixel j takes column (j - 20) mod 16, floored: j = 0 takes 12.
  EXPECT_EQ(a_[0], oa_[20 + 12]);
  EXPECT_EQ(a_[3], oa_[20 + 15]);
  EXPECT_EQ(a_[4], oa_[20 + 0]);
  EXPECT_EQ(a_[19], oa_[20 + 15]);
  EXPECT_EQ(b_[0], ob_[20 + 12]);
  EXPECT_EQ(a_[340], oa_[20 + 0]);
  EXPECT_EQ(a_[359], oa_[20 + 3]);
  EXPECT_TRUE(std::equal(a_ + 20, a_ + 340, oa_ + 20));
  // Mode 8 leaves the status bar's lines to the bar.
  prepare(20, 8);
  md_->vdp.regs[18] = 0x98;
  run(150);
  EXPECT_EQ(a_[0], oa_[32]);
  prepare(20, 8);
  md_->vdp.regs[18] = 0x98;
  run(200);
  EXPECT_NE(a_[0], oa_[32]);
}

TEST_F(PlunderwingLineFix, TitleClearsWhatTheGameNeverDrew) {
  prepare(40, 2);
  run(10);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(a_[i], 0) << i;
  for (int i = 360; i < n_; ++i) ASSERT_EQ(a_[i], 0) << i;
  EXPECT_TRUE(std::equal(a_ + 40, a_ + 360, oa_ + 40));
  EXPECT_TRUE(std::equal(b_, b_ + n_, ob_)) << "plane B only on the title";
  // The title with plane B sliding in: s = -160 moves the row by o = 20
  // and clears up to d = 40 - 160 + 20 + 320 = 220 and from 540 (beyond).
  prepare(40, 1, 3);
  w16(pw::kIntroWord, 1);
  md_->module_vars[pw::kVarIntro] = 3;
  hscroll(0, -160);
  run(10);
  for (int i = 0; i < 220; ++i) ASSERT_EQ(b_[i], 0) << i;
  EXPECT_EQ(b_[220], ob_[200]);
  EXPECT_EQ(b_[399], ob_[379]);
  // At rest (s = 0): o = 40, d = 400, nothing beyond.
  prepare(40, 1, 3);
  w16(pw::kIntroWord, 1);
  md_->module_vars[pw::kVarIntro] = 3;
  hscroll(0, 0);
  run(10);
  for (int i = 0; i < n_; ++i) ASSERT_EQ(b_[i], 0) << i;
  // Out of the slide (s = -400): d = w, the row stays, its extensions clear.
  prepare(40, 1, 3);
  w16(pw::kIntroWord, 1);
  md_->module_vars[pw::kVarIntro] = 3;
  hscroll(0, -400);
  run(10);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(b_[i], 0) << i;
  EXPECT_TRUE(std::equal(b_ + 40, b_ + 360, ob_ + 40));
  for (int i = 360; i < n_; ++i) ASSERT_EQ(b_[i], 0) << i;
}

TEST(PlunderwingStatusMap, AnchoredHalvesMirrorEachOther) {
  std::vector<int32_t> map;
  pw::build_status_map(40, 0, map);
  ASSERT_EQ(map.size(), 400u);
  EXPECT_EQ(map[39], -1);
  EXPECT_EQ(map[40], 0);
  EXPECT_EQ(map[359], 319);
  EXPECT_EQ(map[360], -1);
  pw::build_status_map(40, 1, map);
  EXPECT_EQ(map[78], 78);
  EXPECT_EQ(map[118], 78);
  EXPECT_EQ(map[119], 79);
  EXPECT_EQ(map[277], 237);
  // Column 238 never shows between copies of 237: 237 runs on to 2w + 237
  // and 238 follows in its own place.
  for (int i = 277; i < 318; ++i) EXPECT_EQ(map[size_t(i)], 237) << i;
  EXPECT_EQ(map[318], 238);
  EXPECT_EQ(map[399], 319);
  int count78 = 0, count237 = 0;
  for (int32_t v : map) {
    count78 += v == 78;
    count237 += v == 237;
  }
  EXPECT_EQ(count78, count237);
}

TEST_F(PlunderwingLineFix, WideColumnsComeFromTheLevelMap) {
  prepare(108, 5, 1);
  hscroll(0, 0);
  // Plane A: camera (0, 0), level 4000 wide and 500 high; layout, chunks
  // and tiles in RAM; chunk 1 holds block 2 everywhere, whose tiles are
  // 1 (colour 3) and 2 (colour 5) by tile-column parity.
  set_ram_long(*md_, 0xFF8500, 4000u << 16);
  w16(0xFF8508, 500);
  w16(0xFF8520, 0);
  w16(0xFF8524, 0);
  set_ram_long(*md_, 0xFF8510, 0xFFA000);
  set_ram_long(*md_, 0xFF8514, 0xFFB000);
  set_ram_long(*md_, 0xFF8518, 0xFFC000);
  for (uint32_t i = 0; i < 64; ++i) set_ram_byte(*md_, 0xFFA000 + i, 1);
  for (uint32_t i = 0; i < 256; ++i) set_ram_byte(*md_, 0xFFB100 + i, 2);
  w16(0xFFC010, 1);
  w16(0xFFC012, 2);
  for (int i = 0; i < 32; ++i) {
    md_->vdp.vram[0x20 + i] = 0x33;
    md_->vdp.vram[0x40 + i] = 0x55;
  }
  set_ram_long(*md_, 0xFF8540, 0);  // plane B's level ends at once: nothing there
  w16(0xFF8548, 500);
  // Camera X 1000 as the game scrolls it: the plane holds level X
  // 912..1391, so columns 0-19 (X 892..911) and 500-535 (X 1392..1427) are
  // drawn; the tile parity follows (column - 24 - 108) >> 3, floored.
  w16(0xFF8524, 1000);
  hscroll(-1000, 0);
  run(5);
  EXPECT_EQ(a_[0] & 0x0F, 5);
  EXPECT_EQ(a_[3] & 0x0F, 5);
  EXPECT_EQ(a_[4] & 0x0F, 3);
  EXPECT_EQ(a_[19] & 0x0F, 5);
  EXPECT_TRUE(std::equal(a_ + 20, a_ + 500, oa_ + 20));
  EXPECT_EQ(a_[500] & 0x0F, 3);
  EXPECT_EQ(a_[507] & 0x0F, 3);
  EXPECT_EQ(a_[508] & 0x0F, 5);
  EXPECT_EQ(a_[535] & 0x0F, 3);
  EXPECT_TRUE(std::equal(b_, b_ + n_, ob_)) << "plane B's level ends before the extension";
  // At 80 or less only the status bar is treated.
  prepare(80, 5, 1);
  run(5);
  EXPECT_TRUE(std::equal(a_, a_ + n_, oa_));
}

TEST_F(PlunderwingLineFix, MalformedMapsAreNeverReadOutOfRange) {
  // Pointers beyond the cartridge, at the end of RAM and past 24 bits.
  const uint32_t pointers[][3] = {
      {0x0FFFFF, 0x0FFFFF, 0x0FFFFF}, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, {0x07FFFF, 0xDFFFFF, 0xFFFFFE}};
  for (const auto& p : pointers) {
    prepare(108, 5, 1);
    set_ram_long(*md_, 0xFF8500, 0x7FFF0000);
    w16(0xFF8508, 0x7FFF);
    set_ram_long(*md_, 0xFF8510, p[0]);
    set_ram_long(*md_, 0xFF8514, p[1]);
    set_ram_long(*md_, 0xFF8518, p[2]);
    w16(0xFF8524, 1000);
    hscroll(-1000, -1000);
    for (uint32_t i = 0; i < 0x100; ++i) set_ram_byte(*md_, 0xFFFF00 + i, 0xFF);
    for (int line = 0; line < 224; line += 5) run(line);
  }
  // Random RAM, VRAM and registers through every hook and bookkeeping step.
  std::mt19937 random(7);
  const int modes[] = {1, 2, 5, 7, 8, 11, 15};
  for (int round = 0; round < 80; ++round) {
    const int w = 1 + int(random() % 108);
    prepare(w, modes[round % 7], round % 3);
    configure(w, round % 2 == 0, round % 4 == 0);
    for (uint8_t& byte : md_->ram) byte = uint8_t(random());
    for (uint8_t& byte : md_->vdp.vram) byte = uint8_t(random());
    for (uint16_t& word : md_->vdp.vsram) word = uint16_t(random());
    for (uint32_t& var : md_->module_vars) var = uint32_t(random());
    md_->vdp.regs[11] = uint8_t(random());
    md_->vdp.regs[13] = uint8_t(random());
    md_->vdp.regs[18] = round % 2 ? 0x98 : uint8_t(random());
    w16(pw::kMode, modes[round % 7]);
    for (int line = 0; line < 224; line += 3) run(line);
    game_.before_frame(*md_, cfg_);
    WideView view;
    game_.after_frame(*md_, cfg_, view);
    EXPECT_GE(view.black_left, 0);
    EXPECT_LE(view.black_left, w);
    EXPECT_LE(view.black_right, w);
  }
}

}  // namespace

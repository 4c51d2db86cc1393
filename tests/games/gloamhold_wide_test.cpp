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
#include "console/vdp/vdp_tiles.h"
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
      {0x3002, 1}, {0x0240, 2}, {0x0242, 2}, {0x5342, 1}, {0x0440, 2}, {0x31C0, 2}, {0x4E75, 1}, {0x3600, 1},
      {0x323C, 2}, {0x4441, 1}, {0xD041, 1}, {0xD641, 1}, {0x3601, 1}, {0xD668, 2}, {0x0643, 2}, {0xB642, 1},
      {0xB240, 1}, {0x4A38, 2}, {0x3038, 2}, {0x4A78, 2}, {0xE840, 1}, {0x5140, 1}, {0x9041, 1}, {0xB068, 2},
      {0x023C, 2}, {0x003C, 2}, {0x0CAF, 4}, {0x7E01, 1}, {0x9E43, 1}, {0x3A38, 2}, {0xE845, 1}, {0xDE45, 1},
      {0x3E28, 2}, {0x5347, 1}, {0xDE68, 2}, {0x9E45, 1}, {0x5E47, 1}, {0x0C47, 2}, {0x2686, 1}, {0x2E1D, 1},
      {0x8EB8, 2}, {0x2887, 1}, {0xDC84, 1}, {0x3029, 2}, {0xE948, 1}, {0x3340, 2}, {0x3229, 2}, {0x3341, 2},
      {0xB2FC, 2}, {0xD269, 2}, {0xE241, 1}, {0x3001, 1}, {0x3429, 2}, {0xB441, 1}, {0x3401, 1}, {0xB440, 1},
      {0x3400, 1}, {0x3342, 2}, {0x0C78, 3}, {0x2F0E, 1}, {0x4DF8, 2}, {0x4EB9, 3}, {0xD16E, 2}, {0xD156, 1},
      {0x3D6E, 3}, {0x3D56, 2}, {0x42AE, 2}, {0x2C5F, 1}};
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
    for (const RomPatch& row : rows)
      spans.emplace_back(row.address, row.address + 2 * uint32_t(row.words.size()));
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
    const std::pair<size_t, uint16_t> calls[] = {
        {7, 0x4EB9}, {9, 0x4EB9}, {14, 0x4EB9}, {16, 0x4EB9}, {19, 0x4EF9}};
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

// ---- A machine with an image that carries the expected words ----

constexpr uint32_t kCarryProbe = 0x070000;

std::vector<uint8_t> gloamhold_like_image() {
  std::vector<uint8_t> image(0x80000, 0x00);
  for (const RomPatch& row : gw::patch_rows(108)) {
    for (size_t j = 0; j < row.expect.size(); ++j) {
      image[row.address + 2 * j] = uint8_t(row.expect[j] >> 8);
      image[row.address + 2 * j + 1] = uint8_t(row.expect[j]);
    }
  }
  // JSR R2; SCS D7; RTS: keeps R2's carry where a test can read it.
  const uint16_t probe[] = {0x4EB9, 0x0005, 0x9110, 0x55C7, 0x4E75};
  for (size_t j = 0; j < 5; ++j) {
    image[kCarryProbe + 2 * j] = uint8_t(probe[j] >> 8);
    image[kCarryProbe + 2 * j + 1] = uint8_t(probe[j]);
  }
  // A plain return where the record hook sits, so that reaching it shows
  // whether the hook ran.
  image[gw::kHookRecord] = 0x4E;
  image[gw::kHookRecord + 1] = 0x75;
  return image;
}

uint16_t rom_word(const MegaDrive& md, uint32_t address) {
  return uint16_t(md.rom[address] << 8 | md.rom[address + 1]);
}

class GloamholdWide : public ::testing::Test {
 protected:
  void SetUp() override { load(gloamhold_like_image()); }
  void load(const std::vector<uint8_t>& image) {
    md_ = std::make_unique<MegaDrive>();
    ASSERT_TRUE(md_->load_rom(image));
    md_->reset();
  }
  void configure(int wide, bool hud = false) {
    cfg_.wide = wide;
    cfg_.hud_anchor = hud;
    md_->vdp.wide = wide;
    md_->vdp.wide_flag = wide > 0;
    md_->vdp.output_width = 320 + 2 * wide;
    game_.apply_config(*md_, cfg_);
  }
  int patched_rows(int wide) const {
    int count = 0;
    for (const RomPatch& row : gw::patch_rows(wide)) {
      bool all = true;
      for (size_t j = 0; j < row.words.size(); ++j)
        all = all && rom_word(*md_, row.address + 2 * uint32_t(j)) == row.words[j];
      count += all ? 1 : 0;
    }
    return count;
  }
  bool call(uint32_t address) {
    md_->cpu.a[7] = 0xFFFE00;
    return md_->call_subroutine(address);
  }
  void w16(uint32_t address, int value) { set_ram_word(*md_, address, uint16_t(value)); }
  int r16(uint32_t address) const { return int16_t(ram_word(*md_, address)); }

  Gloamhold game_;
  GameConfig cfg_;
  std::unique_ptr<MegaDrive> md_;
};

TEST_F(GloamholdWide, PatchesAndHookSlotsFollowTheExtension) {
  struct Case {
    int wide;
    int rows;
    bool copy_and_x;
  };
  // Row 22 and the sprite copy and 10-bit X belong to widths above 64.
  const Case cases[] = {{20, 22, false}, {40, 22, false}, {64, 22, false}, {65, 23, true}, {108, 23, true}};
  for (const Case& c : cases) {
    load(gloamhold_like_image());
    configure(c.wide);
    EXPECT_EQ(patched_rows(c.wide), c.rows) << c.wide;
    const Vdp& vdp = md_->vdp;
    EXPECT_TRUE(vdp.sprite_shift_hook && vdp.line_fix_hook) << c.wide;
    EXPECT_EQ(vdp.sprite_copy_hook != nullptr, c.copy_and_x) << c.wide;
    EXPECT_EQ(vdp.wide_sprite_x != 0, c.copy_and_x) << c.wide;
    EXPECT_FALSE(vdp.sprite_mark_hook);
    EXPECT_EQ(md_->module_vars[gw::kVarLimitsPending], 1u);
    // The execution hooks are in: reaching the record site lists an entry.
    md_->cpu.a[2] = 0xFFCA52;
    ASSERT_TRUE(call(gw::kHookRecord));
    EXPECT_EQ(md_->module_vars[gw::kVarList] >> 16, 0xCA54u) << c.wide;
  }
  // Widescreen off: no patch, every slot empty, no execution hook.
  configure(0);
  EXPECT_EQ(patched_rows(108), 0);
  EXPECT_EQ(rom_word(*md_, 0x001C3E), 0x0060);
  EXPECT_FALSE(md_->vdp.sprite_shift_hook || md_->vdp.line_fix_hook || md_->vdp.sprite_copy_hook);
  EXPECT_EQ(md_->vdp.wide_sprite_x, 0);
  md_->module_vars[gw::kVarList] = 0;
  ASSERT_TRUE(call(gw::kHookRecord));
  EXPECT_EQ(md_->module_vars[gw::kVarList], 0u);
}

TEST_F(GloamholdWide, ARoutineAndItsCallSiteGoInTogether) {
  std::vector<uint8_t> image = gloamhold_like_image();
  // Something already sits in R1's area (another patch took it).
  image[gw::kLookAhead + 40] = 0x12;
  load(image);
  configure(40);
  EXPECT_EQ(patched_rows(40), 20);
  EXPECT_EQ(rom_word(*md_, 0x06D53C), 0x302E) << "the call into R1 is not put in without R1";
  EXPECT_EQ(rom_word(*md_, 0x06D586), 0x4EB9) << "the other routines are unaffected";
}

// R1 with plane A's record: X at +4, previous X at +0x18, movement at +0x1E.
TEST_F(GloamholdWide, LookAheadRoutineMovesTheWindowTowardsTheMovement) {
  configure(40);
  struct Case {
    int x, previous, movement, before;
    int stored;  // word 0xFFFAB4 afterwards
    int d3;
  };
  const Case cases[] = {
      {1000, 990, 0, 777, 777, 1000},    // no movement: nothing stored
      {1000, 900, 5, 777, 1040, 940},    // a jump: both move by w
      {1000, 900, -5, 777, 960, 860},    // ... against the movement's sign
      {1000, 995, 2, 1010, 1024, 1010},  // stops at the next 128-pixel column
      {1000, 995, 2, 1100, 1024, 995},   // too far ahead: restarts from the previous X
      {1000, 999, -1, 980, 960, 980},    // moving left, within the column
  };
  for (const Case& c : cases) {
    md_->cpu.a[6] = 0xFFFA80;
    w16(0xFFFA84, c.x);
    w16(0xFFFA98, c.previous);
    w16(0xFFFA9E, c.movement);
    w16(0xFFFAB4, c.before);
    ASSERT_TRUE(call(gw::kLookAhead));
    EXPECT_EQ(r16(0xFFFAB4), c.stored) << c.x << " " << c.previous << " " << c.movement << " " << c.before;
    EXPECT_EQ(int16_t(md_->cpu.d[3]), c.d3) << c.before;
  }
}

TEST_F(GloamholdWide, ColumnSpanRoutineTestsTheWideRange) {
  configure(40);  // k = 4
  struct Case {
    int start, size, reference;
    bool leading_check;
    int camera_x;
    bool out;
  };
  const Case cases[] = {
      {10, 2, 16, false, 0, false},  // 10 + 2 + 4 reaches 16
      {9, 2, 16, false, 0, true},    // one short
      {40, 2, 16, false, 0, false},  // starts at 16 + 4 + 20
      {41, 2, 16, false, 0, true},
      // While 0xFFFABF is set the span must not hold the camera's leading
      // column, (X >> 4) + 24 = 30 here.
      {29, 3, 16, true, 96, true},
      {31, 3, 16, true, 96, false},
  };
  for (const Case& c : cases) {
    md_->cpu.d[1] = uint32_t(c.start);
    md_->cpu.d[2] = uint32_t(c.reference);
    md_->cpu.a[0] = 0xFFD000;
    w16(0xFFD01C, c.size);
    set_ram_byte(*md_, 0xFFFABF, c.leading_check ? 1 : 0);
    w16(0xFFFA84, c.camera_x);
    w16(0xFFFA9E, 0);
    md_->cpu.d[7] = 0;
    ASSERT_TRUE(call(kCarryProbe));
    EXPECT_EQ((md_->cpu.d[7] & 0xFF) == 0xFF, c.out) << c.start << " " << c.size;
  }
}

TEST_F(GloamholdWide, ScrollLimitRoutineClampsPlaneACameraAndFeedsTheHook) {
  configure(40);
  struct Case {
    int width, left, camera;
    int new_left, new_right, new_camera;
  };
  const Case cases[] = {
      {100, 0, 5, 40, 1240, 40},  // 1600 pixels: limits pulled in by w
      {100, 0, 2000, 40, 1240, 1240},
      {100, 0, 600, 40, 1240, 600},
      {24, 0, 50, 32, 32, 32},  // crossing limits meet in the middle
  };
  for (const Case& c : cases) {
    md_->cpu.a[1] = 0xFFFFFA80;  // as the game loads it: LEA $FA80.W
    w16(0xFFFA8E, c.width);
    w16(0xFFFAA2, c.left);
    w16(0xFFFA84, c.camera);
    md_->module_vars[gw::kVarClamp] = 0;
    ASSERT_TRUE(call(gw::kScrollLimits));
    EXPECT_EQ(r16(0xFFFAA2), c.new_left) << c.width << " " << c.camera;
    EXPECT_EQ(r16(0xFFFAA6), c.new_right) << c.width << " " << c.camera;
    EXPECT_EQ(r16(0xFFFA84), c.new_camera) << c.width << " " << c.camera;
    EXPECT_EQ(r16(0xFFFA98), c.new_camera);
    // The hook at the routine's clamp recorded where the 4:3 game would
    // have its camera: the camera as it came, clamped into the scroll
    // limits (+0x30 and +0x32 of the record).
    const int scroll_left = r16(0xFFFAB0), scroll_right = r16(0xFFFAB2);
    EXPECT_EQ(md_->module_vars[gw::kVarClamp],
              0x30000u | uint16_t(std::clamp(c.camera, scroll_left, scroll_right)));
  }
}

// ---- Object hooks on a layout table set up by hand ----

// A 4 x 2 cell table whose group 1 (cell column 2, row 0) holds two
// entries; entry states at 0xFFCA54 and 0xFFCA5D.
constexpr uint32_t kEntry0 = 0xFFCA54, kEntry1 = 0xFFCA5D;

class GloamholdObjects : public GloamholdWide {
 protected:
  void SetUp() override {
    GloamholdWide::SetUp();
    configure(40);
    w16(0xFFCA00, 0x40);
    set_ram_byte(*md_, 0xFFCA02, 4);
    set_ram_byte(*md_, 0xFFCA03, 2);
    set_ram_byte(*md_, 0xFFCA04 + 2, 1);
    w16(0xFFCA40, 0x10);
    set_ram_byte(*md_, 0xFFCA50, 1);
    entry(kEntry0, 0x00, 0x21, 0x00, 550, 100);
    entry(kEntry1, 0x00, 0x22, 0x00, 1200, 100);
    set_ram_byte(*md_, 0xFFFF0D, 9);
    w16(0xFFFA84, 200);
    w16(0xFFFA98, 200);
    w16(0xFFFA80, 0);
  }
  void entry(uint32_t state_at, int spawn_bits, int kind, int state, int x, int y) {
    set_ram_byte(*md_, state_at - 3, uint8_t(spawn_bits));
    set_ram_byte(*md_, state_at - 2, uint8_t(kind));
    set_ram_byte(*md_, state_at - 1, 5);
    set_ram_byte(*md_, state_at, uint8_t(state));
    set_ram_byte(*md_, state_at + 1, 1);
    w16(state_at + 2, y);
    w16(state_at + 4, x);
  }
  void slot(uint32_t at, int kind, uint32_t entry_at, int bits, int x, int y) {
    w16(at, kind);
    set_ram_byte(*md_, at + 2, uint8_t(bits));
    w16(at + 0x24, int(entry_at & 0xFFFF));
    w16(at + 0x10, x);
    w16(at + 0x14, y);
  }
  void record(uint32_t state_at) {
    md_->cpu.a[2] = state_at - 2;
    gw::record_hook(*md_);
  }
};

TEST_F(GloamholdObjects, RecordedEntriesSpawnInsideTheWideWindowOnly) {
  record(kEntry0);
  record(kEntry0);  // listed once
  record(kEntry1);
  EXPECT_EQ(md_->module_vars[gw::kVarList], 0xCA54CA5Du);
  gw::column_hook(*md_, 40);
  // 550 - 200 + 40 + 128 < 720: spawned into the first free slot from 0xFFD400.
  EXPECT_EQ(ram_word(*md_, 0xFFD400), 0x21);
  EXPECT_EQ(ram_byte(*md_, 0xFFD429), 5);
  EXPECT_EQ(ram_word(*md_, 0xFFD424), 0xCA54);
  EXPECT_EQ(r16(0xFFD410), 550);
  EXPECT_EQ(r16(0xFFD414), 100);
  EXPECT_EQ(ram_byte(*md_, kEntry0), 0x81);
  // 1200 is beyond it: not spawned, and the list is emptied either way.
  EXPECT_EQ(ram_word(*md_, 0xFFD440), 0);
  EXPECT_EQ(ram_byte(*md_, kEntry1), 0x00);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(md_->module_vars[i], 0u);

  // Excluded in stage variant 2 by spawn bit 2; bit 5 wants the condition byte.
  entry(kEntry1, 0x04, 0x22, 0x00, 500, 100);
  set_ram_byte(*md_, 0xFFFF0D, 2);
  record(kEntry1);
  gw::column_hook(*md_, 40);
  EXPECT_EQ(ram_word(*md_, 0xFFD440), 0);
  entry(kEntry1, 0xA0, 0x22, 0x00, 500, 100);
  set_ram_byte(*md_, kEntry1 + 1, 0);
  record(kEntry1);
  gw::column_hook(*md_, 40);
  EXPECT_EQ(ram_word(*md_, 0xFFD040), 0);
  set_ram_byte(*md_, kEntry1 + 1, 3);
  record(kEntry1);
  gw::column_hook(*md_, 40);
  EXPECT_EQ(ram_word(*md_, 0xFFD000), 0x22) << "spawn bit 7 takes slots from 0xFFD000";
}

TEST_F(GloamholdObjects, ActivationTestDecidesByTheWideWindow) {
  struct Case {
    int entry_state, slot_bits, x;
    uint32_t pc;
    int new_entry, new_bits;
  };
  const Case cases[] = {
      // Taken by the hooks, not yet active: far outside the wide window.
      {0x41, 0x00, 1200, gw::kDeactivate, 0x41, 0x00},
      // ... unless the slot carries bit 3.
      {0x41, 0x08, 1200, gw::kHookAlive, 0x41, 0x08},
      // Inside the 4:3 picture: bit 2 set.
      {0x41, 0x00, 300, gw::kHookAlive, 0x41, 0x04},
      // In the wide window but outside 4:3: bit 2 cleared.
      {0x41, 0x04, 530, gw::kHookAlive, 0x41, 0x00},
      // Active again: bits 1 and 2 come back from bits 5 and 4.
      {0xE1, 0x00, 1200, gw::kHookAlive, 0x81, 0x02},
      {0xD1, 0x02, 1200, gw::kHookAlive, 0x81, 0x04},
      // Not the hooks' entry: the game's own test runs.
      {0x01, 0x00, 1200, 0x00192A, 0x01, 0x00},
      {0x40, 0x00, 1200, 0x00192A, 0x40, 0x00},  // entry not usable
  };
  for (const Case& c : cases) {
    set_ram_byte(*md_, kEntry0, uint8_t(c.entry_state));
    slot(0xFFD400, 0x21, kEntry0, c.slot_bits, c.x, 100);
    md_->cpu.a[0] = 0xFFD400;
    md_->cpu.pc = 0x00192A;
    gw::activation_hook(*md_, 40);
    EXPECT_EQ(md_->cpu.pc, c.pc) << std::hex << c.entry_state << " " << c.x;
    EXPECT_EQ(ram_byte(*md_, kEntry0), c.new_entry) << std::hex << c.entry_state << " " << c.x;
    EXPECT_EQ(ram_byte(*md_, 0xFFD402), c.new_bits) << std::hex << c.entry_state << " " << c.x;
  }
  // A slot whose kind does not match its entry is left to the game.
  slot(0xFFD400, 0x22, kEntry0, 0, 1200, 100);
  set_ram_byte(*md_, kEntry0, 0x41);
  md_->cpu.pc = 0x00192A;
  gw::activation_hook(*md_, 40);
  EXPECT_EQ(md_->cpu.pc, 0x00192Au);
}

TEST_F(GloamholdObjects, LiveSlotsAreTakenOverAndDespawnBeyondTheWindow) {
  // A fresh entry: saved bits 1 and 2 go to entry bits 5 and 4.
  set_ram_byte(*md_, kEntry0, 0x01);
  slot(0xFFD400, 0x21, kEntry0, 0x06, 550, 100);
  md_->cpu.a[0] = 0xFFD400;
  gw::alive_hook(*md_, 40);
  EXPECT_EQ(ram_byte(*md_, kEntry0), 0x71);
  EXPECT_EQ(ram_byte(*md_, 0xFFD402), 0x02) << "outside 4:3: bit 2 off";
  // Active entry far away: despawn bit; near: kept.
  set_ram_byte(*md_, kEntry0, 0x81);
  slot(0xFFD400, 0x21, kEntry0, 0x00, 1200, 100);
  gw::alive_hook(*md_, 40);
  EXPECT_EQ(ram_byte(*md_, 0xFFD402), 0x01);
  slot(0xFFD400, 0x21, kEntry0, 0x00, 580, 100);
  gw::alive_hook(*md_, 40);
  EXPECT_EQ(ram_byte(*md_, 0xFFD402), 0x00);
}

TEST_F(GloamholdObjects, TurningOffRestoresEntriesAndEmptiesTheWholeList) {
  set_ram_byte(*md_, kEntry0, 0x71);
  slot(0xFFD400, 0x21, kEntry0, 0x00, 550, 100);
  for (int i = 2; i < 8; ++i) md_->module_vars[i] = 0x12345678;
  md_->module_vars[gw::kVarClamp] = 0x30010;
  gw::wide_objects(*md_, 0);
  EXPECT_EQ(ram_byte(*md_, kEntry0), 0x01);
  EXPECT_EQ(ram_byte(*md_, 0xFFD402), 0x06) << "bits 1 and 2 from entry bits 5 and 4";
  EXPECT_EQ(md_->module_vars[gw::kVarClamp], 0u);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(md_->module_vars[i], 0u) << i;

  // Turning on marks the live entries once, before the hooks saw a frame.
  gw::wide_objects(*md_, 40);
  EXPECT_EQ(ram_byte(*md_, kEntry0), 0x81);
  set_ram_byte(*md_, kEntry0, 0x01);
  md_->module_vars[gw::kVarClamp] = 0x10000;
  gw::wide_objects(*md_, 40);
  EXPECT_EQ(ram_byte(*md_, kEntry0), 0x01);
}

TEST_F(GloamholdObjects, ReferenceCameraAndItsClamp) {
  // Negative camera X keeps bit 16.
  w16(0xFFFAB0, 100);
  w16(0xFFFAB2, 50);
  w16(0xFFFA84, -5);
  gw::clamp_hook(*md_);
  EXPECT_EQ(md_->module_vars[gw::kVarClamp], 0x3FFFBu);
  w16(0xFFFAB0, 0);
  w16(0xFFFAB2, 1000);
  gw::clamp_hook(*md_);
  EXPECT_EQ(md_->module_vars[gw::kVarClamp], 0x30000u);

  // Near the left end the reference follows the old one within the limits.
  w16(0xFFFA84, 100);
  w16(0xFFFA98, 95);
  w16(0xFFFAA2, 140);
  w16(0xFFFAB0, 0);
  w16(0xFF9820, 0);
  w16(0xFF9822, 1);
  md_->module_vars[gw::kVarClamp] = 0x30000 | 60;
  gw::column_hook(*md_, 40);
  EXPECT_EQ(md_->module_vars[gw::kVarClamp], 0x30000u | 60);
  // Away from the ends it is the camera.
  w16(0xFFFAA2, 0);
  w16(0xFFFAA6, 2000);
  w16(0xFFFAB2, 1000);
  gw::column_hook(*md_, 40);
  EXPECT_EQ(md_->module_vars[gw::kVarClamp], 0x30000u | 100);
}

TEST_F(GloamholdObjects, CrossingAColumnMarksPresentObjectsOfTheCellsAhead) {
  slot(0xFFD400, 0x21, kEntry0, 0, 550, 100);
  set_ram_byte(*md_, kEntry0, 0x01);
  // The reference crosses from -10 to 0 moving right: the cells of column
  // (0 + 384) >> 7 = 3 are visited, so the group moves there.
  set_ram_byte(*md_, 0xFFCA04 + 2, 0);
  set_ram_byte(*md_, 0xFFCA04 + 3, 1);
  w16(0xFFFA84, 0);
  w16(0xFFFA98, -10);
  md_->module_vars[gw::kVarClamp] = 0x30000 | uint16_t(-10);
  gw::column_hook(*md_, 40);
  EXPECT_EQ(ram_byte(*md_, kEntry0), 0x81) << "column (0 + 384) >> 7 = 3 visited";
  EXPECT_EQ(ram_byte(*md_, kEntry1), 0x00) << "no object present for it";
  // No crossing: nothing marked.
  set_ram_byte(*md_, kEntry0, 0x01);
  w16(0xFFFA84, 10);
  gw::column_hook(*md_, 40);
  EXPECT_EQ(ram_byte(*md_, kEntry0), 0x01);
  // Level start marks every present entry of the five columns from the
  // camera's column - 1.
  gw::level_start_hook(*md_, 40);
  EXPECT_EQ(ram_byte(*md_, kEntry0), 0x81);
}

TEST_F(GloamholdObjects, MalformedTablesAreNeverReadOutOfRange) {
  // Group data and entries that would run past the end of RAM, a slot that
  // points at the last bytes, an A0 at the very end.
  w16(0xFFCA00, 0x35FF);
  set_ram_byte(*md_, 0xFFCA04 + 2, 0xFF);
  w16(0xFFCA00 + 0x35FF + 2 * 0xFE, 0xFFF0);
  slot(0xFFD400, 0x21, 0xFFFFFE, 0x00, 550, 100);
  record(0xFFFFFE);
  md_->cpu.a[0] = 0xFFFFF0;
  gw::activation_hook(*md_, 40);
  gw::alive_hook(*md_, 40);
  gw::column_hook(*md_, 40);
  gw::level_start_hook(*md_, 40);
  gw::wide_objects(*md_, 0);

  // Random RAM and registers through every hook entry point.
  std::mt19937 random(13);
  for (int round = 0; round < 300; ++round) {
    for (uint32_t at = 0xC000; at < 0x10000; ++at) md_->ram[at] = uint8_t(random());
    if (round % 2) {
      // Keep the table plausible so that the walk gets deep.
      w16(0xFFCA00, 0x100 + int(random() % 0x3400));
      set_ram_byte(*md_, 0xFFCA02, uint8_t(1 + random() % 15));
      set_ram_byte(*md_, 0xFFCA03, uint8_t(1 + random() % 15));
    }
    for (uint32_t& reg : md_->cpu.a) reg = uint32_t(random());
    md_->cpu.pc = 0x00192A;
    const int w = 1 + int(random() % 108);
    gw::activation_hook(*md_, w);
    gw::alive_hook(*md_, w);
    gw::record_hook(*md_);
    gw::column_hook(*md_, w);
    gw::level_start_hook(*md_, w);
    gw::clamp_hook(*md_);
    gw::wide_objects(*md_, round % 3 ? w : 0);
    md_->clear_exec_hooks();
  }
}

TEST_F(GloamholdWide, RendererHooksOnRandomRamAndVideoMemory) {
  std::mt19937 random(31);
  uint8_t a[Vdp::kRowStride], b[Vdp::kRowStride], sprites[Vdp::kRowStride];
  const int states[] = {14, 16, 34};
  for (int round = 0; round < 60; ++round) {
    const int w = 1 + int(random() % 108);
    configure(w, round % 2 == 0);
    for (uint8_t& byte : md_->ram) byte = uint8_t(random());
    for (uint8_t& byte : md_->vdp.vram) byte = uint8_t(random());
    for (uint16_t& word : md_->vdp.vsram) word = uint16_t(random());
    md_->vdp.regs[5] = uint8_t(random());
    md_->vdp.regs[11] = uint8_t(random());
    md_->vdp.regs[13] = uint8_t(random());
    md_->vdp.regs[18] = uint8_t(random());
    w16(gw::kGameState, states[round % 3]);
    if (round % 3 == 2) {
      w16(0xFFFF44, 5);
      w16(0xFF0000, 0xA170);
    }
    if (round % 4 == 1) w16(gw::kStage, 12);
    for (int line = 0; line < 224; line += 7) {
      gw::line_fix(md_.get(), line, a, b, sprites);
      gw::sprite_shift(md_.get(), line % 80, uint16_t(random()), 64, int(random() % 512));
      gw::sprite_copy(md_.get(), line % 80, uint16_t(0xE000 | (641 + random() % 31)), int(random() % 1024),
                      0);
    }
    WideView view;
    game_.after_frame(*md_, cfg_, view);
    EXPECT_GE(view.black_left + view.dim_left, 0);
    EXPECT_LE(std::max(view.black_left, view.dim_left), w);
  }
}

// ---- Camera limits and the view ----

TEST_F(GloamholdWide, CameraLimitsPullInByTheExtension) {
  struct Case {
    int stage, width, camera, old_left, old_right;
    int left, right;
    bool done;
  };
  const Case cases[] = {
      {5, 100, 500, 0, 1280, 40, 1240, true},   {4, 100, 500, 0, 1280, 200, 1240, true},  // margin 160
      {22, 100, 500, 0, 1280, 0, 1280, false},  // end before the 3456 margin: untouched
      {5, 24, 32, 0, 64, 32, 32, true},         // narrower than 2w: both in the middle
      {5, 100, 10, 0, 1280, 10, 1240, false},   // camera left of the new limit: eased in
      {5, 100, 1260, 0, 1270, 40, 1260, false},
  };
  for (const Case& c : cases) {
    configure(40);
    w16(gw::kGameState, 14);
    w16(gw::kStage, c.stage);
    w16(0xFFFA8E, c.width);
    w16(0xFFFA84, c.camera);
    w16(0xFFFAA2, c.old_left);
    w16(0xFFFAA6, c.old_right);
    WideView view;
    game_.after_frame(*md_, cfg_, view);
    EXPECT_EQ(r16(0xFFFAA2), c.left) << c.stage << " " << c.width << " " << c.camera;
    EXPECT_EQ(r16(0xFFFAA6), c.right) << c.stage << " " << c.width << " " << c.camera;
    EXPECT_EQ(md_->module_vars[gw::kVarLimitsPending], c.done ? 0u : 1u) << c.stage << " " << c.camera;
    if (c.stage != 22) {
      EXPECT_EQ(r16(0xFFFAB2), c.width * 16 - 320);
    }
  }
  // Stage 12 clamps the camera itself, every frame, moving the background
  // half as far.
  configure(40);
  w16(gw::kGameState, 14);
  w16(gw::kStage, 12);
  w16(0xFFFA84, 10);
  w16(0xFFFAC4, 100);
  w16(0xFFFAD8, 200);
  WideView view;
  game_.after_frame(*md_, cfg_, view);
  EXPECT_EQ(r16(0xFFFA84), 40);
  EXPECT_EQ(r16(0xFFFA98), 40);
  EXPECT_EQ(r16(0xFFFAC4), 115);
  EXPECT_EQ(r16(0xFFFAD8), 215);
  EXPECT_EQ(r16(0xFFFAA2), 40);
  EXPECT_EQ(r16(0xFFFAA6), 40);
  // Its edges are dimmed, never black (seen here in state 16, where the
  // camera is left where it is).
  w16(gw::kGameState, 16);
  w16(0xFFFA84, 10);
  WideView moving;
  game_.after_frame(*md_, cfg_, moving);
  EXPECT_EQ(moving.dim_left, 30);
  EXPECT_EQ(moving.black_left, 0);
}

TEST_F(GloamholdWide, ViewReportsBlackOrDimmedEnds) {
  struct Case {
    int camera, scroll_left, scroll_right, width;
    int black_left, black_right, dim_left, dim_right;
  };
  const Case cases[] = {
      {10, 0, 1280, 100, 30, 0, 0, 0},    // the level's start in view
      {1270, 0, 1280, 100, 0, 30, 0, 0},  // its end
      {990, 0, 1000, 100, 0, 0, 0, 30},   // the scroll stops short of the end: dimmed
      {500, 0, 1280, 100, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    configure(40);
    w16(gw::kGameState, 16);
    w16(gw::kStage, 5);
    w16(0xFFFA84, c.camera);
    w16(0xFFFAB0, c.scroll_left);
    w16(0xFFFAB2, c.scroll_right);
    w16(0xFFFA8E, c.width);
    WideView view;
    game_.after_frame(*md_, cfg_, view);
    EXPECT_TRUE(view.active);
    EXPECT_EQ(view.black_left, c.black_left) << c.camera;
    EXPECT_EQ(view.black_right, c.black_right) << c.camera;
    EXPECT_EQ(view.dim_left, c.dim_left) << c.camera;
    EXPECT_EQ(view.dim_right, c.dim_right) << c.camera;
    EXPECT_EQ(view.split_line, 0);
  }
  // The status bar's window splits the masks at line 192.
  md_->vdp.regs[18] = 0x98;
  WideView bar;
  game_.after_frame(*md_, cfg_, bar);
  EXPECT_EQ(bar.split_line, 192);
  // Title and menus stay 4:3; the special screen is shown wide.
  w16(gw::kGameState, 4);
  WideView title;
  game_.after_frame(*md_, cfg_, title);
  EXPECT_FALSE(title.active);
  w16(gw::kGameState, 34);
  WideView special;
  game_.after_frame(*md_, cfg_, special);
  EXPECT_TRUE(special.active);
  EXPECT_EQ(special.black_left + special.dim_left, 0);
}

TEST_F(GloamholdWide, NoWideViewWithoutThePatches) {
  // An image without the expected words: nothing is patched, so the wide
  // columns would show a game that does not expect them.
  load(std::vector<uint8_t>(0x80000, 0x00));
  configure(40);
  w16(gw::kGameState, 14);
  WideView view;
  game_.after_frame(*md_, cfg_, view);
  EXPECT_FALSE(view.active);
  load(gloamhold_like_image());
  configure(40);
  w16(gw::kGameState, 14);
  game_.after_frame(*md_, cfg_, view);
  EXPECT_TRUE(view.active);
}

// ---- Renderer hooks ----

TEST_F(GloamholdWide, ParkedSpritesStayOutOfTheLeftExtension) {
  configure(108);
  Vdp& vdp = md_->vdp;
  vdp.regs[12] = 0x81;
  vdp.regs[5] = 0x7C;  // sprite table at 0xF800
  auto sprite = [&](int index, int y, int link, int x) {
    const unsigned at = 0xF800 + unsigned(index) * 8;
    vdp.vram[at] = uint8_t(y >> 8);
    vdp.vram[at + 1] = uint8_t(y);
    vdp.vram[at + 3] = uint8_t(link);
    vdp.vram[at + 6] = uint8_t(x >> 8);
    vdp.vram[at + 7] = uint8_t(x);
  };
  sprite(5, 200, 6, 64);
  sprite(6, 200, 7, 0);
  sprite(8, 200, 9, 64);
  sprite(9, 200, 10, 64);
  sprite(10, 200, 11, 100);
  sprite(12, 200, 12, 64);  // links to itself: the walk stops after 8
  sprite(13, 200, 0, 64);
  struct Case {
    int index, x, y, shift;
  };
  const Case cases[] = {{5, 64, 200, -512}, {8, 64, 200, 0}, {12, 64, 200, 0}, {13, 64, 200, 0},
                        {2, 64, 320, -512}, {4, 64, 320, 0}, {5, 65, 200, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(gw::sprite_shift(md_.get(), c.index, 0, c.x, c.y), c.shift) << c.index << " " << c.x;
  }
}

TEST_F(GloamholdWide, RepeatingBackgroundSpritesAreCopiedIntoTheWideWindow) {
  configure(108);
  struct Case {
    int stage, attribute, x, background, copy;
  };
  const Case cases[] = {
      {21, 0xE000 | 645, 30, 0, 512},      {21, 0xE000 | 645, 100, 0, 0},    {22, 0xE000 | 660, 30, 0, 512},
      {21, 0xE000 | 645, 510, 1000, -512}, {21, 0xE000 | 645, 500, 1000, 0}, {5, 0xE000 | 645, 30, 0, 0},
      {21, 0xE000 | 640, 30, 0, 0},        {21, 0xC000 | 645, 30, 0, 0},     {21, 0xE000 | 645, 30, 5000, 0},
  };
  for (const Case& c : cases) {
    w16(gw::kStage, c.stage);
    w16(0xFFFAC4, c.background);
    EXPECT_EQ(gw::sprite_copy(md_.get(), 0, uint16_t(c.attribute), c.x, 0), c.copy)
        << c.stage << " " << std::hex << c.attribute << std::dec << " " << c.x << " " << c.background;
  }
}

class GloamholdLineFix : public GloamholdWide {
 protected:
  void prepare(int wide) {
    configure(wide);
    n_ = 320 + 2 * wide;
    md_->vdp.regs[13] = 0x3C;  // scroll table at 0xF000, one word pair for the screen
    md_->vdp.regs[11] = 0;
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
  void run(int line) { gw::line_fix(md_.get(), line, a_, b_, s_); }
  int n_ = 0;
  uint8_t a_[Vdp::kRowStride] = {}, b_[Vdp::kRowStride] = {}, s_[Vdp::kRowStride] = {};
  uint8_t oa_[Vdp::kRowStride] = {}, ob_[Vdp::kRowStride] = {};
};

TEST_F(GloamholdLineFix, SpecialScreenMirrorsBothPlanesWithoutReadingBeforeTheRow) {
  prepare(108);
  w16(gw::kGameState, 34);
  w16(0xFFFF44, 5);
  w16(0xFF0000, 0xA170);
  // Plane A scrolled by e = 60: pixels 47..0 mirror 48..95. Plane B with
  // f = 400 > 352: pixel k >= 220 takes 439 - k, which runs below 0 from
  // k = 440 on: those are 0.
  hscroll(-60, -400);
  run(10);
  EXPECT_EQ(a_[47], oa_[48]);
  EXPECT_EQ(a_[0], oa_[95]);
  EXPECT_EQ(a_[48], oa_[48]);
  EXPECT_EQ(a_[n_ - 1], oa_[n_ - 1]) << "560 is beyond the row";
  EXPECT_EQ(b_[219], ob_[219]);
  EXPECT_EQ(b_[220], ob_[219]);
  EXPECT_EQ(b_[439], ob_[0]);
  for (int k = 440; k < n_; ++k) ASSERT_EQ(b_[k], 0) << k;
  // Plane A far enough left is cleared beyond its 512 pixels.
  prepare(108);
  w16(gw::kGameState, 34);
  hscroll(-300, 0);
  run(10);
  for (int i = 320; i < n_; ++i) ASSERT_EQ(a_[i], 0) << i;
  EXPECT_EQ(a_[319], oa_[319]);
  // Another special screen: untouched.
  prepare(108);
  w16(gw::kGameState, 34);
  w16(0xFFFF44, 4);
  hscroll(-300, -400);
  run(10);
  EXPECT_TRUE(std::equal(a_, a_ + n_, oa_) && std::equal(b_, b_ + n_, ob_));
}

TEST_F(GloamholdLineFix, StageTwelveRepeatsInSteps) {
  prepare(108);
  w16(gw::kGameState, 14);
  w16(gw::kStage, 12);
  w16(0xFFFA84, 0);
  hscroll(0, 0);
  run(50);
  // Level X 0 is row pixel 108, its 400 pixels end at 508.
  EXPECT_EQ(a_[0], oa_[128]);
  EXPECT_EQ(a_[107], oa_[235]);
  EXPECT_EQ(a_[108], oa_[108]);
  EXPECT_EQ(a_[507], oa_[507]);
  EXPECT_EQ(a_[508], oa_[380]);
  EXPECT_EQ(a_[535], oa_[407]);
  EXPECT_TRUE(std::equal(b_, b_ + n_, ob_)) << "plane B is left alone";
}

TEST_F(GloamholdLineFix, DimmedLevelEndsMirrorTheRow) {
  prepare(40);
  w16(gw::kGameState, 14);
  w16(gw::kStage, 5);
  // Scroll range 100..120, camera 105, a 320-pixel level: left 35, right
  // 25, dimmed, the end in view.
  w16(0xFFFAB0, 100);
  w16(0xFFFAB2, 120);
  w16(0xFFFA84, 105);
  w16(0xFFFA8E, 20);
  md_->module_vars[gw::kVarLimitsPending] = 0;
  WideView view;
  game_.after_frame(*md_, cfg_, view);
  ASSERT_EQ(view.dim_left, 35);
  ASSERT_EQ(view.dim_right, 25);
  run(30);
  EXPECT_EQ(a_[n_ - 1], oa_[0]);
  EXPECT_EQ(a_[n_ - 25], oa_[24]);
  EXPECT_EQ(a_[n_ - 26], oa_[n_ - 26]);
  EXPECT_EQ(b_[n_ - 1], ob_[0]);
  EXPECT_EQ(a_[0], oa_[0]);
  // With the ends black nothing is repaired.
  prepare(40);
  w16(gw::kGameState, 14);
  w16(0xFFFAB0, 0);
  w16(0xFFFAB2, 1280);
  w16(0xFFFA8E, 100);
  w16(0xFFFA84, 10);
  run(30);
  EXPECT_TRUE(std::equal(a_, a_ + n_, oa_));
}

TEST_F(GloamholdLineFix, ColumnsBeyondThePlaneComeFromTheLevelMap) {
  prepare(108);
  w16(gw::kGameState, 14);
  w16(gw::kStage, 5);
  hscroll(0, 0);
  // Plane A: camera (0, 0), a 64 x 4 block map at 0xFF8000 of block 3, the
  // tile table at 0xFF9000; tiles 1 (colour 3) and 2 (colour 5) alternate.
  w16(0xFFFA80, 0);
  w16(0xFFFA84, 0);
  w16(0xFFFA8A, 0x8000);
  w16(0xFFFA8C, 4);
  w16(0xFFFA8E, 64);
  w16(0xFFFA92, 0x9000);
  for (int i = 0; i < 64; ++i) set_ram_byte(*md_, 0xFF8000 + uint32_t(i), 3);
  w16(0xFF9000 + 12 * 2, 1);
  w16(0xFF9000 + 13 * 2, 2);
  for (int i = 0; i < 32; ++i) {
    md_->vdp.vram[0x20 + i] = 0x33;
    md_->vdp.vram[0x40 + i] = 0x55;
  }
  w16(0xFFFAB0, 0);
  w16(0xFFFAB2, 700);
  set_ram_byte(*md_, gw::kPlaneBFixed, 1);
  run(5);
  // Drawn from column (0 + 24) x 16 + 108 = 492 on, at level X = column - 108.
  EXPECT_EQ(a_[491], oa_[491]);
  EXPECT_EQ(a_[492] & 0x0F, 3);
  EXPECT_EQ(a_[499] & 0x0F, 3);
  EXPECT_EQ(a_[500] & 0x0F, 5);
  EXPECT_EQ(a_[535] & 0x0F, 5) << "level X 427: an odd tile column";
  EXPECT_TRUE(std::equal(b_, b_ + n_, ob_)) << "plane B needs no repair here";

  // A map pointer whose rows run past the end of RAM draws nothing there.
  prepare(108);
  w16(gw::kGameState, 14);
  w16(0xFFFA8A, 0xFFF0);
  w16(0xFFFA8C, 4);
  w16(0xFFFA8E, 0x4000);
  w16(0xFFFA80, 32);
  run(5);
  EXPECT_TRUE(std::equal(a_ + 492, a_ + n_, oa_ + 492));
}

TEST(GloamholdStatusMap, WindowColumnsPerBand) {
  std::vector<int32_t> map;
  gw::build_status_map(40, gw::kBandPlain, map);
  ASSERT_EQ(map.size(), 400u);
  EXPECT_EQ(map[40], 0);
  EXPECT_EQ(map[359], 319);
  EXPECT_EQ(map[0], 64 + 0);  // (0 - 64) mod 32 = 0
  EXPECT_EQ(map[39], 64 + 7);
  EXPECT_EQ(map[360], 64 + 8);  // (360 - 64) mod 32
  gw::build_status_map(40, gw::kBandAnchored, map);
  EXPECT_EQ(map[63], 63);
  EXPECT_EQ(map[64], 64);
  EXPECT_EQ(map[135], 64 + 7);
  EXPECT_EQ(map[136], 96);  // i - w from w + 96 on
  EXPECT_EQ(map[271], 231);
  EXPECT_EQ(map[272], 64);  // i - w - 232 = 0
  EXPECT_EQ(map[319], 64 + 15);
  EXPECT_EQ(map[320], 240);  // i - 2w from 2w + 240 on
  EXPECT_EQ(map[399], 319);
  gw::build_status_map(40, gw::kStatusBar, map);
  EXPECT_EQ(map[0], 64 + 8);  // (0 - 40) mod 16, floored
  EXPECT_EQ(map[40], 64);
}

}  // namespace

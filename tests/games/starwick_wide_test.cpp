// Starwick's widescreen without its ROM: the patch table checked against
// itself, the patches and hook slots put into a machine whose image carries
// the expected words, and the view shift, margins, parallax, status-bar
// sprites and plane redraw worked out on RAM and VDP states set up by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "console/megadrive.h"
#include "games/game_ram.h"
#include "games/starwick.h"
#include "games/starwick_wide.h"

namespace {

namespace sw = starwick_wide;

// ---- The table checked against itself ----

bool short_branch(uint16_t word) { return (word & 0xF000) == 0x6000 && (word & 0xFF) != 0; }
bool long_jump(uint16_t word) { return word == 0x4EF9 || word == 0x4EB9; }

struct RoutineRow {
  size_t row;
  RoutineAssembler (*build)(int);
};
const RoutineRow kRoutineRows[] = {{4, sw::object_window_routine}, {9, sw::column_routine}};
// The addresses a routine may leave by: its own start aside, the game's.
const std::set<uint32_t> kNamedReturns = {sw::kColumnChangeReturn};

TEST(StarwickWideTable, RoutinesFitTheirErasedAreasAndBranchOnlyToInstructions) {
  for (int w = 1; w <= sw::kMaxWide; ++w) {
    const std::vector<RomPatch> rows = sw::patch_rows(w);
    ASSERT_EQ(rows.size(), 19u);
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const RoutineRow& routine : kRoutineRows) {
      const RomPatch& row = rows[routine.row];
      const RoutineAssembler assembled = routine.build(w);
      const std::vector<uint16_t> words = assembled.finish();
      ASSERT_FALSE(words.empty()) << "row " << routine.row << " w " << w;
      EXPECT_EQ(row.words, words);
      EXPECT_EQ(row.expect.size(), words.size()) << "row " << routine.row << " w " << w;
      EXPECT_TRUE(std::all_of(row.expect.begin(), row.expect.end(), [](uint16_t x) { return x == 0xFFFF; }));
      EXPECT_GE(row.address, sw::kPatchArea);
      spans.emplace_back(row.address, row.address + 2 * uint32_t(words.size()));

      const std::vector<size_t>& starts = assembled.instruction_starts();
      const std::set<size_t> start_set(starts.begin(), starts.end());
      for (size_t at : starts) {
        if (short_branch(words[at])) {
          const int64_t target = int64_t(at) * 2 + 2 + int8_t(words[at] & 0xFF);
          EXPECT_TRUE(target >= 0 && target % 2 == 0 && start_set.count(size_t(target / 2)))
              << "row " << routine.row << " w " << w << " branch at word " << at;
        } else if (long_jump(words[at])) {
          const uint32_t target = uint32_t(words[at + 1]) << 16 | words[at + 2];
          EXPECT_TRUE(kNamedReturns.count(target) || target == row.address)
              << "row " << routine.row << " jumps to " << std::hex << target;
        }
      }
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first) << "w " << w;
  }
}

TEST(StarwickWideTable, SiteRowsReplaceWhatTheyExpectAndKeepTheirBranchTargets) {
  for (int w = 1; w <= sw::kMaxWide; ++w) {
    const std::vector<RomPatch> rows = sw::patch_rows(w);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (i == 4 || i == 9) continue;
      const RomPatch& row = rows[i];
      EXPECT_EQ(row.expect.size(), row.words.size()) << "row " << i;
      EXPECT_LT(row.address, sw::kPatchArea) << "row " << i;
      // Word branches (Bcc.W) in the old and the new code go to the same places.
      auto targets = [&](const std::vector<uint16_t>& words) {
        std::multiset<uint32_t> out;
        for (size_t j = 0; j + 1 < words.size(); ++j) {
          if ((words[j] & 0xF0FF) == 0x6000)
            out.insert(row.address + 2 * uint32_t(j) + 2 + int16_t(words[j + 1]));
        }
        return std::set<uint32_t>(out.begin(), out.end());
      };
      EXPECT_EQ(targets(row.expect), targets(row.words)) << "row " << i;
    }
    // The call sites reach the routines.
    EXPECT_EQ(rows[3].words[0], 0x4EF9);
    EXPECT_EQ(uint32_t(rows[3].words[1]) << 16 | rows[3].words[2], rows[4].address);
    EXPECT_EQ(rows[8].words[0], 0x4EB9);
    EXPECT_EQ(uint32_t(rows[8].words[1]) << 16 | rows[8].words[2], rows[9].address);
  }
}

TEST(StarwickWideTable, WordsAtTheEdgesOfTheRange) {
  struct Case {
    int w;
    size_t row;
    size_t word;
    uint16_t value;
  };
  const Case cases[] = {
      {64, 0, 1, 0x0001},  {20, 0, 1, 56},     {64, 10, 1, 0x0024}, {20, 10, 1, 25},
      {64, 11, 1, 0xFFD0}, {1, 11, 1, 0x000F}, {40, 1, 1, 0x0210},  {40, 2, 3, 0x02D0},
      {40, 5, 3, 40},      {64, 9, 3, 128},    {64, 17, 1, 0x0180}, {64, 18, 1, 0x01A0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sw::patch_rows(c.w)[c.row].words[c.word], c.value) << "w " << c.w << " row " << c.row;
  }
}

// ---- A machine with an image that carries the expected words ----

std::vector<uint8_t> starwick_like_image() {
  std::vector<uint8_t> image(0x100000, 0x00);
  // Erased patch area, as the supported ROM has it.
  std::fill(image.begin() + sw::kPatchArea, image.end(), 0xFF);
  for (const RomPatch& row : sw::patch_rows(1)) {
    if (row.address >= sw::kPatchArea) continue;
    for (size_t j = 0; j < row.expect.size(); ++j) {
      image[row.address + 2 * j] = uint8_t(row.expect[j] >> 8);
      image[row.address + 2 * j + 1] = uint8_t(row.expect[j]);
    }
  }
  return image;
}

uint16_t rom_word(const MegaDrive& md, uint32_t address) {
  return uint16_t(md.rom[address] << 8 | md.rom[address + 1]);
}

class StarwickWide : public ::testing::Test {
 protected:
  void SetUp() override {
    md_ = std::make_unique<MegaDrive>();
    ASSERT_TRUE(md_->load_rom(starwick_like_image()));
    md_->reset();
  }
  void configure(int wide, bool hud = true) {
    cfg_.wide = wide;
    cfg_.hud_anchor = hud;
    md_->vdp.wide = wide;
    md_->vdp.wide_flag = wide > 0;
    game_.apply_config(*md_, cfg_);
  }
  int patched_rows(int wide) const {
    int count = 0;
    for (const RomPatch& row : sw::patch_rows(wide)) {
      bool all = true;
      for (size_t j = 0; j < row.words.size(); ++j)
        all = all && rom_word(*md_, row.address + 2 * uint32_t(j)) == row.words[j];
      count += all ? 1 : 0;
    }
    return count;
  }

  Starwick game_;
  GameConfig cfg_;
  std::unique_ptr<MegaDrive> md_;
};

TEST_F(StarwickWide, PatchesAndHookSlotsFollowTheExtension) {
  struct Case {
    int wide;
    bool line_fix;
  };
  const Case cases[] = {{20, false}, {40, false}, {41, true}, {64, true}};
  for (const Case& c : cases) {
    configure(c.wide);
    EXPECT_EQ(patched_rows(c.wide), 19) << c.wide;
    EXPECT_NE(md_->rom, md_->rom_pristine);
    EXPECT_TRUE(md_->vdp.sprite_shift_hook) << c.wide;
    EXPECT_TRUE(md_->vdp.sprite_mark_hook) << c.wide;
    EXPECT_FALSE(md_->vdp.sprite_copy_hook) << c.wide;
    EXPECT_EQ(md_->vdp.line_fix_hook != nullptr, c.line_fix) << c.wide;
    EXPECT_EQ(md_->vdp.wide_sprite_x, 1) << c.wide;
    EXPECT_TRUE(md_->vblank_hook) << c.wide;
    EXPECT_EQ(md_->vdp.hook_user, md_.get());
    EXPECT_EQ(md_->vdp.hud_anchor, 1);
  }
  configure(0, false);
  EXPECT_EQ(md_->rom, md_->rom_pristine) << "no widescreen patch at 0";
  EXPECT_FALSE(md_->vdp.sprite_shift_hook);
  EXPECT_FALSE(md_->vdp.sprite_mark_hook);
  EXPECT_FALSE(md_->vdp.line_fix_hook);
  EXPECT_EQ(md_->vdp.wide_sprite_x, 0);
  EXPECT_FALSE(md_->vblank_hook);
  EXPECT_EQ(md_->vdp.hud_anchor, 0);
  EXPECT_TRUE(game_.can_apply_now(*md_, cfg_));
}

TEST_F(StarwickWide, ARoutineAndItsCallSiteGoInTogether) {
  // Something (a soundtrack patch, say) already uses the second routine's
  // area: its call site at 0x00ADE6 must keep the game's own code.
  std::vector<uint8_t> image = starwick_like_image();
  image[sw::kPatchArea + 0x44] = 0x12;
  ASSERT_TRUE(md_->load_rom(image));
  md_->reset();
  configure(64);
  EXPECT_EQ(patched_rows(64), 17);
  EXPECT_EQ(rom_word(*md_, 0x00ADE6), 0x3438);
  EXPECT_EQ(rom_word(*md_, sw::kPatchArea + 0x40), 0xFFFF);
  EXPECT_EQ(rom_word(*md_, 0x0209FA), 0x4EF9) << "the other routine still goes in";
}

// ---- View shift, margins and parallax on RAM set by hand ----

struct Stage {
  int state = 3;
  int left = 0, right = 2000;
  int camera = 500;
  int screen = 0;  // word 0xFFFCCC: the camera's distance from the screen's level X
  uint8_t zone_hi = 0, zone_lo = 1, scene_hi = 0, scene_lo = 0;
};

void set_stage(MegaDrive& md, const Stage& s) {
  set_ram_byte(md, sw::kGameState, uint8_t(s.state));
  set_ram_word(md, sw::kScrollLeft, uint16_t(s.left));
  set_ram_word(md, sw::kScrollRight, uint16_t(s.right));
  set_ram_word(md, sw::kCameraX, uint16_t(s.camera));
  set_ram_word(md, sw::kScreenX, uint16_t(s.screen));
  set_ram_byte(md, 0xFFFFDA, s.zone_hi);
  set_ram_byte(md, 0xFFFFDB, s.zone_lo);
  set_ram_byte(md, 0xFFFFDE, s.scene_hi);
  set_ram_byte(md, 0xFFFFDF, s.scene_lo);
  set_ram_byte(md, sw::kViewAllowed, 1);  // the game lets the view move
}

TEST_F(StarwickWide, ViewShiftKeepsTheWideWindowInsideTheLevel) {
  configure(64);
  struct Case {
    const char* name;
    Stage stage;
    int shift, left_margin, right_margin;
  };
  const Case cases[] = {
      {"middle of a level", {}, 0, 0, 0},
      {"at the left bound", {3, 0, 2000, 0, 0}, 64, 0, 0},
      {"near the left bound", {3, 0, 2000, 40, 0}, 24, 0, 0},
      {"at the right bound", {3, 0, 2000, 2000, 0}, -64, 0, 0},
      // 100 pixels wide: centred, the rest of the window is margin.
      {"narrow level", {3, 1000, 1100, 1050, 0}, 0, 14, 14},
      {"narrow level, camera off centre", {3, 1000, 1100, 990, 0}, 60, 14, 14},
      {"screen ahead of the camera", {3, 0, 2000, 0, 10}, 64, 10, 0},
      {"negative camera", {3, -200, 2000, -190, 0}, 54, 0, 0},
      {"title screen", {1, 0, 2000, 0, 0}, 0, 0, 0},
      {"state 12 is a level too", {12, 0, 2000, 2000, 0}, -64, 0, 0},
  };
  for (const Case& c : cases) {
    set_stage(*md_, c.stage);
    sw::vblank(*md_);
    EXPECT_EQ(md_->vdp.view_shift, c.shift) << c.name;
    EXPECT_EQ(md_->vdp.left_margin, c.left_margin) << c.name;
    EXPECT_EQ(md_->vdp.right_margin, c.right_margin) << c.name;
    EXPECT_EQ(int32_t(md_->module_vars[sw::kVarShift]), c.shift) << c.name;
    EXPECT_EQ(md_->vdp.line_shift_flag, c.stage.state == 1 ? 0 : 1) << c.name;
  }
}

TEST_F(StarwickWide, VerticalBlankWaitsForTheGameAndLeavingALevelClearsTheView) {
  configure(64);
  set_stage(*md_, {3, 0, 2000, 0, 0});
  set_ram_byte(*md_, sw::kViewAllowed, 0);
  md_->vdp.view_shift = 0;
  sw::vblank(*md_);
  EXPECT_EQ(md_->vdp.view_shift, 0) << "not while the game holds the view";
  set_ram_byte(*md_, sw::kViewAllowed, 1);
  set_ram_long(*md_, sw::kPlaneBScroll, 0x01234567);
  sw::vblank(*md_);
  EXPECT_EQ(md_->vdp.view_shift, 64);
  EXPECT_EQ(md_->module_vars[sw::kVarSavedScroll], 0x01234567u);
  EXPECT_EQ(md_->module_vars[sw::kVarSavedShift], 64u);
  EXPECT_EQ(md_->module_vars[sw::kVarSavedValid], 1u);
  EXPECT_EQ(md_->module_vars[sw::kVarHudOffset], 64u) << "anchored status bar moves by w";

  set_ram_byte(*md_, sw::kGameState, 0x80 | 5);  // a menu; bit 7 is not part of the state
  set_ram_byte(*md_, sw::kViewAllowed, 0);
  sw::vblank(*md_);
  EXPECT_EQ(md_->vdp.view_shift, 0);
  EXPECT_EQ(md_->vdp.left_margin, 0);
  EXPECT_EQ(md_->vdp.line_shift_flag, 0);
  EXPECT_EQ(md_->module_vars[sw::kVarSavedValid], 0u);

  configure(64, false);
  set_stage(*md_, {3, 0, 2000, 0, 0});
  set_ram_byte(*md_, sw::kViewAllowed, 1);
  sw::vblank(*md_);
  EXPECT_EQ(md_->module_vars[sw::kVarHudOffset], 0u) << "without anchoring the bar stays";
}

TEST_F(StarwickWide, RecordedBoundsBelongToTheirStageByAllFourBytes) {
  configure(64);
  // State 2 records the stage's bounds.
  const Stage setup = {2, 0, 3000, 1500, 0, 0, 1, 0, 0};
  set_stage(*md_, setup);
  WideView view;
  game_.after_frame(*md_, cfg_, view);
  EXPECT_TRUE(view.active);
  EXPECT_EQ(md_->module_vars[sw::kVarStage], sw::stage_key(*md_));
  // The game narrows its live bounds for a moment: the view keeps the
  // recorded ones.
  Stage narrowed = {3, 1400, 1600, 1400, 0, 0, 1, 0, 0};
  set_stage(*md_, narrowed);
  sw::vblank(*md_);
  EXPECT_EQ(md_->vdp.view_shift, 0);
  // A stage that differs only in bytes that an OR of DB and DE would merge
  // (DB = 0, DE = 1 against DB = 1, DE = 0) must not use those bounds.
  narrowed.zone_lo = 0;
  narrowed.scene_hi = 1;
  set_stage(*md_, narrowed);
  EXPECT_NE(sw::stage_key(*md_), md_->module_vars[sw::kVarStage]);
  sw::vblank(*md_);
  EXPECT_EQ(md_->vdp.view_shift, 64) << "live bounds: the camera sits on the left one";
}

TEST_F(StarwickWide, ParallaxOffsetsPerLine) {
  configure(64);
  set_stage(*md_, {3, 0, 4000, 30, 0});     // near the left bound: v = 0 + 64 - 30 = 34
  set_ram_word(*md_, sw::kScrollSpeed, 4);  // E = 16
  // G near the top of 32 bits: v × E × 8192 + G overflows 32-bit sums.
  const int32_t g = 0x7FFF8000;
  set_ram_long(*md_, sw::kPlaneBScroll, uint32_t(g));
  // Zone 3, scene 0: level lines 0-15 (factor 1), 16-23 (0), 24-31 (3).
  set_ram_word(*md_, sw::kZone, 3);
  set_ram_word(*md_, sw::kScene, 0);
  set_ram_word(*md_, sw::kPlaneBLevelY, 8);
  set_ram_byte(*md_, sw::kViewAllowed, 1);
  sw::vblank(*md_);
  ASSERT_EQ(md_->vdp.view_shift, 34);
  const int64_t plain = ((int64_t(34) * 16 * 8192 + g) >> 16) - (int64_t(g) >> 16);
  EXPECT_EQ(plain, 68);
  auto ceil8 = [](int64_t x) { return x >= 0 ? (x + 7) / 8 : -(-x / 8); };
  EXPECT_EQ(md_->vdp.line_shifts[0], ceil8(64 * 1) - ceil8(30 * 1));  // line 8: factor 1
  EXPECT_EQ(md_->vdp.line_shifts[7], ceil8(64) - ceil8(30));
  EXPECT_EQ(md_->vdp.line_shifts[8], 0);                               // line 16: factor 0
  EXPECT_EQ(md_->vdp.line_shifts[16], ceil8(64 * 3) - ceil8(30 * 3));  // line 24: factor 3
  EXPECT_EQ(md_->vdp.line_shifts[24], plain);                          // line 32: no row
  EXPECT_EQ(md_->vdp.line_shifts[239], plain);

  // A mode-1 row follows the scroll and shift saved at the last vertical blank.
  set_ram_word(*md_, sw::kZone, 4);
  set_ram_word(*md_, sw::kScene, 15);
  set_ram_word(*md_, sw::kPlaneBLevelY, 992);
  set_ram_word(*md_, sw::kScrollSpeed, 3);  // E = 8: the layer moves with the view
  md_->module_vars[sw::kVarSavedScroll] = 0x00018000;
  md_->module_vars[sw::kVarSavedShift] = uint32_t(-10);
  md_->module_vars[sw::kVarSavedValid] = 1;
  set_ram_long(*md_, sw::kPlaneBScroll, 0);
  sw::update_view(*md_, 64, false);
  EXPECT_EQ(md_->vdp.line_shifts[0], -10);   // saved words
  EXPECT_EQ(md_->vdp.line_shifts[31], -10);  // level line 1023
  EXPECT_EQ(md_->vdp.line_shifts[32], 34);   // beyond the row: the live shift
}

TEST_F(StarwickWide, StatusBarSpritesFollowTheAnchorAndAreMarked) {
  configure(64);
  set_stage(*md_, {3, 0, 2000, 0, 0});
  set_ram_byte(*md_, sw::kViewAllowed, 1);
  sw::vblank(*md_);
  ASSERT_EQ(md_->vdp.view_shift, 64);
  void* user = md_.get();
  EXPECT_EQ(sw::sprite_shift(user, 2, 0, 0, 0), 64);
  EXPECT_EQ(sw::sprite_shift(user, 3, 0, 0, 0), 64);
  EXPECT_EQ(sw::sprite_shift(user, 0, 0, 0, 0), 0);  // 64 - 64: out at the edge
  EXPECT_EQ(sw::sprite_shift(user, 10, 0, 0, 0), 0);
  EXPECT_TRUE(sw::sprite_mark(user, 9));
  EXPECT_FALSE(sw::sprite_mark(user, 10));
  set_ram_word(*md_, sw::kStatusBar, 2);  // no status bar
  EXPECT_EQ(sw::sprite_shift(user, 2, 0, 0, 0), 0);
  EXPECT_FALSE(sw::sprite_mark(user, 0));
}

TEST_F(StarwickWide, OnlyLevelStatesAreActive) {
  configure(40);
  for (int state = 0; state < 16; ++state) {
    set_ram_byte(*md_, sw::kGameState, uint8_t(state | 0x80));
    WideView view;
    game_.after_frame(*md_, cfg_, view);
    const bool level = state == 2 || state == 3 || state == 10 || state == 12;
    EXPECT_EQ(view.active, level) << state;
    EXPECT_EQ(view.black_left | view.black_right | view.dim_left | view.dim_right | view.split_line, 0);
  }
}

// ---- The plane redraw ----

class StarwickRedraw : public StarwickWide {
 protected:
  static constexpr uint32_t kLayout = 0xFF0000, kChunks = 0xFF1000, kBlocks = 0xFF2000;
  static constexpr int kWidth = 448;

  void SetUp() override {
    StarwickWide::SetUp();
    configure(64);
    set_stage(*md_, {3, 0, 8000, 100, 0});
    for (uint32_t record : {sw::kPlaneARecord, sw::kPlaneBRecord}) {
      set_ram_long(*md_, record, kLayout);
      set_ram_long(*md_, record + 4, kChunks);
      set_ram_long(*md_, record + 8, kBlocks);
    }
    // Every chunk is 0, every block 1, and block 1's tiles are tile 3 (the
    // ones row 10 of a line reads), whose pixel k has colour k + 1.
    for (uint32_t i = 0; i < 0x200; i += 2) set_ram_word(*md_, kChunks + i, 0x0001);
    set_ram_word(*md_, kBlocks + 8 + 4, 0x0003);
    set_ram_word(*md_, kBlocks + 8 + 6, 0x0003);
    for (int row = 0; row < 8; ++row) {
      const uint8_t ramp[4] = {0x12, 0x34, 0x56, 0x78};
      std::copy(ramp, ramp + 4, md_->vdp.vram + 3 * 32 + row * 4);
    }
    md_->vdp.output_width = kWidth;
    md_->vdp.line_shift_flag = 0;
  }
  void scroll(int camera_x, int shift) {
    set_ram_word(*md_, sw::kPlaneARecord + 0x10, uint16_t(camera_x));
    set_ram_word(*md_, sw::kPlaneBRecord + 0x10, uint16_t(camera_x));
    // The VDP scrolls by -camera, so the true scroll is the camera itself.
    md_->vdp.regs[13] = 0x3F;
    md_->vdp.vram[0xFC00] = uint8_t((-camera_x >> 8) & 3);
    md_->vdp.vram[0xFC01] = uint8_t(-camera_x);
    md_->vdp.vram[0xFC02] = md_->vdp.vram[0xFC00];
    md_->vdp.vram[0xFC03] = md_->vdp.vram[0xFC01];
    md_->vdp.view_shift = shift;
  }
  // Runs the hook on line 10 over rows full of 0xEE; returns plane A's row.
  std::vector<uint8_t> fix(std::vector<uint8_t>* plane_b = nullptr) {
    std::vector<uint8_t> a(kWidth, 0xEE), b(kWidth, 0xEE), s(kWidth, 0);
    sw::line_fix(md_.get(), 10, a.data(), b.data(), s.data());
    if (plane_b) *plane_b = b;
    return a;
  }
};

TEST_F(StarwickRedraw, ColumnsBeyondThePlaneComeFromTheLevelMap) {
  // Camera 1000, shift +64: level X = 1000 + p; the plane holds [912, 1392),
  // so columns from p = 392 are drawn: colour (X & 7) + 1.
  scroll(1000, 64);
  std::vector<uint8_t> b;
  const std::vector<uint8_t> a = fix(&b);
  for (int p = 0; p < kWidth; ++p) {
    const int x = 1000 + p;
    const uint8_t want = p >= 392 ? uint8_t((x & 7) + 1) : 0xEE;
    ASSERT_EQ(a[size_t(p)], want) << p;
  }
  EXPECT_EQ(b, a) << "plane B without per-line offsets uses the same shift";

  // Plane B with per-line offsets: line 10's own shift (0) puts the window at
  // 936 + p, all held by the plane.
  md_->vdp.line_shift_flag = 1;
  md_->vdp.line_shifts[10] = 0;
  fix(&b);
  EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint8_t x) { return x == 0xEE; }));

  // The game says a plane needs no repair.
  set_ram_byte(*md_, sw::kRepairFlags, 0x20);
  EXPECT_EQ(fix()[447], 0xEE);
}

TEST_F(StarwickRedraw, NegativeLevelXIsSkipped) {
  // Camera 100, shift -64: level X = -28 + p. Columns left of the level stay
  // as rendered, X 0-15 (before the plane's first held column 16) are drawn.
  scroll(100, -64);
  const std::vector<uint8_t> a = fix();
  for (int p = 0; p < 28; ++p) ASSERT_EQ(a[size_t(p)], 0xEE) << p;
  for (int p = 28; p < 44; ++p) ASSERT_EQ(a[size_t(p)], uint8_t(((p - 28) & 7) + 1)) << p;
  for (int p = 44; p < kWidth; ++p) ASSERT_EQ(a[size_t(p)], 0xEE) << p;
}

TEST_F(StarwickRedraw, PointersOutsideTheImageOrRamDrawNothing) {
  scroll(1000, 64);
  struct Case {
    const char* name;
    uint32_t offset;  // which pointer of plane A's record
    uint32_t value;
  };
  const Case cases[] = {
      {"chunks beyond the 1 MiB image", 4, 0x00100000},
      {"blocks in the unmapped area", 8, 0x00C00000},
      {"chunks wrapping past 24 bits", 4, 0xFFFFFFFE},
      {"layout at the end of the image", 0, 0x000FFFFF},
  };
  for (const Case& c : cases) {
    set_ram_long(*md_, sw::kPlaneARecord + c.offset, c.value);
    const std::vector<uint8_t> a = fix();
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](uint8_t x) { return x == 0xEE; })) << c.name;
    set_ram_long(*md_, sw::kPlaneARecord, kLayout);
    set_ram_long(*md_, sw::kPlaneARecord + 4, kChunks);
    set_ram_long(*md_, sw::kPlaneARecord + 8, kBlocks);
  }
  // Maps in ROM are read from the image: chunks at 0x80000 hold 0, block 0's
  // tile words hold 0: tile 0, transparent.
  set_ram_long(*md_, sw::kPlaneARecord + 4, 0x00080000);
  const std::vector<uint8_t> a = fix();
  EXPECT_EQ(a[447], 0x00);
  EXPECT_EQ(a[0], 0xEE);
}

TEST_F(StarwickRedraw, NotOutsideLevelStatesOrAtForty) {
  scroll(1000, 64);
  set_ram_byte(*md_, sw::kGameState, 1);
  EXPECT_EQ(fix()[447], 0xEE);
  set_ram_byte(*md_, sw::kGameState, 3);
  md_->vdp.wide = 40;
  EXPECT_EQ(fix()[447], 0xEE);
}

}  // namespace

namespace {

// ---- Whole lines through the renderer ----

TEST_F(StarwickWide, RenderedLinesShowTheShiftMarginsParallaxAndTheStatusBar) {
  configure(64);
  Vdp& vdp = md_->vdp;
  vdp.sprite_marker = 1;
  const uint8_t regs[][2] = {{1, 0x44}, {2, 0x30},  {4, 0x07},  {5, 0x7C},
                             {7, 0x00}, {12, 0x81}, {13, 0x3F}, {16, 0x01}};
  for (const auto& r : regs) vdp.regs[r[0]] = r[1];
  for (int i = 0; i < 64; ++i) vdp.cram[i] = uint16_t(i);  // codes are palette * 16 + colour
  for (int t = 1; t <= 15; ++t) {
    for (int b = 0; b < 32; ++b) vdp.vram[t * 32 + b] = uint8_t(t * 0x11);
  }
  const uint8_t ramp[4] = {0x12, 0x34, 0x56, 0x78};
  for (int row = 0; row < 8; ++row) std::copy(ramp, ramp + 4, vdp.vram + 16 * 32 + row * 4);
  // Plane A: cell row 0 only, tile 1 + column mod 15. Plane B everywhere,
  // palette 1.
  for (int c = 0; c < 64; ++c) {
    vdp.vram[0xC000 + 2 * c + 1] = uint8_t(1 + c % 15);
    for (int r = 0; r < 32; ++r) {
      vdp.vram[0xE000 + 128 * r + 2 * c] = 0x20;
      vdp.vram[0xE000 + 128 * r + 2 * c + 1] = uint8_t(1 + c % 15);
    }
  }
  // Sprite 0 (status bar, marked) ends up over the left margin; sprite 12
  // (not marked) over the right one.
  auto sprite = [&](int index, int x, int link) {
    uint8_t* e = vdp.vram + 0xF800 + 8 * index;
    e[0] = 0, e[1] = 128, e[2] = 0x00, e[3] = uint8_t(link), e[4] = 0x80, e[5] = 16;
    e[6] = uint8_t(x >> 8), e[7] = uint8_t(x);
  };
  sprite(0, 118, 12);
  sprite(12, 564, 0);

  // A level 100 pixels wide, camera 10 pixels left of its start: shift 60,
  // 14 columns of margin on each side, the anchored bar moved by 50.
  set_stage(*md_, {3, 1000, 1100, 990, 0});
  set_ram_word(*md_, sw::kScrollSpeed, 2);  // plane B moves at half the view's pace
  set_ram_word(*md_, sw::kZone, 3);
  set_ram_word(*md_, sw::kScene, 0);
  set_ram_word(*md_, sw::kPlaneBLevelY, 380);  // line 12 is level line 392: factor 2
  set_ram_byte(*md_, sw::kRepairFlags, 0xA0);  // both planes whole: no redraw
  sw::vblank(*md_);
  ASSERT_EQ(vdp.view_shift, 60);
  ASSERT_EQ(vdp.left_margin, 14);
  ASSERT_EQ(vdp.right_margin, 14);
  ASSERT_EQ(vdp.line_shifts[12], 263 - 248);  // ceil(1050 * 2 / 8) - ceil(990 * 2 / 8)
  ASSERT_EQ(vdp.line_shifts[40], 30);         // (60 * 4 * 8192) >> 16

  auto expect_row = [&](int line, auto want) {
    vdp.render_line(line);
    ASSERT_EQ(vdp.output_width, 448);
    const uint16_t* row = vdp.picture_row(0, line);
    for (int p = 0; p < 448; ++p) ASSERT_EQ(row[p], want(p)) << "line " << line << " column " << p;
  };
  // Line 0: plane A moved by the shift (console x = p - 64 + 60), the marked
  // status-bar sprite kept inside the left margin with bit 11, the unmarked
  // sprite blanked with the right margin.
  expect_row(0, [](int p) -> uint16_t {
    if (p >= 4 && p < 12) return uint16_t(0x800 | (p - 4 + 1));
    if (p < 14 || p >= 434) return 0;
    return uint16_t(1 + ((p - 4) >> 3) % 15);
  });
  // Lines 12 and 40: plane B with its own per-line offsets.
  for (const auto& [line, shift] : {std::pair<int, int>{12, 15}, {40, 30}}) {
    expect_row(line, [shift = shift](int p) -> uint16_t {
      if (p < 14 || p >= 434) return 0;
      return uint16_t(16 + 1 + (((p - 64 + shift) & 511) >> 3) % 15);
    });
  }
}

}  // namespace

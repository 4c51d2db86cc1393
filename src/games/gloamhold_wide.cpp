/*
 * Widens the game's view: it patches game code and adds routines whose immediates depend on the
 * extra width `w`, hooks executed addresses to spawn and retire objects over the wider window, and
 * fills in picture columns and sprites the game never draws. `install` sets the video hooks and
 * calls `wide_objects`, which registers six exec hooks. Those hooks share `md.module_vars`: a
 * clamp reference at `kVarClamp` (bit 16 marks it held), a list of pending entry pointers at
 * `kVarList`, and a limits-pending flag. After each frame `after_frame` sets camera limits and the
 * view's edge bands, and `line_fix` repairs each scanline's planes.
 */
#include "games/gloamhold_wide.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "console/megadrive.h"
#include "console/vdp/vdp_tiles.h"
#include "games/game_ram.h"
#include "games/gloamhold_cheats.h"

namespace gloamhold_wide {

namespace {

// Keeps the low 16 bits, so negative immediates encode in two's complement: `word_of(-1)` is
// 0xFFFF.
uint16_t word_of(int64_t value) { return uint16_t(value & 0xFFFF); }
int sword(const MegaDrive& md, uint32_t address) { return int16_t(ram_word(md, address)); }
// The expected old contents of an area that receives a new routine: `words` copies of 0xFFFF.
std::vector<uint16_t> erased(size_t words) { return std::vector<uint16_t>(words, 0xFFFF); }

// Callbacks only get a `user` pointer, so they read the width from the VDP and clamp it the same
// way `cfg.wide` is clamped elsewhere.
int active_wide(const MegaDrive& md) { return std::clamp(int(md.vdp.wide), 0, kMaxWide); }
int state(const MegaDrive& md) { return ram_word(md, kGameState); }
int stage(const MegaDrive& md) { return ram_word(md, kStage); }

}  // namespace

// ---- Routines ----

std::vector<uint16_t> look_ahead_routine(int w) {
  // 68 words, exactly the length `erased(68)` expects at `kLookAhead`; only the `word_of` entries
  // depend on `w` (w + 64, 2w + 128 and w three times).
  return {0x302E,     0x0004,
          0x362E,     0x0018,
          0x3200,     0x9243,
          0x0641,     0x003F,
          0x0C41,     0x007E,
          0x625C,     0x4A6E,
          0x001E,     0x6752,
          0x3438,     0xFAB4,
          0x3202,     0x9243,
          0x0641,     word_of(w + 64),
          0x0C41,     word_of(2 * w + 128),
          0x6302,     0x3403,
          0x4A6E,     0x001E,
          0x6B1A,     0xB443,
          0x6C02,     0x3403,
          0x3602,     0x0042,
          0x007F,     0x5242,
          0x0640,     word_of(w),
          0xB042,     0x6F1C,
          0x3002,     0x6018,
          0xB443,     0x6F02,
          0x3403,     0x3602,
          0x0242,     0xFF80,
          0x5342,     0x0440,
          word_of(w), 0xB042,
          0x6C02,     0x3002,
          0x31C0,     0xFAB4,
          0x4E75,     0x3600,
          0x4E75,     0x323C,
          word_of(w), 0x4A6E,
          0x001E,     0x6A02,
          0x4441,     0xD041,
          0xD641,     0x31C0,
          0xFAB4,     0x4E75};
}

// Returns 38 words, matching `erased(38)` at `kColumnSpan`.
std::vector<uint16_t> column_span_routine(int w) {
  // `k` is the width in 16-pixel units rounded up, plus one: w = 64 gives 79 / 16 = 4, plus 1 = 5,
  // so the immediates are 5 and 25.
  const int k = (w + 15) / 16 + 1;
  return {0x3601, 0xD668, 0x001C, 0x0643, word_of(k), 0xB642, 0x6538, 0x3002, 0x0640, word_of(k + 20),
          0xB240, 0x622E, 0x4A38, 0xFABF, 0x6722,     0x3038, 0xFA84, 0x4A78, 0xFA9E, 0x6B08,
          0xE840, 0x0640, 0x0018, 0x6008, 0x0640,     0x000F, 0xE840, 0x5140, 0x9041, 0xB068,
          0x001C, 0x6506, 0x023C, 0x00FE, 0x4E75,     0x003C, 0x0001, 0x4E75};
}

// Independent of `w`; 38 words, matching `erased(38)` at `kColumnWrite`.
std::vector<uint16_t> column_write_routine() {
  return {0x0CAF, 0x0000, 0xD6DE, 0x002C, 0x660E, 0x7E01, 0x9E43, 0x3A38, 0xF34E, 0xE845,
          0xDE45, 0x600C, 0x3E28, 0x001C, 0x5347, 0x9E43, 0xDE68, 0x0018, 0x3A38, 0xFA84,
          0xE845, 0x9E45, 0x5E47, 0x0C47, 0x001F, 0x6216, 0x2686, 0x2E1D, 0x8EB8, 0x980C,
          0x2887, 0xDC84, 0x2686, 0x2E1D, 0x8EB8, 0x980C, 0x2887, 0x4E75};
}

// 71 words, matching `erased(71)` at `kScrollLimits`; `w` appears in two immediates.
std::vector<uint16_t> scroll_limit_routine(int w) {
  return {0x3029, 0x000E, 0xE948, 0x0440, 0x0140, 0x3340, 0x0026,     0x3340, 0x0032,     0x3229, 0x0022,
          0x3341, 0x0030, 0xB2FC, 0xFA80, 0x663A, 0x0641, word_of(w), 0x0440, word_of(w), 0xB240, 0x6F0C,
          0x3229, 0x0030, 0xD269, 0x0032, 0xE241, 0x3001, 0x3341,     0x0022, 0x3340,     0x0026, 0x3429,
          0x0004, 0xB441, 0x6C02, 0x3401, 0xB440, 0x6F02, 0x3400,     0x3342, 0x0004,     0x3342, 0x0018,
          0x4E75, 0x0C78, 0x0009, 0x9802, 0x672A, 0x2F0E, 0x4DF8,     0xFAC0, 0x4EB9,     0x0000, 0xFB10,
          0x302E, 0x001E, 0xD16E, 0x0004, 0x302E, 0x001C, 0xD156,     0x3D6E, 0x0004,     0x0018, 0x3D56,
          0x0014, 0x42AE, 0x001C, 0x2C5F, 0x4E75};
}

// Seven words, matching `erased(7)` at `kLookAheadBack`.
std::vector<uint16_t> look_back_routine(int w) {
  return {0x302E, 0x0004, 0x0440, word_of(w), 0x0240, 0xFF80, 0x4E75};
}

// ---- Patches ----

std::vector<RomPatch> patch_rows(int w) {
  // Each row is address, expected old words, new words. Above 64 several values switch to fixed
  // numbers; otherwise they scale with `w`. With w = 48 the first two rows get 96 - 48 = 48 and
  // max(0x1C0 + 48, 0x1E0) = 0x1F0. With w = 100 the `max(…, 1)` keeps the first at 1 rather than
  // -4. The `0x7E00` row stores -w in its low byte: w = 64 gives 0x7EC0.
  const bool far = w > 64;
  std::vector<RomPatch> rows = {
      {0x001C3C, {0x0C40, 0x0060}, {0x0C40, word_of(std::max(96 - w, 1))}},
      {0x001C42, {0x0C40, 0x01E0}, {0x0C40, word_of(std::max(0x1C0 + w, 0x1E0))}},
      {0x00FE8E, {0x0C41, 0x0060}, {0x0C41, word_of(far ? 32 : std::max(96 - w, 1))}},
      {0x00FE94, {0x0C41, 0x01E0}, {0x0C41, word_of(far ? 0x224 : 0x1E0 + w)}},
      {0x00FEBA, {0x0641, 0x0018}, {0x0641, word_of(far ? 95 : w + 24)}},
      {0x00FEC4, {0x0642, 0x0170}, {0x0642, word_of(far ? 0x202 : 0x170 + 2 * w)}},
      {0x001B12,
       {0x0C44, 0x0280, 0x6400, 0x017C, 0x4A44, 0x6B00, 0x0176},
       {0x3004, 0x0640, word_of(w), 0x0C40, word_of(2 * w + 0x280), 0x6400, 0x0176}},
      {0x06D53C, {0x302E, 0x0004, 0x362E, 0x0018}, {0x4EB9, 0x0007, 0xFF74, 0x4E71}},
      {kLookAhead, erased(68), look_ahead_routine(w)},
      {0x06D586, {0x302E, 0x0004, 0x0240, 0xFF80}, {0x4EB9, 0x0007, 0xFE9A, 0x4E71}},
      {kLookAheadBack, erased(7), look_back_routine(w)},
      {0x06D59C, {0x7E04}, {uint16_t(far ? 0x7E06 : 0x7E05)}},
      {0x06D772, {0x7E00}, {uint16_t(0x7E00 | (-w & 0xFF))}},
      {0x06D786, {0x0C47, 0x0280}, {0x0C47, word_of(0x280 + w)}},
      {0x00F338,
       {0x3601, 0xD668, 0x001C, 0xB642, 0x6500, 0x002C, 0x0642, 0x0014, 0xB242, 0x6222},
       {0x4EB9, 0x0005, 0x9110, 0x6500, 0x002E, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71}},
      {kColumnSpan, erased(38), column_span_routine(w)},
      {0x00F2DE,
       {0x2686, 0x2E1D, 0x8EB8, 0x980C, 0x2887, 0xDC84, 0x2686, 0x2E1D, 0x8EB8, 0x980C, 0x2887},
       {0x4EB9, 0x0005, 0x9160, 0x600E, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71, 0x4E71}},
      {kColumnWrite, erased(38), column_write_routine()},
      {0x00200C,
       {0x2238, 0xFA84, 0xB2A8, 0x0010, 0x6410, 0x0681, 0x0140, 0x0000, 0xB2A8, 0x0010, 0x6504},
       {0x2228, 0x0010, 0x92B8, 0xFA84, 0x0681, word_of(w), 0x0000, 0x0C81, word_of(2 * w + 320), 0x0000,
        0x6404}},
      {0x00EEEC, {0x3029, 0x000E, 0xE948}, {0x4EF9, 0x0007, 0xFEB0}},
      {kScrollLimits, erased(71), scroll_limit_routine(w)},
      {0x00F71E, {0x3238, 0xFAA2}, {0x3238, 0xFAB0}},
  };
  // Above 64 the game's own off-screen marking would hide objects the wide
  // window shows: branch back into its loop instead.
  if (far) rows.push_back({0x00FEAE, {0x08E8, 0x0002, 0x0002, 0x4E75}, {0x6000, 0xFF8E, 0x4E71, 0x4E75}});
  // 22 rows, or 23 when `far`.
  return rows;
}

// Keeps a call site and the routine it reaches in one group, so they are applied or refused
// together. 22 rows become 17 groups, and 23 rows become 18.
std::vector<PatchGroup> patch_groups(int w) {
  const std::vector<RomPatch> rows = patch_rows(w);
  std::vector<PatchGroup> groups;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows 7, 9, 14, 16 and 19 reach the routines of the rows after them.
    if (i == 7 || i == 9 || i == 14 || i == 16 || i == 19) {
      // `i + 1` is always in range: the highest paired index is 19 and there are at least 22 rows.
      groups.push_back({rows[i], rows[i + 1]});
      ++i;
      continue;
    }
    groups.push_back({rows[i]});
  }
  return groups;
}

// With no width only the cheat patches apply. Otherwise the widescreen groups go to
// `grouped_patch_list` along with `md.rom_pristine`.
std::vector<RomPatch> patch_list(const MegaDrive& md, const GameConfig& cfg) {
  const std::vector<RomPatch> cheats = gloamhold_cheat_patches(cfg);
  const int w = std::clamp(int(cfg.wide), 0, kMaxWide);
  if (w == 0) return cheats;
  return grouped_patch_list(md.rom_pristine, cheats, patch_groups(w));
}

// ---- Layout table and object slots ----

namespace {

// RAM offsets (low 16 bits) so that reads past 0xFFFFFF are caught rather
// than wrapped round to the start of RAM.
constexpr int kRamEnd = 0x10000;
// Offset of the layout table inside `md.ram`, which all helpers below index by 16-bit offset.
constexpr int kLayoutBase = int(kLayout & 0xFFFF);

// Rejects negative starts and lengths and any span past the end of RAM. At 0xFFFE a length of 2
// passes and 3 fails.
bool ram_span(int at, int length) { return at >= 0 && length >= 0 && at + length <= kRamEnd; }
// These four accessors do no bounds checks; every caller checks the span first with `ram_span` or
// `entry_in_ram`.
uint8_t rb(const MegaDrive& md, int at) { return md.ram[at]; }
// Big-endian, as on the 68000: the high byte comes first.
int rw(const MegaDrive& md, int at) { return md.ram[at] << 8 | md.ram[at + 1]; }
void wb(MegaDrive& md, int at, int value) { md.ram[at] = uint8_t(value); }
void ww(MegaDrive& md, int at, int value) {
  md.ram[at] = uint8_t(value >> 8);
  md.ram[at + 1] = uint8_t(value);
}

// An entry is addressed, as the game does, by its state byte (+3); its
// 9 bytes run from state - 3 to state + 5.
bool entry_in_ram(int state_at) { return state_at >= kLayoutBase + 4 && ram_span(state_at - 3, 9); }

// Slots are `kSlotSize` bytes apart from the low 16 bits of `kSlots`.
int slot_at(int index) { return int(kSlots & 0xFFFF) + index * kSlotSize; }

// The slot's entry pointer when the slot and its entry agree (kind byte as
// recorded two bytes before the entry state, entry marked usable), else -1.
int valid_entry(const MegaDrive& md, int slot) {
  // A slot keeps its entry's state-byte offset at +0x24.
  const int pointer = rw(md, slot + 0x24);
  // Pointers below 0xCA04 are refused as well as any whose 9 bytes leave RAM.
  if (pointer < 0xCA04 || !entry_in_ram(pointer)) return -1;
  // The slot's first byte must be zero and its second must equal the entry's kind byte.
  if (rb(md, slot) != 0 || rb(md, slot + 1) != rb(md, pointer - 2)) return -1;
  // Bit 0 of the entry state marks it usable.
  if (!(rb(md, pointer) & 1)) return -1;
  return pointer;
}

// Linear scan of every slot with a nonzero first word; the duplicate check both `visit_cell` and
// the spawn path rely on.
bool slot_present_for(const MegaDrive& md, int pointer) {
  for (int i = 0; i < kSlotCount; ++i) {
    const int slot = slot_at(i);
    if (rw(md, slot) != 0 && rw(md, slot + 0x24) == pointer) return true;
  }
  return false;
}

// Whether the entry's spawn bits leave it out in this stage variant.
bool excluded(const MegaDrive& md, int pointer) {
  // The spawn-bits byte sits three bytes before the state byte.
  const int bits = rb(md, pointer - 3);
  const int variant = ram_byte(md, 0xFFFF0D);
  // Variants 0–7 each own one bit: variant 2 with bits 0x04 excludes the entry. Variants of 8 and
  // above skip this test.
  if (variant < 8 && (bits >> variant & 1)) return true;
  // Bit 5 excludes the entry while the byte after the state is zero.
  return (bits & 0x20) && rb(md, pointer + 1) == 0;
}

int camera_x(const MegaDrive& md) { return sword(md, kCameraX); }
int camera_y(const MegaDrive& md) { return sword(md, kCameraY); }

// Once `column_hook` or `clamp_hook` has stored a reference (bit 16 set), its low 16 bits are used
// signed: 0x1FF80 gives -128. Before that, the camera x is used.
int clamp_reference(const MegaDrive& md) {
  const uint32_t v = md.module_vars[kVarClamp];
  return (v & 0x10000) ? int16_t(v & 0xFFFF) : camera_x(md);
}

// Tests the game's own 320 × 224 screen, horizontally against the clamp reference rather than the
// raw camera.
bool inside_four_three(const MegaDrive& md, int slot) {
  const int x = int16_t(rw(md, slot + 0x10)) - clamp_reference(md);
  const int y = int16_t(rw(md, slot + 0x14)) - camera_y(md);
  return x >= 0 && x <= 319 && y >= 0 && y <= 223;
}

// Each unsigned 16-bit compare folds two bounds into one: x - camera must lie in [-w - 128, w +
// 511] and y - camera in [-128, 511]. With w = 64 an object at camera + 575 is inside and one at
// camera + 576 is not.
bool inside_wide(const MegaDrive& md, int x, int y, int w) {
  return uint16_t(x - camera_x(md) + w + 128) < 2 * w + 640 && uint16_t(y - camera_y(md) + 128) < 640;
}

// Group data of cell (column, row), as [first entry state byte, count].
bool cell_entries(const MegaDrive& md, int column, int row, int& first, int& count) {
  // The grid's column count `a` and row count `b` sit at +2 and +3; the grid bytes follow row by
  // row from +4.
  const int a = rb(md, kLayoutBase + 2), b = rb(md, kLayoutBase + 3);
  if (column < 0 || row < 0 || column >= a || row >= b) return false;
  const int group = rb(md, kLayoutBase + 4 + row * a + column);
  // Group 0 marks an empty cell.
  if (group == 0) return false;
  // The word at the table start is the offset `t` of a group index table. Group g's entry is at t
  // + 2(g - 1), and it holds an offset from the same base `t`.
  const int t = rw(md, kLayoutBase);
  const int index_at = kLayoutBase + t + 2 * (group - 1);
  if (!ram_span(index_at, 2)) return false;
  const int data = kLayoutBase + t + rw(md, index_at);
  if (!ram_span(data, 1)) return false;
  // The count is stored minus one, so a byte of 0 means one entry.
  count = rb(md, data) + 1;
  if (!ram_span(data + 1, 9 * count)) return false;
  // `first` points at the state byte, three bytes into the first 9-byte entry.
  first = data + 1 + 3;
  return true;
}

// Marks with bit 7 only the cell's entries that already own a slot and are not excluded; other
// entries are left alone.
void visit_cell(MegaDrive& md, int column, int row) {
  int first = 0, count = 0;
  if (!cell_entries(md, column, row, first, count)) return;
  for (int i = 0; i < count; ++i) {
    const int pointer = first + 9 * i;
    if (slot_present_for(md, pointer) && !excluded(md, pointer)) wb(md, pointer, rb(md, pointer) | 0x80);
  }
}

// Packs two 16-bit pointers per variable, the even index in the high half: index 3 is the low half
// of `kVarList + 1`.
int list_get(const MegaDrive& md, int i) {
  const uint32_t v = md.module_vars[kVarList + i / 2];
  return int(i % 2 ? v & 0xFFFF : v >> 16);
}
// Rewrites one half and keeps the other.
void list_set(MegaDrive& md, int i, int value) {
  uint32_t& v = md.module_vars[kVarList + i / 2];
  v = i % 2 ? (v & 0xFFFF0000u) | uint32_t(value & 0xFFFF) : (v & 0xFFFFu) | uint32_t(value & 0xFFFF) << 16;
}
// Zeroes every variable from `kVarList` up to index 7.
void list_clear(MegaDrive& md) {
  for (int i = kVarList; i < 8; ++i) md.module_vars[i] = 0;
}

// Picks the slot range from the spawn bits: bit 7 gives 32 slots from 0xD000, otherwise bit 6
// gives 10 slots from 0xDD80, otherwise 32 slots from 0xD400. The first slot whose word is zero
// receives the entry's kind, its byte before the state, its pointer and its position. If no slot
// is free, nothing is written and the entry stays unmarked.
void spawn(MegaDrive& md, int pointer) {
  const int bits = rb(md, pointer - 3);
  int first = 0, slots = 32;
  if (bits & 0x80) {
    first = 0xD000;
  } else if (bits & 0x40) {
    first = 0xDD80;
    slots = 10;
  } else {
    first = 0xD400;
  }
  for (int i = 0; i < slots; ++i) {
    const int slot = first + i * kSlotSize;
    if (rw(md, slot) != 0) continue;
    wb(md, slot + 1, rb(md, pointer - 2));
    wb(md, slot + 0x29, rb(md, pointer - 1));
    ww(md, slot + 0x24, pointer);
    // Entry +2 holds y and +4 holds x; `column_hook` passes them to `inside_wide` in the same
    // order.
    ww(md, slot + 0x14, rw(md, pointer + 2));
    ww(md, slot + 0x10, rw(md, pointer + 4));
    // Sets bit 0 (usable) and bit 7 together.
    wb(md, pointer, rb(md, pointer) | 0x81);
    return;
  }
}

// The A0 register as a slot offset, when it points at a whole slot in RAM.
int slot_from_a0(const MegaDrive& md) {
  // The 68000 drives a 24-bit address bus, so only the low 24 bits of A0 count. Anything below
  // 0xFF0000 is not work RAM.
  const uint32_t a0 = md.cpu.a[0] & 0xFFFFFF;
  if (a0 < 0xFF0000) return -1;
  const int at = int(a0 & 0xFFFF);
  return ram_span(at, kSlotSize) ? at : -1;
}

}  // namespace

// Checks that the header plus the a × b grid end before the index table at `t`, and that `t` stays
// below 0x3600. A 10 × 4 grid needs t ≥ 44.
bool layout_valid(const MegaDrive& md) {
  const int t = rw(md, kLayoutBase);
  const int a = rb(md, kLayoutBase + 2), b = rb(md, kLayoutBase + 3);
  return a != 0 && b != 0 && a * b + 4 <= t && t < 0x3600;
}

// Runs when the game reaches `kHookActivate` with A0 on a slot. Returning without touching `pc`
// lets the game's code run on; setting `pc` diverts it. An entry without bit 6 is left to the
// game. An entry with bit 7 gets the slot's bits 1 and 2 restored from entry bits 5 and 4, then
// goes to `kHookAlive`. Other entries are deactivated if they are outside the wide window and
// neither entry bit 4 nor slot bits 3–4 keep them.
void activation_hook(MegaDrive& md, int w) {
  const int slot = slot_from_a0(md);
  if (slot < 0) return;
  const int pointer = valid_entry(md, slot);
  if (pointer < 0) return;
  const int entry = rb(md, pointer);
  if (!(entry & 0x40)) return;
  int state_bits = rb(md, slot + 2);
  if (entry & 0x80) {
    // Bits 5 and 4 hold the slot's bits 1 and 2 from when the hooks took it.
    state_bits = (state_bits & ~0x06) | (entry & 0x20 ? 0x02 : 0) | (entry & 0x10 ? 0x04 : 0);
    wb(md, slot + 2, state_bits);
    // Clears entry bits 4–6 once their saved values are back in the slot, and keeps bit 7 and the
    // low bits.
    wb(md, pointer, entry & ~0x70);
    md.cpu.pc = kHookAlive;
    return;
  }
  if (!(entry & 0x10) && !(state_bits & 0x18) &&
      !inside_wide(md, int16_t(rw(md, slot + 0x10)), int16_t(rw(md, slot + 0x14)), w)) {
    md.cpu.pc = kDeactivate;
    return;
  }
  // Slot bit 2 records whether the object is on the 4:3 screen, forced true by entry bit 4.
  const bool inside = (entry & 0x10) || inside_four_three(md, slot);
  wb(md, slot + 2, (state_bits & ~0x04) | (inside ? 0x04 : 0));
  md.cpu.pc = kHookAlive;
}

// Repeats `valid_entry`'s checks, but compares the whole slot word against the kind byte, so the
// first byte must again be zero. A slot already flagged in bit 0 is skipped.
void alive_hook(MegaDrive& md, int w) {
  const int slot = slot_from_a0(md);
  if (slot < 0) return;
  const int pointer = rw(md, slot + 0x24);
  if (rw(md, slot) == 0 || pointer < 0xCA04 || !entry_in_ram(pointer)) return;
  if (rw(md, slot) != rb(md, pointer - 2) || !(rb(md, pointer) & 1)) return;
  int state_bits = rb(md, slot + 2);
  if (state_bits & 1) return;
  const int entry = rb(md, pointer);
  const int x = int16_t(rw(md, slot + 0x10));
  // Entries marked by the hooks (bit 7 without bit 6) whose slot has bits 2–4 clear get slot bit 0
  // only when they are outside both a 640-pixel span around the clamp reference and [camera - w -
  // 32, camera + w + 352]. With w = 64 and camera 1000 that range is 904 to 1416.
  if ((entry & 0xC0) == 0x80 && !(state_bits & 0x1C)) {
    const int cam = camera_x(md);
    if (uint16_t(x - clamp_reference(md) + 128) >= 640 && (x < cam - w - 32 || x > cam + w + 352))
      wb(md, slot + 2, state_bits | 1);
  } else if (entry < 64) {
    wb(md, pointer, entry | 0x40 | (state_bits & 2 ? 0x20 : 0) | (state_bits & 4 ? 0x10 : 0));
    state_bits = (state_bits & ~0x04) | 0x02 | (inside_four_three(md, slot) ? 0x04 : 0);
    wb(md, slot + 2, state_bits);
  }
}

// Chooses the reference x used in place of the camera when new map columns come into view, stores
// it, then visits the cells entering view and spawns the objects the game recorded.
void column_hook(MegaDrive& md, int w) {
  const int x = camera_x(md);
  const int prev = sword(md, kPrevCameraX);
  const uint32_t clamp_var = md.module_vars[kVarClamp];
  const int old = (clamp_var & 0x10000) ? int16_t(clamp_var & 0xFFFF) : prev;
  const int cam_left = sword(md, kCamLeft), cam_right = sword(md, kCamRight);
  const int scroll_left = sword(md, kScrollLeft), scroll_right = sword(md, kScrollRight);
  const bool near_left = x <= cam_left && cam_left > scroll_left;
  const bool near_right = x >= cam_right && scroll_right > cam_right;
  int reference = x;
  // A jump of more than 63 pixels, or a camera away from both limits, uses the camera x directly.
  if ((near_left || near_right) && std::abs(x - prev) <= 63) {
    int p = old;
    const int m = sword(md, 0xFFDC10), a = sword(md, 0xFF9820), c = sword(md, 0xFF9822);
    // When c ≤ a, `p` is held within [m - a, m - c]: m = 500, a = 200 and c = 100 give [300, 400].
    if (c <= a) p = std::clamp(p, m - a, m - c);
    // Accepts its bounds in either order.
    auto between = [&](int v, int l, int r) { return std::clamp(v, std::min(l, r), std::max(l, r)); };
    if (near_left && near_right) {
      reference = between(p, scroll_right, scroll_left);
    } else if (near_left) {
      reference = between(p, cam_left, scroll_left);
    } else {
      reference = between(p, scroll_right, cam_right);
    }
  }
  // OR keeps bits 16 and 17 whatever the sign of the reference.
  md.module_vars[kVarClamp] = (clamp_var & ~0xFFFFu) | 0x10000u | uint32_t(reference & 0xFFFF);

  // The reference is stored even when the byte at 0xFFF451 is set or the layout is invalid; only
  // the visits are skipped.
  if (ram_byte(md, 0xFFF451) || !layout_valid(md)) return;
  const int y = camera_y(md);
  // A change in bit 7 means the camera y crossed a 128-pixel row boundary, for example from 127 to
  // 128.
  if ((y ^ ram_byte(md, 0xFFFA95)) & 0x80) {
    // The sign of the byte at 0xFFFA9C chooses the row 113 pixels above or 384 below; rows above
    // the map's top are skipped.
    const int row_y = int8_t(ram_byte(md, 0xFFFA9C)) < 0 ? y - 113 : y + 384;
    if (row_y >= 0) {
      // Five columns around the reference: reference 300 gives column 2, so columns 1 through 5.
      for (int col = (reference >> 7) - 1; col <= (reference >> 7) + 3; ++col)
        visit_cell(md, col, row_y >> 7);
    }
  }
  if ((reference ^ old) & 0x80) {
    bool left = reference < old;
    // With no clamp at work and the camera still, the direction comes from the sign of the byte at
    // 0xFFFA9E.
    if (reference == x && reference == prev) left = int8_t(ram_byte(md, 0xFFFA9E)) < 0;
    const int col_x = left ? reference - 113 : reference + 384;
    if (col_x >= 0) {
      for (int row = (y >> 7) - 1; row <= (y >> 7) + 3; ++row) visit_cell(md, col_x >> 7, row);
    }
  }
  for (int i = 0; i < kListEntries; ++i) {
    const int pointer = list_get(md, i);
    if (pointer == 0) continue;
    // Each pointer is cleared before it is tested, so each recording is handled at most once.
    list_set(md, i, 0);
    if (!entry_in_ram(pointer) || slot_present_for(md, pointer) || excluded(md, pointer)) continue;
    if (!inside_wide(md, int16_t(rw(md, pointer + 4)), int16_t(rw(md, pointer + 2)), w)) continue;
    spawn(md, pointer);
  }
}

// Empties the pending list, then visits every row of five columns starting one left of the
// camera's: camera x 640 gives columns 4 through 8.
void level_start_hook(MegaDrive& md, int) {
  list_clear(md);
  if (!layout_valid(md)) return;
  const int rows = rb(md, kLayoutBase + 3);
  const int first = (camera_x(md) >> 7) - 1;
  for (int col = first; col < first + 5; ++col) {
    for (int row = 0; row < rows; ++row) visit_cell(md, col, row);
  }
}

void record_hook(MegaDrive& md) {
  // The pointer is A2 + 2, taken as a RAM offset.
  const int pointer = int((md.cpu.a[2] + 2) & 0xFFFF);
  int free_at = -1;
  for (int i = 0; i < kListEntries; ++i) {
    const int held = list_get(md, i);
    // Duplicates are ignored. When all `kListEntries` places are taken, the pointer is dropped.
    if (held == pointer) return;
    if (held == 0 && free_at < 0) free_at = i;
  }
  if (free_at >= 0) list_set(md, free_at, pointer);
}

// Stores the camera x clamped to the scroll limits (if they are in order) and sets bits 16 and 17.
void clamp_hook(MegaDrive& md) {
  const int left = sword(md, kScrollLeft), right = sword(md, kScrollRight);
  int x = camera_x(md);
  if (left <= right) x = std::clamp(x, left, right);
  md.module_vars[kVarClamp] = 0x30000u | uint32_t(x & 0xFFFF);
}

void wide_objects(MegaDrive& md, int wide) {
  // Clearing first means repeated calls replace hooks rather than add to them.
  md.clear_exec_hooks();
  // Turning off undoes the hooks' marks: slots whose entry has bit 6 get bits 1 and 2 back, and
  // every valid entry keeps only its low four bits.
  if (wide <= 0) {
    md.module_vars[kVarClamp] = 0;
    for (int i = 0; i < kSlotCount; ++i) {
      const int slot = slot_at(i);
      const int pointer = valid_entry(md, slot);
      if (pointer < 0) continue;
      const int entry = rb(md, pointer);
      if (entry & 0x40) {
        // Bit 5 holds the slot's bit 1, bit 4 its bit 2.
        const int bits = (rb(md, slot + 2) & ~0x06) | (entry & 0x20 ? 0x02 : 0) | (entry & 0x10 ? 0x04 : 0);
        wb(md, slot + 2, bits);
      }
      wb(md, pointer, entry & 0x0F);
    }
    // The whole list, not only every other word: a stale entry would spawn
    // its object again once the hooks return.
    list_clear(md);
    return;
  }
  const int w = std::min(wide, kMaxWide);
  // Only while no reference is held: live entries not yet marked by the game's own bits 6–7 get
  // bit 7, as `visit_cell` would give them.
  if (!(md.module_vars[kVarClamp] & 0x10000)) {
    for (int i = 0; i < kSlotCount; ++i) {
      const int pointer = valid_entry(md, slot_at(i));
      if (pointer >= 0 && rb(md, pointer) < 64) wb(md, pointer, rb(md, pointer) | 0x80);
    }
  }
  // `w` is captured by value, so a new width needs another call to `wide_objects`.
  md.add_exec_hook(kHookActivate, [w](MegaDrive& m) { activation_hook(m, w); });
  md.add_exec_hook(kHookAlive, [w](MegaDrive& m) { alive_hook(m, w); });
  md.add_exec_hook(kHookColumns, [w](MegaDrive& m) { column_hook(m, w); });
  md.add_exec_hook(kHookLevelStart, [w](MegaDrive& m) { level_start_hook(m, w); });
  md.add_exec_hook(kHookRecord, [](MegaDrive& m) { record_hook(m); });
  md.add_exec_hook(kHookClamp, [](MegaDrive& m) { clamp_hook(m); });
}

// ---- Install ----

void install(MegaDrive& md, const GameConfig& cfg) {
  // Clamped the same way as in `patch_list` and `after_frame`, so all three agree on the width.
  const int w = std::clamp(int(cfg.wide), 0, kMaxWide);
  WideHooks hooks;
  hooks.hud_anchor = cfg.hud_anchor;
  // Any width needs sprite parking and plane repair; the 512-pixel sprite repeat and wider sprite
  // x are only needed above 64.
  if (w > 0) {
    hooks.sprite_shift = sprite_shift;
    hooks.line_fix = line_fix;
  }
  if (w > 64) {
    hooks.sprite_copy = sprite_copy;
    hooks.wide_sprite_x = true;
  }
  install_wide_hooks(md, hooks);
  // Makes `after_frame` set the camera limits at the next in-play frame.
  md.module_vars[kVarLimitsPending] = 1;
  wide_objects(md, w);
}

// ---- Camera limits and view ----

namespace {

// Sets the camera limits for `w`; true when they hold as wanted.
bool set_limits(MegaDrive& md, int w) {
  // `c` is the level's left scroll bound (160 for stage 4, 192 for stages 8 and 27, 3456 for stage
  // 22, else 0). `d` is the right bound: (width - 20) × 16, or 80 for stage 12 with a width. The
  // camera keeps `w` pixels inside each: width 100, stage 0 and w = 64 give [64, 1216].
  const int st = stage(md);
  const int width = sword(md, kMapWidth);
  const int c = st == 4 ? 160 : (st == 8 || st == 27) ? 192 : st == 22 ? 3456 : 0;
  const int d = st == 12 && w >= 1 ? 80 : (width - 20) * 16;
  // Bounds that cross write nothing and report failure.
  if (d < c) return false;
  int e = d - w, f = w + c;
  // When the level is too narrow the limits meet at the midpoint: with c = 0, d = 1280 and w = 700
  // both become 640.
  if (e < f) e = f = (d + c) / 2;
  int left = f, right = e;
  if (st == 12) {
    const int g = camera_x(md);
    const int clamped = std::clamp(g, f, e);
    if (clamped != g) {
      // Stage 12 moves the camera into range and moves the background words by half as far: camera
      // 50 clamped to 64 shifts them by 7.
      const int half = (clamped - g) / 2;
      set_ram_word(md, kCameraX, word_of(clamped));
      set_ram_word(md, kPrevCameraX, word_of(clamped));
      set_ram_word(md, kBackX, word_of(sword(md, kBackX) + half));
      set_ram_word(md, kBackXCopy, word_of(sword(md, kBackXCopy) + half));
    }
  } else {
    const int cam = camera_x(md);
    // A camera already outside keeps its place, bounded by the current limit. The function then
    // returns false, so `after_frame` tries again on a later frame.
    if (cam < f) left = std::max(cam, sword(md, kCamLeft));
    if (cam > e) right = std::min(cam, sword(md, kCamRight));
  }
  set_ram_word(md, kCamLeft, word_of(left));
  set_ram_word(md, kCamRight, word_of(right));
  if (w > 0) {
    set_ram_word(md, kScrollLeft, word_of(c));
    set_ram_word(md, kScrollRight, word_of(width * 16 - 320));
  }
  // True only when both limits were written exactly as computed.
  return left == f && right == e;
}

// Widths of the left and right extensions that fall outside the level, and which of the end cases
// apply.
struct Edges {
  int left = 0, right = 0;
  bool black = false;
  bool endview = false;
  bool before_start = false;
};

Edges level_edges(const MegaDrive& md, int w) {
  Edges out;
  const bool s12 = stage(md) == 12;
  const int f = camera_x(md);
  const int l = s12 ? 0 : sword(md, kScrollLeft);
  const int r = s12 ? 80 : sword(md, kScrollRight);
  // Pixels of the left extension before the left bound: w = 64, bound 0 and camera 20 give 44.
  out.left = std::clamp(w + l - f, 0, w);
  out.right = std::clamp(f + w - r, 0, w);
  // Stage 12 gets only the widths, with every flag false.
  if (s12) return out;
  out.endview = sword(md, kMapWidth) * 16 < f + w + 320;
  out.before_start = f - w < 0;
  // Chooses black bands over mirrored picture in these cases: the view passes the right end alone
  // while the left band is narrower than the right, or it lies before the start and either also
  // passes the end or has a right band narrower than the left.
  out.black = (!out.before_start && out.endview && out.left < out.right) ||
              (out.before_start && (out.endview || out.right < out.left));
  return out;
}

bool level_state(const MegaDrive& md) { return state(md) == 14 || state(md) == 16; }

// Whether the widescreen patches and the plane repair are in force: until
// they are, the wide columns would show a game that does not expect them.
bool wide_in_force(const MegaDrive& md) {
  // Also requires the first patch row to be applied: its immediate is max(96 - w, 1), which
  // differs from 0x0060 for every w above 0.
  if (md.vdp.line_fix_hook != line_fix) return false;
  const size_t at = 0x001C3C;
  return md.rom.size() > at + 3 && md.rom[at] == 0x0C && md.rom[at + 1] == 0x40 &&
         (md.rom[at + 2] != 0x00 || md.rom[at + 3] != 0x60);
}

}  // namespace

void after_frame(MegaDrive& md, const GameConfig& cfg, WideView& view) {
  const int w = std::clamp(int(cfg.wide), 0, kMaxWide);
  const int st = state(md);
  // The view is active in states 14, 16 and 34; with a width it also waits until the patches are
  // in force.
  view.active = (level_state(md) || st == 34) && (w == 0 || wide_in_force(md));
  // Stage 12 recomputes its limits every in-play frame, since `set_limits` moves its camera.
  if (st == 14 && (md.module_vars[kVarLimitsPending] || (stage(md) == 12 && w > 0))) {
    if (set_limits(md, w)) md.module_vars[kVarLimitsPending] = 0;
  }
  if (view.active && w > 0 && st != 34) {
    const Edges e = level_edges(md, w);
    if (e.black) {
      view.black_left = e.left;
      view.black_right = e.right;
    } else {
      view.dim_left = e.left;
      view.dim_right = e.right;
    }
  }
  const uint8_t window = md.vdp.regs[18];
  if ((window & 0x80) && (window & 0x1F) < 25) view.split_line = 192;
}

// ---- Sprites ----

namespace {

unsigned sprite_table(const Vdp& vdp) {
  // Register 5 gives the sprite table address in 512-byte units; in H40 mode its low bit is
  // ignored.
  return vdp.h40() ? unsigned(vdp.regs[5] & 0x7E) << 9 : unsigned(vdp.regs[5] << 9) & 0xFFFF;
}

}  // namespace

// Returns an x offset for a sprite. Only sprites at raw x 64 are considered. Sprites 0–3 below y
// 320 move by -512. For the others the link chain is followed for up to eight links: the first
// linked sprite not at x 64 decides, -512 if it sits at x 0, else no shift.
int sprite_shift(void* user, int sprite_index, uint16_t attribute, int raw_x, int raw_y) {
  (void)attribute;
  const MegaDrive& md = *static_cast<const MegaDrive*>(user);
  // X 64 is how the game parks a sprite: keep parked ones out of the left
  // extension, where they would otherwise become visible.
  if (raw_x != 64) return 0;
  if (sprite_index >= 0 && sprite_index <= 3 && raw_y >= 320) return -512;
  const Vdp& vdp = md.vdp;
  const unsigned table = sprite_table(vdp);
  unsigned at = table + unsigned(sprite_index) * 8;
  for (int links = 0; links < 8; ++links) {
    // The link is the low 7 bits of the entry's second word; x is the low 9 bits of its fourth.
    const int link = vdp_tiles::read_word(vdp.vram, (at + 2) & 0xFFFF) & 0x7F;
    if (link == 0) return 0;
    at = table + unsigned(link) * 8;
    const int x = vdp_tiles::read_word(vdp.vram, (at + 6) & 0xFFFF) & 0x1FF;
    if (x == 0) return -512;
    if (x != 64) return 0;
  }
  return 0;
}

int sprite_copy(void* user, int, uint16_t attribute, int raw_x, int) {
  const MegaDrive& md = *static_cast<const MegaDrive*>(user);
  const int w = active_wide(md);
  const int tile = attribute & 0x7FF;
  // Only wide views above 64 in stages 21 and 22, for attributes of 0xE000 and above with tiles
  // 641–671.
  if (w <= 64 || attribute < 0xE000 || tile < 641 || tile > 671) return 0;
  const int st = stage(md);
  if (st != 21 && st != 22) return 0;
  // A background sprite that repeats every 512 pixels: draw the repeat the
  // wide window also shows.
  const int n = raw_x + sword(md, kBackX) - (tile < 650 ? 440 : 232) - 128;
  // Rounds n / 512 to the nearest integer, symmetrically about zero: n = 700 gives 1 and n = -300
  // gives -1.
  const int e = n >= 0 ? (n + 256) / 512 : -((-n + 256) / 512);
  // A shift of +512 draws the repeat at the right edge, bounded to eight repeats. With w = 96 it
  // applies while raw x is below 32.
  if (e + 1 <= 8 && raw_x + 384 < w + 320) return 512;
  if (e >= 1 && raw_x - 608 > -w) return -512;
  return 0;
}

// ---- Line fix ----

void build_status_map(int w, int variant, std::vector<int32_t>& map) {
  // Maps each of the 2w + 320 output columns to a source column. With w = 64 the third variant
  // gives 0–63 as is, then a repeating 32-pixel run, then columns 160–295 from 96–231, another
  // repeating run, and then 368–447 from 240–319.
  const int n = 2 * w + 320;
  map.assign(size_t(n), 0);
  // Non-negative even for negative `v`: floor_mod(-3, 16) is 13.
  auto floor_mod = [](int v, int m) { return ((v % m) + m) % m; };
  for (int i = 0; i < n; ++i) {
    int v = 0;
    if (variant == kStatusBar) {
      v = 64 + floor_mod(i - w, 16);
    } else if (variant == kBandPlain) {
      v = i >= w && i < w + 320 ? i - w : 64 + floor_mod(i - 64, 32);
    } else if (i < 64) {
      v = i;
    } else if (i < w + 96) {
      v = 64 + floor_mod(i - 64, 32);
    } else if (i < w + 232) {
      v = i - w;
    } else if (i < 2 * w + 240) {
      v = 64 + floor_mod(i - w - 232, 32);
    } else {
      v = i - 2 * w;
    }
    map[size_t(i)] = v;
  }
}

namespace {

// Reads a value as signed 9 bits in [-256, 255]: fold(300) is -212.
int fold(int v) { return ((v - 256) & 0x1FF) - 256; }

// Mirrors a 512-pixel plane picture at its edges on the special screen.
void mirror_special(uint8_t* row, int n, int w, int e, bool plane_b) {
  // Left of boundary w - e the picture is mirrored from just right of it. Walking downward reads
  // sources before they can be overwritten.
  for (int i = w - e - 1; i >= 0; --i) {
    if (i >= n) continue;
    const int src = 2 * w - 2 * e - 1 - i;
    row[i] = src >= 0 && src < n ? row[src] : 0;
  }
  // Past w - e + 512, plane A is blanked and plane B is mirrored about that boundary; k = w - e +
  // 512 reads w - e + 511.
  for (int k = std::max(w - e + 512, 0); k < n; ++k) {
    if (!plane_b) {
      row[k] = 0;
      continue;
    }
    // Far enough right the mirrored index runs below 0: nothing there.
    const int src = 2 * w - 2 * e + 1023 - k;
    row[k] = src >= 0 && src < n ? row[src] : 0;
  }
}

// Draws the columns of plane `plane` (0: A, 1: B) beyond the game's 64-cell
// plane from the level map. Reads through the map pointers are checked.
void draw_from_map(MegaDrive& md, int plane, int line, uint8_t* row, int n, int w) {
  // Each plane's camera record is 64 bytes apart, with y at +0, x at +4, map base at +0x0A, height
  // at +0x0C, width at +0x0E and tile table at +0x12.
  const uint32_t record = kCameraA + 64 * uint32_t(plane);
  const int cam_x = sword(md, record + 4), cam_y = sword(md, record);
  const int map_base = ram_word(md, record + 0x0A);
  const int height = sword(md, record + 0x0C), width = sword(md, record + 0x0E);
  const int tiles = ram_word(md, record + 0x12);
  const Vdp& vdp = md.vdp;
  const int hs = int16_t(hscroll_word(vdp, plane == 1, line));
  // `x0` is the map x shown at screen column `w`, and `y0` the map y of this line, both after the
  // plane's own scroll.
  const int x0 = cam_x + fold(-hs - cam_x);
  const int y0 = line + cam_y + fold(vdp.vsram[plane] - cam_y);
  if (y0 < 0 || width <= 0) return;
  int block_row = y0 >> 4;
  bool flip = false;
  if (plane == 0 && ram_byte(md, kUpsideDown)) {
    // Upside-down mode mirrors plane A's block rows about the camera's row and sets each tile's
    // vertical flip bit (0x1000).
    block_row = (cam_y >> 4) * 2 - block_row + 11;
    flip = true;
  }
  if (block_row < 0 || block_row >= height) return;
  const int half = (y0 >> 3) & 1;
  // Drawing starts 24 blocks past the block under `x0`: x0 = 100 and w = 96 give column 476, map x
  // 480.
  const int first = std::max(((x0 >> 4) + 24) * 16 + w - x0, 0);
  // Lookups are cached per 8-pixel cell, so each cell's two reads happen once.
  int cached_cell = INT32_MIN;
  bool ok = false;
  uint64_t group = 0;
  for (int col = first; col < n; ++col) {
    const int x = col + x0 - w;
    if (x < 0 || x >= width * 16) continue;
    if ((x >> 3) != cached_cell) {
      cached_cell = x >> 3;
      uint8_t block = 0;
      uint16_t tile = 0;
      // Each block has four tile words, for two cell columns and two cell halves, at index (x>>3 &
      // 1) | (block × 2 + half) << 1. A failed read leaves that cell's pixels as they were.
      ok = game_byte(md, 0xFF0000 + int64_t(map_base) + int64_t(width) * block_row + (x >> 4), block) &&
           game_word(md, 0xFF0000 + int64_t(tiles) + int64_t(((x >> 3) & 1) | ((block * 2 + half) << 1)) * 2,
                     tile);
      if (ok) {
        if (flip) tile ^= 0x1000;
        group = vdp_tiles::decode_entry(vdp.vram, tile, y0 & 7);
      }
    }
    // `group` holds eight pixels, one per byte, and pixel x & 7 takes its byte.
    if (ok) row[col] = uint8_t(group >> (8 * (x & 7)));
  }
}

// The last `right` columns are copied from the first `left` columns in mirror order, and the first
// `left` columns from the last `right`; anything past the other band's width is blanked.
void mirror_edges(uint8_t* row, int n, const Edges& e) {
  if (e.endview) {
    for (int j = 0; j < e.right && j < n; ++j) row[n - 1 - j] = j < e.left ? row[j] : 0;
  }
  if (e.before_start) {
    for (int j = 0; j < e.left && j < n; ++j) row[j] = j < e.right ? row[n - 1 - j] : 0;
  }
}

// Stage 12 is 400 pixels wide and repeats in 128-pixel steps beyond its ends.
void repeat_stage(uint8_t* row, int n, int w, int x0) {
  // `d` is the screen column of map x 0 and `r` that of x 400. Beyond either end the picture is
  // copied in 128-pixel steps: with l = 50, column 49 reads 177 and column 0 reads 128.
  const int d = w - x0;
  const int l = std::clamp(d, 0, n), r = std::clamp(d + 400, 0, n);
  for (int i = l - 1; i >= 0; --i) {
    const int src = i + 128 * ((l - i - 1) / 128 + 1);
    if (src < n) row[i] = row[src];
  }
  for (int i = r; i < n; ++i) {
    const int src = i - 128 * ((i - r) / 128 + 1);
    if (src >= 0) row[i] = row[src];
  }
}

}  // namespace

void line_fix(void* user, int line, uint8_t* plane_a, uint8_t* plane_b, uint8_t*) {
  MegaDrive& md = *static_cast<MegaDrive*>(user);
  const int w = active_wide(md);
  if (w <= 0) return;
  // The line is `n` pixels wide, capped at the VDP row stride.
  const int n = std::clamp(int(md.vdp.output_width), 0, Vdp::kRowStride);
  const int st = state(md);
  if (st == 34) {
    // The special screen is repaired only while the word at 0xFFFF44 is 5 and the word at 0xFF0000
    // is 0xA170.
    if (ram_word(md, 0xFFFF44) != 5 || ram_word(md, 0xFF0000) != 0xA170) return;
    const int e = -hscroll_word(md.vdp, false, line) & 0x1FF;
    const int f = -hscroll_word(md.vdp, true, line) & 0x1FF;
    mirror_special(plane_a, n, w, e, false);
    mirror_special(plane_b, n, w, f, true);
    return;
  }
  if (st != 14 && st != 16) return;
  const uint8_t window = md.vdp.regs[18];
  // Lines from the window's first row down use a column map; lines above 192 are left alone.
  if ((window & 0x80) && line >= (window & 0x1F) * 8) {
    if (line < 192) return;
    const int variant =
        line >= 200 && line <= 215 ? (md.vdp.hud_anchor ? kBandAnchored : kBandPlain) : kStatusBar;
    // Gets the map for this width and variant from `cached_column_map`, which is given
    // `build_status_map` to make it.
    const std::vector<int32_t>& map = cached_column_map(build_status_map, w, variant);
    md.vdp.window_line(line, map.data(), int(map.size()), plane_a, plane_b);
    return;
  }
  if (w > 64) {
    draw_from_map(md, 0, line, plane_a, n, w);
    // Plane B is left as the game drew it while bit 0 of `kPlaneBFixed` is set.
    if (!(ram_byte(md, kPlaneBFixed) & 1)) draw_from_map(md, 1, line, plane_b, n, w);
  }
  if (stage(md) == 12) {
    const int cam_x = camera_x(md);
    const int x0 = cam_x + fold(-int16_t(hscroll_word(md.vdp, false, line)) - cam_x);
    repeat_stage(plane_a, n, w, x0);
    return;
  }
  const Edges e = level_edges(md, w);
  // Black edges are painted by the view, and a view inside the level needs nothing, so both skip
  // mirroring.
  if (e.black || !(e.endview || e.before_start)) return;
  mirror_edges(plane_a, n, e);
  mirror_edges(plane_b, n, e);
}

}  // namespace gloamhold_wide

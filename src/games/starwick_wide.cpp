#include "games/starwick_wide.h"

#include <algorithm>

#include "console/megadrive.h"
#include "console/vdp/vdp_tiles.h"
#include "games/game_ram.h"
#include "games/starwick_cheats.h"
#include "games/unpatched_game.h"

namespace starwick_wide {

namespace {

uint16_t word_of(int value) { return uint16_t(value & 0xFFFF); }

int32_t signed_word(const MegaDrive& md, uint32_t address) { return int16_t(ram_word(md, address)); }

uint32_t ram_long(const MegaDrive& md, uint32_t address) {
  return uint32_t(ram_word(md, address)) << 16 | ram_word(md, address + 2);
}

int var(const MegaDrive& md, Var which) { return int32_t(md.module_vars[which]); }
void set_var(MegaDrive& md, Var which, int64_t value) { md.module_vars[which] = uint32_t(int32_t(value)); }

int active_wide(const MegaDrive& md) { return std::clamp(int(md.vdp.wide), 0, kMaxWide); }

// Lines of the level where a plane B layer scrolls at its own speed.
struct ParallaxRow {
  uint16_t zone;
  uint16_t scene;
  int first_line;
  int last_line;
  int factor;  // eighths of the camera's movement
  int mode;    // 1: follows the shift saved at the last vertical blank
};
constexpr ParallaxRow kParallax[] = {
    {1, 0, 944, 1007, 10, 0}, {3, 4, 720, 759, 10, 0}, {3, 0, 0, 15, 1, 0},      {3, 0, 16, 23, 0, 0},
    {3, 0, 24, 31, 3, 0},     {3, 0, 392, 399, 2, 0},  {4, 15, 992, 1023, 0, 1},
};

// Rounds up, also for negative numerators.
int64_t ceil_eighths(int64_t value) { return value >= 0 ? (value + 7) / 8 : -((-value) / 8); }

// Plane B's shift for a view shift `v` with the game's 16.16 scroll `g`:
// the layer moves `factor` sixteenths as far as the view. Sums of this size
// overflow 32 bits, hence 64.
int64_t scaled_offset(int64_t v, int64_t factor, int32_t g) {
  const int64_t moved = v * factor * 8192 + int64_t(g);
  return (moved >> 16) - (int64_t(g) >> 16);
}

int16_t to_line_shift(int64_t value) { return int16_t(std::clamp<int64_t>(value, -32768, 32767)); }

void clear_view(MegaDrive& md) {
  md.vdp.view_shift = 0;
  md.vdp.left_margin = 0;
  md.vdp.right_margin = 0;
  md.vdp.line_shift_flag = 0;
  set_var(md, kVarShift, 0);
  set_var(md, kVarSavedValid, 0);
}

}  // namespace

// ---- Patches ----

RoutineAssembler object_window_routine(int wide) {
  // Moves the object's X (A4 + 0x10) and the X it is compared with (A4 +
  // 0x20) by w towards the side of their difference and continues in the
  // game only when they then fall into different 128-pixel columns.
  const uint16_t w = word_of(wide);
  RoutineAssembler r;
  r.op({0x302C, 0x0010}).op({0x362C, 0x0020}).op({0x3400}).op({0x9443});
  r.branch(RoutineAssembler::kBmi, "left");
  r.op({0x0640, w}).op({0x0643, w});
  r.branch(RoutineAssembler::kBra, "compare");
  r.label("left").op({0x0440, w}).op({0x0443, w});
  r.label("compare").op({0xB143}).op({0x0803, 0x0007});
  r.branch(RoutineAssembler::kBeq, "same");
  r.op({0x4EF9, uint16_t(kColumnChangeReturn >> 16), uint16_t(kColumnChangeReturn)});
  r.label("same").op({0x4E75});
  return r;
}

RoutineAssembler column_routine(int wide) {
  // D2 := max((camera X - 2w) >> 4, 0): the first 16-pixel column of the
  // wide window.
  RoutineAssembler r;
  r.op({0x3438, 0x8510}).op({0x0442, word_of(2 * wide)}).op({0xE842});
  r.branch(RoutineAssembler::kBpl, "done");
  r.op({0x7400});
  r.label("done").op({0x4E75});
  return r;
}

namespace {

std::vector<uint16_t> erased(size_t words) { return std::vector<uint16_t>(words, 0xFFFF); }

}  // namespace

std::vector<RomPatch> patch_rows(int w) {
  const std::vector<uint16_t> window = object_window_routine(w).finish();
  const std::vector<uint16_t> column = column_routine(w).finish();
  const uint16_t left_edge = word_of(16 - w);
  return {
      {0x00BBEC, {0x0C40, 0x0060}, {0x0C40, word_of(std::max(96 - 2 * w, 1))}},
      {0x00BBF2, {0x0C40, 0x01C0}, {0x0C40, word_of(2 * w + 0x1C0)}},
      {0x00BAB6,
       {0x0C44, 0x0280, 0x6400, 0x3B44, 0x4A44, 0x6B00, 0x3B3E, 0x0C43, 0x0280, 0x6400, 0x3B36, 0x4A43,
        0x6B00, 0x3B30},
       {0x0644, word_of(w), 0x0C44, word_of(2 * w + 0x280), 0x6400, 0x3B40, 0x0444, word_of(w), 0x0C43,
        0x0280, 0x6400, 0x3B34, 0x4E71, 0x4E71}},
      {0x0209FA, {0x302C, 0x0010, 0x362C, 0x0020, 0x3400}, {0x4EF9, 0x000F, 0xFC00, 0x4E71, 0x4E71}},
      {kPatchArea, erased(24), window},
      {0x020A4A, {0x302C, 0x0010, 0x0240, 0xFF80, 0x3400}, {0x342C, 0x0010, 0x0442, word_of(w), 0x4E71}},
      {0x020A60, {0x7E04}, {0x7E05}},
      {0x020BD6, {0x0C47, 0x0280}, {0x0C47, 0x0300}},
      {0x00ADE6, {0x3438, 0x8510, 0xE842}, {0x4EB9, 0x000F, 0xFC40}},
      {kPatchArea + 0x40, erased(8), column},
      {0x00ADF6, {0x0642, 0x0014}, {0x0642, word_of((4 * w + 15) / 16 + 20)}},
      {0x007D4A, {0x0640, 0x0010}, {0x0640, left_edge}},
      {0x007D52, {0x0640, 0x0120}, {0x0640, word_of(2 * w + 0x120)}},
      {0x0090B4, {0x0640, 0x0010}, {0x0640, left_edge}},
      {0x0090BC, {0x0640, 0x0128}, {0x0640, word_of(2 * w + 0x128)}},
      {0x0090E2, {0x0640, 0x0010}, {0x0640, left_edge}},
      {0x0090EA, {0x0640, 0x0128}, {0x0640, word_of(2 * w + 0x128)}},
      {0x01B4B8, {0x0640, 0x0140}, {0x0640, word_of(w + 0x140)}},
      {0x0129FE, {0x0640, 0x0160}, {0x0640, word_of(w + 0x160)}},
  };
}

std::vector<PatchGroup> patch_groups(int w) {
  std::vector<RomPatch> rows = patch_rows(w);
  std::vector<PatchGroup> groups;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows 3 and 8 jump into the routines of rows 4 and 9. A routine that
    // did not assemble (no words) takes its call site with it.
    if (i == 3 || i == 8) {
      if (rows[i + 1].words.empty()) {
        ++i;
        continue;
      }
      groups.push_back({rows[i], rows[i + 1]});
      ++i;
      continue;
    }
    groups.push_back({rows[i]});
  }
  return groups;
}

std::vector<RomPatch> patch_list(const MegaDrive& md, const GameConfig& cfg) {
  const std::vector<RomPatch> cheats = starwick_cheat_patches(cfg);
  const int w = std::clamp(int(cfg.wide), 0, kMaxWide);
  if (w == 0) return cheats;
  return grouped_patch_list(md.rom_pristine, cheats, patch_groups(w));
}

// ---- Hooks and view ----

void install(MegaDrive& md, const GameConfig& cfg) {
  const int w = std::clamp(int(cfg.wide), 0, kMaxWide);
  WideHooks hooks;
  hooks.hud_anchor = cfg.hud_anchor;
  if (w >= 1) {
    hooks.sprite_shift = sprite_shift;
    hooks.sprite_mark = sprite_mark;
    hooks.wide_sprite_x = true;
  }
  // Up to 40 extra columns the game's 64-cell planes still hold everything
  // the wide window shows.
  if (w >= 41) hooks.line_fix = line_fix;
  install_wide_hooks(md, hooks);
  md.vblank_hook = w > 0 ? MegaDrive::VblankHook(vblank) : MegaDrive::VblankHook();
  update_view(md, w, false);
}

uint32_t stage_key(const MegaDrive& md) {
  // All four identity bytes count, so no two stages share recorded bounds.
  const uint32_t raw = uint32_t(ram_word(md, kZone)) << 16 | ram_word(md, kScene);
  return raw + 1;
}

bool level_state(const MegaDrive& md) {
  const int state = ram_byte(md, kGameState) & 0x7F;
  return state == 2 || state == 3 || state == 10 || state == 12;
}

void update_view(MegaDrive& md, int wide, bool from_vblank) {
  const int w = std::clamp(wide, 0, kMaxWide);
  if (w == 0 || !level_state(md)) {
    clear_view(md);
    return;
  }
  const uint32_t key = stage_key(md);
  int64_t e, d;
  if (key != 0 && md.module_vars[kVarStage] == key) {
    e = var(md, kVarLeft);
    d = var(md, kVarRight);
  } else {
    e = signed_word(md, kScrollLeft);
    d = signed_word(md, kScrollRight);
  }
  const int64_t t = signed_word(md, kCameraX);

  int64_t u = 0;
  if (d - e < 2 * w) {
    u = (e + d) / 2 - t;  // a level narrower than the window stays centred
  } else if (t < w + e) {
    u = e + w - t;
  } else if (t > d - w) {
    u = d - t - w;
  }
  const int64_t v = std::clamp<int64_t>(u, -w, w);
  md.vdp.view_shift = int32_t(v);

  const int64_t s = t - signed_word(md, kScreenX);
  md.vdp.left_margin = int32_t(std::clamp<int64_t>(e - (v + s - w), 0, w));
  md.vdp.right_margin = int32_t(std::clamp<int64_t>(s + v + w - d, 0, w));

  const int speed = signed_word(md, kScrollSpeed);
  const int64_t factor = speed == 1 || speed == 2 ? 4 : speed == 3 ? 8 : speed == 4 ? 16 : 0;
  const int32_t g = int32_t(ram_long(md, kPlaneBScroll));
  const int64_t o = scaled_offset(v, factor, g);
  const int64_t o1 = md.module_vars[kVarSavedValid] ? scaled_offset(var(md, kVarSavedShift), factor,
                                                                    int32_t(md.module_vars[kVarSavedScroll]))
                                                    : o;
  const uint16_t zone = ram_word(md, kZone);
  const uint16_t scene = ram_word(md, kScene);
  const int level_y = ram_word(md, kPlaneBLevelY);
  const int16_t plain = to_line_shift(o);
  for (int k = 0; k < Vdp::kMaxRows; ++k) {
    const int i = level_y + k;
    const ParallaxRow* match = nullptr;
    for (const ParallaxRow& row : kParallax) {
      if (row.zone == zone && row.scene == scene && i >= row.first_line && i <= row.last_line) match = &row;
    }
    if (!match) {
      md.vdp.line_shifts[k] = plain;
    } else if (match->mode == 1) {
      md.vdp.line_shifts[k] = to_line_shift(o1);
    } else {
      md.vdp.line_shifts[k] =
          to_line_shift(ceil_eighths((t + v) * match->factor) - ceil_eighths(t * match->factor));
    }
  }
  md.vdp.line_shift_flag = 1;

  const int64_t hud = md.vdp.hud_anchor ? std::clamp<int64_t>((d - e) / 2, 0, w) : 0;
  set_var(md, kVarHudOffset, hud);
  set_var(md, kVarShift, v);
  if (from_vblank) {
    md.module_vars[kVarSavedScroll] = uint32_t(g);
    set_var(md, kVarSavedShift, v);
    set_var(md, kVarSavedValid, 1);
  }
}

void after_frame(MegaDrive& md, WideView& view) {
  view.active = level_state(md);
  // State 2 sets a stage up: its scroll bounds are the ones the view keeps
  // while the game narrows them for a moment later on.
  if ((ram_byte(md, kGameState) & 0x7F) == 2) {
    set_var(md, kVarLeft, signed_word(md, kScrollLeft));
    set_var(md, kVarRight, signed_word(md, kScrollRight));
    md.module_vars[kVarStage] = stage_key(md);
  }
}

int sprite_shift(void* user, int sprite_index, uint16_t, int, int) {
  const MegaDrive& md = *static_cast<const MegaDrive*>(user);
  // Sprites 0-9 are the status bar while the game shows it.
  if (sprite_index < 0 || sprite_index > 9 || ram_word(md, kStatusBar) > 1 || !level_state(md)) return 0;
  const int shift = var(md, kVarShift);
  // Sprites 2 and 3 stay where the 4:3 game put them; the others follow the
  // anchored bar out to the edge.
  if (sprite_index == 2 || sprite_index == 3) return shift;
  return shift - var(md, kVarHudOffset);
}

bool sprite_mark(void* user, int sprite_index) {
  const MegaDrive& md = *static_cast<const MegaDrive*>(user);
  return sprite_index >= 0 && sprite_index <= 9 && ram_word(md, kStatusBar) <= 1;
}

namespace {

// Redraws from the level map the columns of one plane row that the game's
// 64-cell plane does not hold. Every read through the game's map pointers is
// checked; a column whose data cannot be read is left as rendered.
void redraw_plane(MegaDrive& md, bool plane_b, int line, uint8_t* row, int row_width, int w) {
  const uint32_t record = plane_b ? kPlaneBRecord : kPlaneARecord;
  const int64_t layout = ram_long(md, record) & 0xFFFFFF;
  const int64_t chunks = ram_long(md, record + 4);
  const int64_t blocks = ram_long(md, record + 8);
  const int64_t camera_x = signed_word(md, record + 0x10);
  const int level_y = ram_word(md, record + 0x38);

  const Vdp& vdp = md.vdp;
  const int64_t shift =
      plane_b && vdp.line_shift_flag && line < Vdp::kMaxRows ? vdp.line_shifts[line] : vdp.view_shift;
  const int64_t hs = hscroll_word(vdp, plane_b, line) & 0x3FF;
  const int64_t x0 = camera_x + ((-hs - camera_x - 256) & 0x1FF) - 256;  // the scroll the VDP shows
  const int64_t held = (std::max<int64_t>(x0 - 96, 0) & ~int64_t(15)) + 16;
  const int vscroll = vdp.vsram[plane_b ? 1 : 0];
  const int64_t y = int64_t(line) + level_y + int8_t(uint8_t((vscroll & 0xFF) - (level_y & 0xFF)));
  if (y < 0) return;

  int64_t cached_cell = -1;
  bool cached_ok = false;
  uint64_t group = 0;
  for (int p = 0; p < row_width; ++p) {
    const int64_t x = x0 - w + shift + p;
    if (x < 0 || (x >= held && x < held + 480)) continue;
    const int64_t cell = x >> 3;
    if (cell != cached_cell) {
      cached_cell = cell;
      uint8_t chunk = 0;
      uint16_t block = 0, tile = 0;
      cached_ok =
          game_byte(md, layout + (x >> 8) + ((y >> 3) & ~int64_t(31)), chunk) &&
          game_word(md, chunks + ((((((y >> 4) & 15) | int64_t(chunk) << 4) << 4) | ((x >> 4) & 15)) * 2),
                    block) &&
          game_word(md, blocks + int64_t(block & 0x1FF) * 8 + ((y / 2) & 4) + ((x >> 2) & 2), tile);
      if (cached_ok) group = vdp_tiles::decode_entry(vdp.vram, tile, int(y & 7));
    }
    if (cached_ok) row[p] = uint8_t(group >> (8 * (x & 7)));
  }
}

}  // namespace

void line_fix(void* user, int line, uint8_t* plane_a, uint8_t* plane_b, uint8_t*) {
  MegaDrive& md = *static_cast<MegaDrive*>(user);
  const int w = active_wide(md);
  if (w < 41 || !level_state(md)) return;
  const int row_width = std::clamp(int(md.vdp.output_width), 0, Vdp::kRowStride);
  const uint8_t repaired = ram_byte(md, kRepairFlags);
  if (!(repaired & 0x20)) redraw_plane(md, false, line, plane_a, row_width, w);
  if (!(repaired & 0x80)) redraw_plane(md, true, line, plane_b, row_width, w);
}

void vblank(MegaDrive& md) {
  // The game lets the view move only once it has finished its own update.
  if (level_state(md) && ram_byte(md, kViewAllowed) == 0) return;
  update_view(md, active_wide(md), true);
}

}  // namespace starwick_wide

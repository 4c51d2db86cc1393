#include "games/plunderwing_wide.h"

#include <algorithm>

#include "console/megadrive.h"
#include "games/game_ram.h"
#include "games/plunderwing_cheats.h"
#include "games/plunderwing_revision.h"
#include "games/unpatched_game.h"

namespace plunderwing_wide {

namespace {

// Routines longer than this are not written: the patch area gives each
// routine at most 256 bytes.
constexpr size_t kMaxRoutineWords = 128;

uint16_t word_of(int value) { return uint16_t(value & 0xFFFF); }
std::vector<uint16_t> erased(size_t words) { return std::vector<uint16_t>(words, 0xFFFF); }
int sword(const MegaDrive& md, uint32_t address) { return int16_t(ram_word(md, address)); }
int clamp_wide(int wide) { return std::clamp(wide, 0, kMaxWide); }

// Builds the groups while tracking whether every address translated and
// every routine assembled; a group that failed is not kept.
class Groups {
 public:
  explicit Groups(const Target& t) : t_(t) {}

  // A group of site patches (REV 00 addresses) and routines.
  Groups& site(uint32_t rev00, std::vector<uint16_t> expect, std::vector<uint16_t> words) {
    current_.push_back(RomPatch{t_.game(rev00), std::move(expect), std::move(words)});
    return *this;
  }
  Groups& routine(uint32_t offset, std::vector<uint16_t> words) {
    if (words.empty() || words.size() > kMaxRoutineWords) broken_ = true;
    const size_t length = words.size();
    current_.push_back(RomPatch{t_.patch(offset), erased(length), std::move(words)});
    return *this;
  }
  // Closes the group begun by the calls since the last close.
  void close() {
    if (!broken_ && !t_.missing() && !current_.empty()) out_.push_back(std::move(current_));
    current_.clear();
    broken_ = false;
  }
  std::vector<PatchGroup> take() { return std::move(out_); }

 private:
  const Target& t_;
  PatchGroup current_;
  std::vector<PatchGroup> out_;
  bool broken_ = false;
};

}  // namespace

std::vector<PatchGroup> patch_groups(const Target& t, int w, bool fix) {
  const PlunderwingRevision& revision = plunderwing_revision(t.rev01());
  const bool far = w > 64;
  const bool past_40 = w > 40;
  Groups g(t);
  // Rows 1-19: the spawn, keep-alive and despawn bounds of the object code.
  g.site(0x009BCE, {0x0C40, 0x0060}, {0x0C40, word_of(std::max(96 - w, 1))}).close();
  g.site(0x009BD4, {0x0C40, 0x01C0}, {0x0C40, word_of(0x1C0 + w)}).close();
  const uint16_t b = past_40 ? 0x380 : 0x300;
  g.site(0x019D74, {0x0C47, 0x0280}, {0x0C47, b}).close();
  // One unsigned test of D4 + 0x80 replaces the tests out of range to the
  // right and negative; both take the negative test's branch.
  const uint16_t x = revision.wide_values[0], y = revision.wide_values[1];
  g.site(0x009A9A, {0x0C44, 0x0280, 0x6400, x, 0x4A44, 0x6B00, y},
         {0x3004, 0x0640, 0x0080, 0x0C40, b, 0x6400, y})
      .close();
  for (uint32_t site : {0x010FE4u, 0x011032u, 0x01107Eu, 0x012164u})
    g.site(site, {0x0640, 0x0160}, {0x0640, word_of(0x160 + w)}).close();
  for (uint32_t site : {0x010FF4u, 0x011042u, 0x01108Eu})
    g.site(site, {0x0468, 0x0020, 0x0010}, {0x0468, word_of(0x20 + w), 0x0010}).close();
  g.site(0x010F12, {0x0469, 0x0020, 0x0010}, {0x0469, word_of(0x20 + w), 0x0010}).close();
  g.site(0x0110FA, {0x0440, 0x0020}, {0x0440, word_of(0x20 + w)}).close();
  g.site(0x00D7DA, {0x0468, 0x001C, 0x0010}, {0x0468, word_of(0x1C + w), 0x0010}).close();
  g.site(0x00D7F6, {0x0668, 0x0178, 0x0010}, {0x0668, word_of(0x178 + 2 * w), 0x0010}).close();
  g.site(0x011FEC, {0x0C41, 0x0160}, {0x0C41, word_of(0x160 + w)}).close();
  g.site(0x011FF4, {0x0C41, 0x0140}, {0x0C41, word_of(0x140 + w)}).close();
  if (far) {
    g.site(0x005976, {0x0441, 0x0040}, {0x0441, word_of(w)}).close();
    g.site(0x00597E, {0x0641, 0x01C0}, {0x0641, word_of(0x140 + 2 * w)}).close();
    for (uint32_t site : {0x00CD52u, 0x00CE92u})
      g.site(site, {0x0C40, 0x01A0}, {0x0C40, word_of(0x160 + w)}).close();
    for (uint32_t site : {0x00CDB0u, 0x00CF02u})
      g.site(site, {0x0C40, 0xFFA0}, {0x0C40, word_of(-w - 32)}).close();
    if (!fix) g.site(0x013A6E, {0x0C40, 0xFFC0}, {0x0C40, word_of(-w)}).close();
    g.site(0x013AD6, {0x0C40, 0x0180}, {0x0C40, word_of(0x140 + w)}).close();
  }
  // With the spawn fix, enemies are spawned from further out to walk in.
  if (fix) g.site(0x013A6E, {0x0C40, 0xFFC0}, {0x0C40, word_of(-w - 184)}).close();

  // Rows 20/25, 35, 36: the spawn columns, and the right-hand checks they
  // jump into when there are any.
  const bool through_right = past_40 || fix;
  if (past_40) {
    g.routine(kRightColumns, right_column_routine(t, true));
  } else if (fix) {
    g.routine(kRightColumns, right_column_routine(t, false));
  }
  g.routine(kSpawnColumns, spawn_column_routine(t, through_right));
  const uint32_t columns = t.patch(kSpawnColumns);
  g.site(0x019C14, {0x6B06, 0x0640, 0x0180, 0x6004, 0x0440, 0x0071},
         {0x4E71, 0x4EF9, uint16_t(columns >> 16), uint16_t(columns), 0x4E71, 0x4E71})
      .close();

  // Rows 21-23: the spawn gate, its duplicate check and the call into it.
  g.routine(kDuplicate, duplicate_routine(t));
  g.routine(kSpawnGate, spawn_gate_routine(t, w));
  const uint32_t gate = t.patch(kSpawnGate);
  g.site(0x019C92, {0x47F8, 0x9000, 0x3C3C, 0x002F, 0x4EBA, 0x00E0},
         {0x4EB9, uint16_t(gate >> 16), uint16_t(gate), 0x4E71, 0x4E71, 0x4E71})
      .close();

  if (past_40) g.site(0x019BEA, {0x7E04}, {0x7E05}).close();

  if (fix) {
    // Rows 26-27: placement of the spawned object.
    g.routine(kPlacement, placement_routine(t, w));
    const uint32_t place = t.patch(kPlacement);
    g.site(0x019CC4, {0x175A, 0x0011, 0x6004}, {0x4EB9, uint16_t(place >> 16), uint16_t(place)}).close();
    // Rows 28, 30: a displaced object and its partner stay still.
    g.routine(kHoldStill, hold_still_routine());
    const uint32_t still = t.patch(kHoldStill);
    g.site(0x01013A, {0x0828, 0x0000, 0x0036}, {0x4EB9, uint16_t(still >> 16), uint16_t(still)}).close();
    // Rows 29, 31, 32: a displaced object does not act yet.
    g.routine(kHoldBack, hold_back_routine(t));
    const uint32_t back = t.patch(kHoldBack);
    const uint32_t step = t.game(kObjectStep);
    for (uint32_t site : {0x010148u, 0x01015Au}) {
      const uint16_t e = uint16_t(step - (t.game(site) + 2));
      g.site(site, {0x4EBA, e, 0x0C47, 0x0006, 0x6738},
             {0x4EF9, uint16_t(back >> 16), uint16_t(back), 0x4E71, 0x4E71});
    }
    g.close();
  }

  // Rows 33-34: how an object reacts to the player.
  g.routine(kReaction, reaction_routine(t, fix));
  const uint32_t reaction = t.patch(kReaction);
  g.site(0x00ECC4, {0x3038, 0xA2D0, 0x9068, 0x0010},
         {0x4EB9, uint16_t(reaction >> 16), uint16_t(reaction), 0x4E71})
      .close();

  // Rows 37-40: camera limits, in play and at the level start.
  g.routine(kCameraLimits, camera_limit_routine(t, w));
  const uint32_t limits = t.patch(kCameraLimits), start = t.patch(kLevelStartLimits);
  g.site(0x002664, {0x2229, 0x0004, 0xB2A9}, {0x4EB9, uint16_t(limits >> 16), uint16_t(limits)});
  g.site(0x00266A, {0x0024}, {0x6018});
  g.site(0x0035A0, {0x4EBA, revision.wide_calls[0], 0x4EBA, revision.wide_calls[1]},
         {0x4EB9, uint16_t(start >> 16), uint16_t(start), 0x4E71});
  g.close();

  // Rows 41-42: the on-screen test.
  g.routine(kOnScreen, on_screen_routine(t, w));
  const uint32_t screen = t.patch(kOnScreen);
  g.site(0x00E86E, {0x3028, 0x0010, 0x3228}, {0x4EF9, uint16_t(screen >> 16), uint16_t(screen)}).close();

  // Rows 43-52: the player's reach, the level's decorations and the
  // status-bar pieces that slide in from the edges.
  g.site(0x00E834, {0x9068, 0x0010, 0x0C40, 0x0080, 0x6E20, 0x0C40, 0xFF80},
         {0x9068, 0x0010, 0x0C40, word_of(2 * w + 160), 0x6E20, 0x0C40, word_of(-(2 * w + 160))})
      .close();
  g.site(0x00B0C8, {0x0C68, 0x0040, 0x0038}, {0x0C68, word_of(w + 64), 0x0038}).close();
  g.site(0x00B5DE, {0x317C, 0x01E0, 0x0010}, {0x317C, word_of(w + 0x1E0), 0x0010}).close();
  g.site(0x00B5F2, {0x317C, 0x0040, 0x0038}, {0x317C, word_of(w + 64), 0x0038}).close();
  const int e = (w + 1) & ~1;
  g.site(0x00B35E, {0x317C, 0x0040, 0x0010}, {0x317C, word_of(64 - e), 0x0010}).close();
  g.site(0x00B37E, {0x317C, 0x003C, 0x0038}, {0x317C, word_of(e / 2 + 60), 0x0038}).close();
  g.site(0x00B480, {0x317C, 0x0200, 0x0010}, {0x317C, word_of(e + 512), 0x0010}).close();
  g.site(0x00B4A6, {0x317C, 0x0090, 0x0038}, {0x317C, word_of(e / 2 + 144), 0x0038}).close();
  g.site(0x011918, {0x317C, 0xFFE0, 0x0010, 0x317C, 0x0090, 0x0014, 0x317C, 0x0002, 0x0018},
         {0x317C, word_of(-w - 48), 0x0010, 0x317C, 0x0090, 0x0014, 0x317C, 0x0003, 0x0018})
      .close();
  g.site(0x009D66, {0x31FC, 0x00B4, 0xA346}, {0x31FC, word_of((2 * w + 430) / 3 + 2), 0xA346}).close();
  return g.take();
}

std::vector<RomPatch> patch_list(const MegaDrive& md, const GameConfig& cfg) {
  const bool rev01 = plunderwing_is_rev01(md.rom);
  std::vector<RomPatch> base = plunderwing_cheat_patches(cfg, rev01);
  const int w = clamp_wide(cfg.wide);
  if (w == 0) return base;
  return grouped_patch_list(md.rom_pristine, base, patch_groups(Target(rev01), w, cfg.flag("spawn_fix")));
}

// ---- The gate's flag words ----

namespace {

uint16_t rom_word(const MegaDrive& md, uint32_t address) {
  return uint16_t(md.rom[address] << 8 | md.rom[address + 1]);
}

// Whether the spawn gate is in the ROM: only then are its flags written.
bool gate_in(const MegaDrive& md, const Target& t) {
  const uint32_t at = t.patch(kSpawnGate);
  if (size_t(at) + 10 > md.rom.size()) return false;
  return rom_word(md, at) == 0x6008 && rom_word(md, at + 4) == 0x4E75 && rom_word(md, at + 8) == 0x4E75;
}

uint32_t mirror_bit(uint32_t which) { return which == kAllFlag ? kMirrorAll : kMirrorLall; }

void write_flag(MegaDrive& md, const Target& t, uint32_t which, bool on) {
  const uint32_t at = t.patch(which);
  md.rom[at] = 0x7C;
  md.rom[at + 1] = on ? 1 : 0;
}

// Sets a gate flag in the ROM and in its mirror.
void set_flag(MegaDrive& md, uint32_t which, bool on) {
  const Target t(plunderwing_is_rev01(md.rom));
  if (!gate_in(md, t)) return;
  write_flag(md, t, which, on);
  uint32_t& flags = md.module_vars[kVarFlags];
  flags = (flags & ~mirror_bit(which)) | (on ? mirror_bit(which) : 0) | kMirrorValid;
}

// After the ROM was rebuilt: the flags as the mirror has them (the "all"
// flag only where the play sets it, above 40), then the mirror follows the
// ROM.
void restore_flags(MegaDrive& md, int w) {
  const Target t(plunderwing_is_rev01(md.rom));
  if (!gate_in(md, t)) return;
  uint32_t& flags = md.module_vars[kVarFlags];
  if (flags & kMirrorValid) {
    if (w > 40) write_flag(md, t, kAllFlag, flags & kMirrorAll);
    write_flag(md, t, kLallFlag, flags & kMirrorLall);
  }
  flags &= ~(kMirrorAll | kMirrorLall);
  if (rom_word(md, t.patch(kAllFlag)) & 1) flags |= kMirrorAll;
  if (rom_word(md, t.patch(kLallFlag)) & 1) flags |= kMirrorLall;
  flags |= kMirrorValid;
}

}  // namespace

// ---- Configuration and frames ----

void apply(MegaDrive& md, const GameConfig& cfg) {
  const int w = clamp_wide(cfg.wide);
  apply_module_patches(md, patch_list(md, cfg));
  WideHooks hooks;
  hooks.hud_anchor = cfg.hud_anchor;
  if (w > 0) hooks.line_fix = line_fix;
  hooks.wide_sprite_x = w > 64;
  install_wide_hooks(md, hooks);

  // Raising the extension above 40 in play: the gate lets the column the
  // spawner stands on spawn at once, until it moves on.
  const uint32_t old = md.module_vars[kVarExtension];
  if (w <= 40) {
    md.module_vars[kVarSwitch] = 0;
  } else if (old != 0 && !(old & 0x10000) && (old & 0xFFFF) <= 41) {
    md.module_vars[kVarSwitch] = 0x80000000u | uint32_t(ram_word(md, kCameraX) >> 7);
  }
  md.module_vars[kVarExtension] = (w > 40 ? 0x10000u : 0u) | uint32_t(w + 1);
  restore_flags(md, w);
  if (md.module_vars[kVarSwitch] != 0) set_flag(md, kAllFlag, true);
}

void before_frame(MegaDrive& md, const GameConfig&) {
  const int c = sword(md, kScrollCamera);
  int v = 0;
  const Vdp& vdp = md.vdp;
  if (vdp.regs[11] & 3) {
    v = c - sword(md, kScrollBase);
  } else {
    const int h = int16_t(hscroll_word(vdp, false, 0));
    v = c + ((-h - c - 256) & 0x1FF) - 256;
  }
  if (game_mode(md) != 8) md.module_vars[kVarCameraX] = uint32_t(int32_t(int16_t(v)));
  // A state load or a rewind brings back module_vars but not the ROM.
  const Target t(plunderwing_is_rev01(md.rom));
  const uint32_t flags = md.module_vars[kVarFlags];
  if ((flags & kMirrorValid) && gate_in(md, t)) {
    write_flag(md, t, kAllFlag, flags & kMirrorAll);
    write_flag(md, t, kLallFlag, flags & kMirrorLall);
  }
}

int game_mode(const MegaDrive& md) { return ram_word(md, kMode) & 0x7FFF; }
int sub_mode(const MegaDrive& md) { return ram_word(md, kSubMode); }

bool in_play(const MegaDrive& md) {
  const int mode = game_mode(md);
  return (mode == 5 || mode == 7) && sub_mode(md) == 1;
}

bool level_screen(const MegaDrive& md) {
  const int mode = game_mode(md);
  return in_play(md) || (mode == 15 && sub_mode(md) == 2) || mode == 8;
}

bool title_screen(const MegaDrive& md) {
  return game_mode(md) == 1 && sub_mode(md) == 3 && ram_word(md, kIntroWord) != 0 &&
         md.module_vars[kVarIntro] > 2;
}

void direction_flags(MegaDrive& md, int w) {
  uint32_t& marker = md.module_vars[kVarSwitch];
  const uint32_t f = ram_word(md, kSpawnColumn) >> 7;
  if (marker != 0 && f != (marker & 0xFFFF)) {
    marker = 0;
    if (w >= 41) set_flag(md, kAllFlag, false);
  }
  const uint32_t e = ram_word(md, kCameraX) >> 7;
  if (e == f) return;
  const bool right = f < e;
  const int previous = int8_t(md.module_vars[kVarDirection] & 0xFF);
  md.module_vars[kVarDirection] = right ? 1 : 255;
  // The first column after the scroll turns round spawns at once.
  set_flag(md, kLallFlag, !(right || previous < 1));
  if (w >= 41) set_flag(md, kAllFlag, (right && previous < 0) || marker != 0);
}

namespace {

bool displaced_kind(int kind) {
  return kind == 13 || kind == 124 || kind == 75 || kind == 176 || kind == 121 || kind == 82;
}

// The game's advance counter (byte +8) up to its limit (byte +9) less one.
// The sum is taken whole: an 8-bit sum would wrap below the limit.
void advance(MegaDrive& md, uint32_t slot, int by) {
  const int limit = ram_byte(md, slot + 9), counter = ram_byte(md, slot + 8);
  if (limit > 1 && by != 0) set_ram_byte(md, slot + 8, uint8_t(std::min(limit - 1, counter + by)));
}

void walk_waiting_kind(MegaDrive& md, uint32_t slot, int t) {
  const int u = t & 0x7FF, dir = t & 0x800;
  int d = t >> 12;
  const int k = ram_byte(md, slot + 8);
  const bool standing = ram_byte(md, slot + 7) == 0;
  if (!standing) d &= ~1;
  const bool ready = ram_word(md, slot + 2) != 0 && standing && k <= 1 && (d & 1) == 0;
  if (t & 0x8000) {
    const int r = ready ? u - 1 : u;
    if (ready) d = 1;
    set_ram_word(md, slot + 0x3E, r == 0 ? 0 : uint16_t(0x8000 | (d & 1) << 12 | r));
  } else if (ready) {
    const int m = std::min(u, 11);
    const int s = std::min(std::max(std::min(u / 5, 15), 3), u - m);
    set_ram_word(md, slot + 0x10, uint16_t(ram_word(md, slot + 0x10) + s));
    set_ram_word(md, slot + 0x3E, u == m + s ? 0x9005 : uint16_t((u - m - s) | 0x1000));
  } else {
    advance(md, slot, std::max(std::min(u / 24, 3), 1));
    set_ram_word(md, slot + 0x3E, uint16_t(u | (d << 12) | dir));
  }
}

void walk(MegaDrive& md, uint32_t slot, int kind, int t) {
  const int u = t & 0x7FF, dir = t & 0x800, carry = t >> 12;
  const bool quick = kind == 13 || kind == 124 || kind == 75;
  const int speed = quick ? std::min(2 * u / 5 + 4, 32) : std::min(u / 4 + 2, 24);
  const int total = carry + speed;
  const int step = std::min(total >> 4, u);
  const int fraction = total & 15;
  if (!(kind == 176 && ram_word(md, slot + 2) != 2))
    advance(md, slot, kind == 13 || kind == 124 ? (2 * step + 1) / 3 : step);
  if (step != 0) {
    const int x = ram_word(md, slot + 0x10);
    set_ram_word(md, slot + 0x10, uint16_t(dir ? x - step : x + step));
  }
  set_ram_word(md, slot + 0x3E, step == u ? 0 : uint16_t((u - step) | fraction << 12 | dir));
}

}  // namespace

void catch_up(MegaDrive& md, int w) {
  for (int i = 0; i < kObjectCount; ++i) {
    const uint32_t slot = kObjects + uint32_t(i * kObjectSize);
    const int t = ram_word(md, slot + 0x3E);
    const int u = t & 0x7FF;
    const int kind = ram_word(md, slot);
    if (u == 0 || u > w + 184 || !displaced_kind(kind)) continue;
    if (kind == 82) {
      walk_waiting_kind(md, slot, t);
    } else {
      walk(md, slot, kind, t);
    }
  }
}

void report_view(MegaDrive& md, int w, bool hud_anchor, WideView& view) {
  const int mode = game_mode(md);
  const bool edge = level_screen(md);
  uint32_t& flags = md.module_vars[kVarFlags];
  const bool held = edge && (flags & kEdgeShown);
  flags = (flags & ~kEdgeShown) | (edge ? kEdgeShown : 0);
  uint32_t& intro_frames = md.module_vars[kVarIntro];
  if (mode == 1) intro_frames = ram_word(md, kIntroWord) == 0 ? 0 : std::min(intro_frames + 1, 255u);
  const bool intro = mode == 1 && intro_frames <= 2;
  if (!held && !intro) {
    if (w <= 0 || (mode != 2 && mode != 11 && !title_screen(md))) {
      view.active = false;
      return;
    }
  }
  view.active = true;
  if (!held || w == 0) return;
  if (mode != 8) {
    const int c = int16_t(md.module_vars[kVarCameraX] & 0xFFFF);
    view.black_left = std::clamp(sword(md, kCameraA + 4) - c + w, 0, w);
    view.black_right = std::clamp(c - sword(md, kCameraA) + w, 0, w);
  }
  if (md.vdp.regs[18] == 0x98) {
    view.split_line = 192;
    view.bar_black = !hud_anchor;
  }
}

void after_frame(MegaDrive& md, const GameConfig& cfg, WideView& view) {
  const int w = clamp_wide(cfg.wide);
  if (w >= 1) direction_flags(md, w);
  if (cfg.flag("spawn_fix") && in_play(md)) catch_up(md, w);
  report_view(md, w, cfg.hud_anchor, view);
}

}  // namespace plunderwing_wide

// Plunderwing's line fix: what the wide columns show on each kind of
// screen. Edge screens repeat the picture's first columns, the title
// clears what the game never drew there, the status bar comes from the
// window plane, and at the widest extensions the columns the 64-cell
// planes do not hold are drawn from the level map.
#include <algorithm>
#include <cstring>

#include "console/megadrive.h"
#include "console/vdp/vdp_tiles.h"
#include "games/game_ram.h"
#include "games/plunderwing_wide.h"

namespace plunderwing_wide {

void build_status_map(int w, int variant, std::vector<int32_t>& map) {
  const int n = 2 * w + 320;
  map.assign(size_t(n), -1);
  for (int i = 0; i < n; ++i) {
    int v = -1;
    if (variant == 0) {
      if (i >= w && i < w + 320) v = i - w;
    } else if (i <= 78) {
      v = i;
    } else if (i < w + 79) {
      v = 78;
    } else if (i < w + 238) {
      // Columns 78 and 237 stretch over the gaps alike: 237 is the last
      // column of the bar's middle, as 78 is the last of its left part.
      v = i - w;
    } else if (i < 2 * w + 238) {
      v = 237;
    } else {
      v = i - 2 * w;
    }
    map[size_t(i)] = v;
  }
}

namespace {

int floor_mod(int v, int m) { return ((v % m) + m) % m; }
int sword(const MegaDrive& md, uint32_t address) { return int16_t(ram_word(md, address)); }

// Every extension pixel repeats one of the first 16 columns of the 4:3 part.
void repeat_edges(uint8_t* row, int n, int w) {
  for (int j = 0; j < w && j < n; ++j) row[j] = row[w + floor_mod(j - w, 16)];
  for (int k = w + 320; k < n; ++k) row[k] = row[w + floor_mod(k - w - 320, 16)];
}

void clear_extensions(uint8_t* row, int n, int w) {
  std::memset(row, 0, size_t(std::min(w, n)));
  if (n > w + 320) std::memset(row + w + 320, 0, size_t(n - w - 320));
}

// The title's plane B slides in from the right: its picture is moved by
// the share of the extension the slide has covered, and what lies beyond
// the drawn 320 pixels is cleared.
void title_plane_b(const MegaDrive& md, int line, uint8_t* row, int n, int w) {
  const int raw = hscroll_word(md.vdp, true, line) & 0x3FF;
  const int s = raw >= 0x200 ? raw - 0x400 : raw;
  int d = w;
  if (s >= -319 && s <= 0) {
    const int o = w * (s + 320) / 320;
    if (o > 0 && o < n) std::memmove(row + o, row, size_t(n - o));
    d = w + s + o + 320;
  }
  std::memset(row, 0, size_t(std::clamp(d, 0, n)));
  if (d + 320 < n) std::memset(row + std::max(d + 320, 0), 0, size_t(n - std::max(d + 320, 0)));
}

// Draws the extension columns of one plane that the 64-cell plane does not
// hold from the level map. Every read through the map's pointers is
// checked; what lies outside the cartridge or RAM is skipped.
void draw_from_map(const MegaDrive& md, bool plane_b, int line, uint8_t* row, int n, int w) {
  const uint32_t record = plane_b ? kCameraB : kCameraA;
  const int cam_y = sword(md, record + 0x20);
  const int cam_x = sword(md, record + 0x24);
  const int height = sword(md, record + 0x08);
  const int right = sword(md, record + 0x00);
  const Vdp& vdp = md.vdp;
  const int vs = vdp.vsram[plane_b ? 1 : 0] & 0xFF;
  const int y = line + cam_y + int8_t(uint8_t(vs - (cam_y & 0xFF)));
  if (y < 0 || y >= height + 224) return;
  const int hs = int16_t(hscroll_word(vdp, plane_b, line));
  const int hs_low = hs & 0xFF;
  const int u = cam_x + ((-hs - cam_x - 256) & 0x1FF) - 256;
  const int held = (std::max(u - 96, 0) & ~15) + 16;
  auto pointer = [&](uint32_t at) {
    return int64_t(ram_byte(md, at)) << 16 | int64_t(ram_byte(md, at + 1)) << 8 | ram_byte(md, at + 2);
  };
  const int64_t layout = pointer(record + 0x11), chunks = pointer(record + 0x15),
                tiles = pointer(record + 0x19);
  int cached_cell = -1, cached_parity = -1;
  bool ok = false;
  uint64_t group = 0;
  auto column = [&](int col) {
    const int x = u + col - w;
    if (x < 0 || x >= right + 320 || (x >= held && x < held + 480)) return;
    const int parity = ((col - hs_low - w) >> 3) & 1;
    if ((x >> 3) != cached_cell || parity != cached_parity) {
      cached_cell = x >> 3;
      cached_parity = parity;
      uint8_t chunk = 0, block = 0;
      uint16_t tile = 0;
      ok = game_byte(md, layout + (x >> 8) + ((y >> 3) & ~31), chunk) &&
           game_byte(md, chunks + ((y & 0xF0) | ((x >> 4) & 0xF) | (chunk << 8)), block) &&
           game_word(md, tiles + int64_t(block) * 8 + ((y & 8) ? 4 : 0) + parity * 2, tile);
      if (ok) group = vdp_tiles::decode_entry(vdp.vram, tile, y & 7);
    }
    if (ok) row[col] = uint8_t(group >> (8 * (x & 7)));
  };
  for (int col = 0; col < w && col < n; ++col) column(col);
  for (int col = w + 320; col < n; ++col) column(col);
}

}  // namespace

void line_fix(void* user, int line, uint8_t* plane_a, uint8_t* plane_b, uint8_t*) {
  MegaDrive& md = *static_cast<MegaDrive*>(user);
  const int w = std::clamp(int(md.vdp.effective_wide()), 0, kMaxWide);
  if (w <= 0) return;
  const int n = std::clamp(int(md.vdp.output_width), 0, Vdp::kRowStride);
  const int mode = game_mode(md);
  const bool status_line = line >= 192 && md.vdp.regs[18] == 0x98;
  if (mode == 11 || (mode == 8 && !status_line)) {
    repeat_edges(plane_a, n, w);
    repeat_edges(plane_b, n, w);
    return;
  }
  const bool title = title_screen(md);
  if (mode == 2 || title) {
    clear_extensions(plane_a, n, w);
    if (title) title_plane_b(md, line, plane_b, n, w);
    return;
  }
  if (!level_screen(md)) return;
  if (status_line) {
    const std::vector<int32_t>& map = cached_column_map(build_status_map, w, md.vdp.hud_anchor ? 1 : 0);
    md.vdp.window_line(line, map.data(), int(map.size()), plane_a, plane_b);
    return;
  }
  if (w <= 80) return;
  draw_from_map(md, false, line, plane_a, n, w);
  draw_from_map(md, true, line, plane_b, n, w);
}

}  // namespace plunderwing_wide

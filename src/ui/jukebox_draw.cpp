// The sound test and music player page: title and game, the game switch and
// the source selector at the top right, the list panel on the left, the
// now-playing panel with its level meters on the right and the hint line.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "games/game_module.h"
#include "soundtrack/player.h"
#include "ui/jukebox.h"
#include "ui/menu_palette.h"
#include "video/overlay.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kDim = 0xFF7C8598;
constexpr uint32_t kRowText = 0xFFC9D0DC;
constexpr uint32_t kGameTitle = 0xFFB9C1D2;
constexpr uint32_t kInk = 0xFF160E30;
constexpr uint32_t kHint = 0xFF6C7488;
constexpr uint32_t kBarBack = 0xFF1A1F2B;
constexpr uint32_t kPsgGreen = 0xFF6FCF8A;
constexpr uint32_t kPeakMark = 0xE0FFFFFF;
// Meter labels follow the order step fills values in: six FM channels, then four PSG channels.
constexpr const char* kMeterNames[kJukeboxMeters] = {"FM1", "FM2", "FM3", "FM4", "FM5",
                                                     "FM6", "SQ1", "SQ2", "SQ3", "NSE"};

// Scale that shrinks text to fit `room` but never enlarges it: text 300 wide in 240 of room gives
// 0.8, and zero-width or fitting text gives 1.
float fit(Overlay& overlay, int style, const std::string& text, float room) {
  const float width = overlay.text_width(style, text);
  return width > room && width > 0 ? room / width : 1.0f;
}

std::string clock_text(double seconds) {
  // Negative seconds show as 0:00, and 125.7 seconds shows as 2:05.
  const int whole = std::max(0, int(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
  return text;
}

std::string source_label(const Jukebox& jukebox) {
  // Source 0, or an index out of range, reads as the original music.
  if (jukebox.source <= 0 || size_t(jukebox.source) >= jukebox.sources.size()) return "Original music";
  const std::string short_name = pack_short_name(jukebox.sources[size_t(jukebox.source)].pack.name);
  // The pack's short name gets a prefix unless it already contains it.
  return short_name.find("Resona") != std::string::npos ? short_name : "Resona  " + short_name;
}

void draw_title(Overlay& overlay, const JukeboxScene& scene, const std::string& title, float x, float y) {
  // Non-zero styles draw the title flat in the accent colour; style 0 outlines it.
  if (scene.menu_style != 0) {
    overlay.text(2, x, y, title, scene.accent);
    return;
  }
  // Eight copies in ink, offset by k in 45-degree steps, and then one on top form the outline. k
  // grows with the height: 1.5 up to 600 pixels high, 2.7 at 1080.
  const float k = std::max(1.5f, float(scene.height) / 400.0f);
  for (int step = 0; step < 8; ++step) {
    const double angle = step * std::numbers::pi / 4;
    overlay.text(2, x + k * float(std::cos(angle)), y + k * float(std::sin(angle)), title, kInk);
  }
  overlay.text(2, x, y, title, kMenuGold);
}

bool pack_covers(const Jukebox& jukebox, const JukeboxItem& item) {
  // Pack-only rows are always covered; a game row is covered when the current source's map names
  // its sound number.
  if (item.id < 0) return true;
  const SoundtrackTrackMap& map = jukebox.sources[size_t(jukebox.source)].map;
  return map.find(item.id) != map.end();
}

void draw_list(Overlay& overlay, Jukebox& jukebox, const JukeboxScene& scene, float f) {
  const float W = float(scene.width);
  const float H = float(scene.height);
  const RectF panel{f, 0.2f * H, 0.46f * W, 0.68f * H};
  draw_panel_frame(overlay, panel, H, scene.menu_style, scene.accent);
  const float line1 = overlay.line_height(1);
  const float line0 = overlay.line_height(0);
  // row_height, list_top and list_rect are kept for input's hit tests; the minimum of 1 keeps the
  // tap division from dividing by zero.
  jukebox.row_height = std::max(1.0f, 1.25f * line1);
  jukebox.list_top = panel.y + 0.3f * f;
  jukebox.list_rect = panel;
  const float row_h = jukebox.row_height;
  const int rows = int(jukebox.items.size());
  // visible counts the whole rows that fit inside the panel's padding, at least 1; last_first is
  // the highest scroll that still fills the panel.
  const int visible = std::max(1, int(std::floor((0.68f * H - 0.6f * f) / row_h)));
  const float last_first = float(std::max(0, rows - visible));
  if (!jukebox.free_scroll) {
    // Unless the wheel freed it, the list eases 30% of the way per draw toward centring the
    // selection: with 10 rows visible and row 20 selected, the target is 15.5, clamped to the
    // list's end.
    const float target = std::clamp(float(jukebox.selected) - float(visible) / 2.0f + 0.5f, 0.0f, last_first);
    jukebox.scroll += 0.3f * (target - jukebox.scroll);
  }
  // Clamped again so wheel scrolling cannot run past either end.
  jukebox.scroll = std::clamp(jukebox.scroll, 0.0f, last_first);

  const bool pack_in_use = !jukebox.sound_test && jukebox.source > 0;
  const float right = panel.x + panel.w;
  const int first = std::max(0, int(std::floor(jukebox.scroll)));
  // One row more than fits is walked so a part-scrolled list shows its bottom row; rows crossing
  // the panel's edges are skipped below.
  for (int row = first; row < rows && row <= first + visible; ++row) {
    const float y = jukebox.list_top + (float(row) - jukebox.scroll) * row_h;
    if (y < jukebox.list_top - 0.5f * row_h || y + row_h > panel.y + panel.h) continue;
    const JukeboxItem& item = jukebox.items[size_t(row)];
    const bool selected = row == jukebox.selected;
    if (selected) {
      const float band = 0.94f * row_h;
      overlay.round_rect({1.2f * f, y + (row_h - band) / 2, 0.46f * W - 0.2f * f - 1.2f * f, band},
                         0.2f * row_h, scale_alpha(scene.accent, 0.28f));
    }
    char number[16];
    // Game sounds show their number as two hex digits, e.g. 31 as 1F; pack-only rows show
    // kPackOnlyNumber.
    if (item.id < 0) {
      std::snprintf(number, sizeof number, "%s", kPackOnlyNumber);
    } else {
      std::snprintf(number, sizeof number, "%02X", unsigned(item.id));
    }
    overlay.text(0, 1.5f * f, y + (row_h - line0) / 2, number, kDim);
    // The note mark appears only in sound-test mode, where music and effects share the list.
    const std::string name = jukebox.sound_test && item.music ? "♪ " + item.name : item.name;
    overlay.text(1, 2.4f * f, y + (row_h - line1) / 2, name, selected ? kWhite : kRowText);
    // Music rows the chosen pack does not cover are marked, since play falls back to the chips for
    // them.
    if (pack_in_use && item.music && !pack_covers(jukebox, item)) {
      overlay.text(0, right - 1.5f * f, y + (row_h - line0) / 2, "original", kDim, kAlignRight);
    }
    if (row == jukebox.playing) {
      // The play marker's opacity pulses between 0.6 and 1.0, at 8 radians per second of scene
      // time.
      const float pulse = 0.6f + 0.4f * (0.5f + 0.5f * float(std::sin(8.0 * scene.time)));
      overlay.text(1, right - 0.5f * f, y + (row_h - line1) / 2, "▶", scale_alpha(scene.accent, pulse),
                   kAlignRight);
    }
  }
}

void draw_meters(Overlay& overlay, const Jukebox& jukebox, const JukeboxScene& scene, RectF area) {
  // Pack playback shows two meters (left and right) and chip playback all ten; levels beyond the
  // count keep decaying unseen.
  const int count = jukebox.from_pack ? 2 : kJukeboxMeters;
  const float line0 = overlay.line_height(0);
  // Gaps are 28% of a slot: 10 meters over 500 pixels give gaps of 14 and bars of 37.4.
  const float gap = area.w / float(count) * 0.28f;
  const float bar_w = (area.w - gap * float(count - 1)) / float(count);
  const float bar_h = std::max(1.0f, area.h - line0 * 1.3f);
  for (int i = 0; i < count; ++i) {
    const float x = area.x + float(i) * (bar_w + gap);
    overlay.fill_rect({x, area.y, bar_w, bar_h}, kBarBack);
    // Meters 6 to 9 are the PSG channels and get a green-tinted fill.
    const bool psg = !jukebox.from_pack && i >= 6;
    const uint32_t fill = psg ? blend_colour(scene.accent, kPsgGreen, 0.7f) : scene.accent;
    const float level = std::clamp(jukebox.levels[size_t(i)], 0.0f, 1.0f);
    const float peak = std::clamp(jukebox.peaks[size_t(i)], 0.0f, 1.0f);
    if (level > 0) overlay.fill_rect({x, area.y + bar_h * (1 - level), bar_w, bar_h * level}, fill);
    // The 3-pixel peak mark sits at the peak but never lower than 3 pixels above the bar's bottom,
    // so a zero peak stays visible.
    const float mark = std::min(area.y + bar_h * (1 - peak), area.y + bar_h - 3.0f);
    overlay.fill_rect({x, mark, bar_w, 3.0f}, kPeakMark);
    const char* label = jukebox.from_pack ? (i == 0 ? "LEFT" : "RIGHT") : kMeterNames[i];
    // A label may use one bar plus one gap of width before it is shrunk.
    overlay.text(0, x + bar_w / 2, area.y + bar_h + 0.3f * line0, label, kDim, kAlignCentre,
                 fit(overlay, 0, label, bar_w + gap));
  }
}

void draw_now_playing(Overlay& overlay, const Jukebox& jukebox, const JukeboxScene& scene, float f) {
  const float W = float(scene.width);
  const float H = float(scene.height);
  const RectF panel{0.52f * W, 0.2f * H, 0.48f * W - f, 0.68f * H};
  draw_panel_frame(overlay, panel, H, scene.menu_style, scene.accent);
  const float line0 = overlay.line_height(0);
  const float line1 = overlay.line_height(1);
  const float line2 = overlay.line_height(2);
  const float x = panel.x + 0.6f * f;
  const float room = panel.w - 1.2f * f;
  float y = panel.y + 0.5f * f;
  // The playing index is range-checked because the list can change underneath it.
  const bool playing = jukebox.playing >= 0 && size_t(jukebox.playing) < jukebox.items.size();
  overlay.text(0, x, y, playing ? "NOW PLAYING" : "STOPPED", kDim);
  y += line0 * 1.3f;
  const std::string name = playing ? jukebox.items[size_t(jukebox.playing)].name : "—";
  const float name_scale = fit(overlay, 2, name, room);
  overlay.text(2, x, y, name, kWhite, kAlignLeft, name_scale);
  // The next line moves down by the name's height after scaling, so a shrunk name leaves no larger
  // gap.
  y += line2 * name_scale + 0.2f * f;
  std::string time = clock_text(jukebox.shown_seconds());
  // Pack tracks show elapsed time over their total; console playback has no known length and shows
  // only elapsed time.
  if (jukebox.from_pack) time += " / " + clock_text(jukebox.pack_length);
  overlay.text(1, x, y, time, kRowText);
  y += line1 * 1.2f;
  // The source line appears only when there is a pack to choose from.
  if (jukebox.sources.size() >= 2) {
    const std::string line =
        jukebox.from_pack
            ? "Resona soundtrack: " + pack_short_name(jukebox.sources[size_t(jukebox.source)].pack.name)
            : "Original music";
    overlay.text(0, x, y, line, kDim, kAlignLeft, fit(overlay, 0, line, room));
  }
  y += line0 * 1.6f;
  const float bottom = panel.y + panel.h - 0.5f * f;
  // The meters take whatever height is left down to the panel's bottom padding, at least 1 pixel.
  draw_meters(overlay, jukebox, scene, {x, y, room, std::max(1.0f, bottom - y)});
}

}  // namespace

void draw_jukebox(Overlay& overlay, Jukebox& jukebox, const JukeboxScene& scene) {
  const float W = float(scene.width);
  const float H = float(scene.height);
  // A zero or negative size draws nothing and leaves the hit rectangles as they were.
  if (W <= 0 || H <= 0) return;
  // f, 5% of the height, is the unit for every margin and position on the page.
  const float f = 0.05f * H;
  if (scene.menu_style == 0) {
    overlay.fill_rect({0, 0, W, H}, 0xFF060820, 0xFF221848);
  } else {
    overlay.fill_rect({0, 0, W, H}, blend_colour(0xFF0B0E18, scene.accent, 0.1f), 0xFF07080D);
  }

  const float line0 = overlay.line_height(0);
  draw_title(overlay, scene, jukebox.sound_test ? "Sound Test" : "Music Player", f, 0.7f * f);
  overlay.text(1, f, 0.7f * f + overlay.line_height(2), scene.game_title, kGameTitle);

  // Hit rectangles are reset on every draw, so a control not drawn this time cannot be tapped.
  jukebox.switch_rect = {};
  jukebox.source_rect = {};
  if (!jukebox.sound_test) {
    const char* text = scene.mouse ? "Tap here to switch game  ▶" : "◀ ▶  switch game";
    const float width = overlay.text_width(0, text);
    overlay.text(0, W - f, 0.9f * f, text, kDim, kAlignRight);
    // The switch rectangle spans the right-aligned text, ending f from the right edge.
    jukebox.switch_rect = {W - f - width, 0.9f * f, width, line0};
  }
  if (jukebox.sources.size() >= 2) {
    const float y = 0.9f * f + 1.7f * line0;
    const std::string label = source_label(jukebox);
    const float width = overlay.text_width(1, label);
    overlay.text(1, W - f, y, label, jukebox.source > 0 ? scene.accent : kRowText, kAlignRight);
    const char* key = scene.mouse ? "Tap to change" : "Tab / (Y)";
    const float key_width = overlay.text_width(0, key);
    const float key_x = W - f - width - 0.4f * f;
    overlay.text(0, key_x, y + (overlay.line_height(1) - line0) / 2, key, kDim, kAlignRight);
    // The source rectangle runs from the start of the key hint to the label's right end, so a tap
    // on either one counts.
    jukebox.source_rect = {key_x - key_width, y, W - f - (key_x - key_width), overlay.line_height(1)};
  }

  draw_list(overlay, jukebox, scene, f);
  draw_now_playing(overlay, jukebox, scene, f);

  std::string hint;
  if (scene.mouse) {
    hint = "Tap a track to play or stop it    Drag to scroll    Back to return";
  } else if (jukebox.sound_test) {
    hint = "↑↓ Select    Enter / (A) Play / Stop    PgUp/PgDn (LB/RB) Jump    Esc / (B) Back";
  } else {
    // The version hint appears only when at least one pack exists, matching when Tab does
    // anything.
    hint = std::string(jukebox.sources.size() >= 2 ? "Tab / (Y) Version    " : "") +
           "↑↓ Select    Enter / (A) Play / Stop    ←→ Switch game    " + "Esc / (B) Back";
  }
  // The hint's colour is opaque: it fades only while a notice shows.
  const float opacity = std::clamp(1.0f - scene.notice_level, 0.0f, 1.0f);
  // The hint shrinks to fit within the page's side margins.
  overlay.text(0, W / 2, H - 1.8f * line0, hint, scale_alpha(kHint, opacity), kAlignCentre,
               fit(overlay, 0, hint, W - 2 * f));
}

/*
 * Draws the whole launcher screen for one frame and writes back the rectangles that
 * Launcher::click() hit-tests. draw_launcher() measures the text styles, takes the layout from
 * launcher_geometry(), and draws the backdrop, title, tagline and update badge. It then works out
 * two shared text scales and draws the three cards, the buttons and the hint. Each card's
 * highlight, glow and veil follow the Launcher's focus levels. Card rectangles are stored grown by
 * their focus level, and button and badge rectangles are stored as drawn, so clicks match what is
 * on screen. A Look picks the colours for the menu style, and the theatre style also changes the
 * outlines and button drawing.
 */
#include "ui/launcher_draw.h"

#include <algorithm>
#include <cmath>

#include "ui/launcher_stage.h"
#include "ui/menu.h"
#include "ui/menu_layout.h"
#include "ui/menu_palette.h"
#include "video/overlay.h"

namespace {

constexpr const char* kLauncherHint = "←→ Choose    Enter / (A) Play    F11 Fullscreen    Esc Quit";
constexpr uint32_t kFoundColour = 0xFF6FCF8A;
constexpr uint32_t kStatusLineColour = 0xFFB0B8C8;
constexpr uint32_t kInk = 0xFF160E30;  // Theatre outlines and dark labels

// Colours per menu style. `theatre` also selects outlined titles, gold outlines and dropped-shadow
// buttons.
struct Look {
  bool theatre;
  uint32_t tagline, card_body, picture_bg, card_title, starring, players, button_label;
};

// Every style other than the theatre one gets the second palette.
Look look_for(int menu_style) {
  if (menu_style == kMenuStyleTheatre) {
    return {true, 0xFFCFC6EA, 0xF4181238, 0xFF0A0820, 0xFFF6EEDA, 0xFFC0B7DE, 0xFF9C93C0, 0xFFF6EEDA};
  }
  return {false, 0xFF9AA4BA, 0xFF141824, 0xFF0A0D14, 0xFFE6E9F0, 0xFF9AA4BA, 0xFF7C8598, 0xFFD8DDE8};
}

// Only ever shrinks: width 500 in room 400 gives 0.8, and a zero width gives 1.
float fit_scale(float width, float room) { return width > room && width > 0 ? room / width : 1.0f; }

// Text with an outline of eight copies `k` pixels away.
void outlined_text(Overlay& o, int style, float x, float y, const std::string& text, uint32_t colour,
                   uint32_t outline, float k, float scale) {
  for (int i = 0; i < 8; ++i) {
    // Multiples of a quarter of pi spread the eight copies evenly around a circle. They are drawn
    // first so that the real text ends up on top.
    const float angle = float(i) * 0.7853982f;
    o.text(style, x + k * std::cos(angle), y + k * std::sin(angle), text, outline, kAlignCentre, scale);
  }
  o.text(style, x, y, text, colour, kAlignCentre, scale);
}

void draw_title(Overlay& o, const LauncherGeometry& g, bool fancy) {
  const float x = g.width / 2;
  if (fancy) {
    // The outline offset grows with the window but is never below 2 px. For example, H = 1080
    // gives about 4.15.
    const float k = std::max(2.0f, g.height / 260);
    // A dark shadow is drawn first, offset down and to the right, under the outlined title.
    o.text(3, x + 1.2f * k, g.title_top + 2.2f * k, kLauncherTitle, 0xB0000000, kAlignCentre, g.title_scale);
    outlined_text(o, 3, x, g.title_top, kLauncherTitle, kMenuGold, kInk, k, g.title_scale);
  } else {
    o.text(3, x, g.title_top, kLauncherTitle, 0xFFF6F1E4, kAlignCentre, g.title_scale);
  }
}

void draw_update_badge(Overlay& o, Launcher& launcher, const LauncherScene& scene,
                       const LauncherGeometry& g) {
  // Cleared before the early return so that a badge hidden this frame stops catching clicks.
  launcher.badge_rect = {};
  if (scene.newer_version.empty()) return;
  const float H = g.height;
  const float h0 = o.line_height(0);
  const float pill_h = 1.45f * h0;
  std::string text = "Update available: v" + scene.newer_version;
  float pill_w = o.text_width(0, text) + 1.7f * pill_h;
  RectF pill{g.width - 0.03f * H - pill_w, 0.075f * H, pill_w, pill_h};
  const float title_left = (g.width - g.title_width) / 2;
  // The pill starts at the top right. If its left edge falls left of the title's right edge, it
  // moves down to the tagline row. If it then overlaps the tagline, it switches to a shorter text
  // in the top-left corner.
  if (pill.x < title_left + g.title_width) {
    pill.y = g.tagline_top;
    const float tagline_right = (g.width + o.text_width(1, launcher_tagline())) / 2;
    if (pill.x < tagline_right) {
      text = "v" + scene.newer_version + " available";
      pill_w = o.text_width(0, text) + 1.7f * pill_h;
      pill = RectF{0.03f * H, 0.03f * H, pill_w, pill_h};
    }
  }
  // The glow's opacity swings between 0.25 and 0.5 over time.
  const float pulse = 0.25f + 0.25f * (0.5f + 0.5f * float(std::sin(3 * scene.time)));
  o.round_rect(RectF{pill.x - 3, pill.y - 3, pill.w + 6, pill.h + 6}, pill.h / 2 + 3,
               scale_alpha(0xFFFFD84A, pulse));
  o.round_rect(pill, pill.h / 2, 0xFFFFD040);
  o.round_rect_outline(pill, pill.h / 2, std::max(2.0f, H / 360), kInk);
  const float star_x = pill.x + 0.55f * pill.h;
  const float star_y = pill.y + pill.h / 2;
  o.star(star_x, star_y, 0.3f * pill.h, kInk);
  o.star(star_x, star_y, 0.2f * pill.h, 0xFFFFFFFF);
  // The label is centred a little right of the pill's middle to leave room for the star.
  o.text(0, pill.x + pill.w / 2 + 0.35f * pill.h, pill.y + (pill.h - h0) / 2, text, kInk, kAlignCentre);
  launcher.badge_rect = pill;
}

// A card's status lines for a block drawn at `scale` in `area`: folder
// paths are cut at their start (they can be far longer than the rest, and
// their ends say most), every other line too wide wraps at spaces.
std::vector<std::string> status_lines(Overlay& o, const LauncherCard& card, RectF area, float scale) {
  const auto width = [&o](std::string_view s) { return o.text_width(0, s); };
  // Room is in unscaled units, so wrapping matches the scaled drawing. For example, a 300 px area
  // at scale 0.5 gives 0.9 × 300 / 0.5 = 540.
  const float room = 0.9f * area.w / scale;
  std::vector<std::string> given = card.status_lines;
  if (card.state == CardRomState::WrongVersion && !given.empty()) {
    float widest_other = 0;
    for (size_t i = 1; i < given.size(); ++i) widest_other = std::max(widest_other, width(given[i]));
    // The wrong file's name is cut to the widest of the other lines, but never beyond the room.
    given[0] = shorten_file_name(given[0], std::min(widest_other, room), width);
  }
  std::vector<std::string> lines;
  for (size_t i = 0; i < given.size(); ++i) {
    const bool folder =
        card.folder_count > 0 && i >= card.folder_first && i < card.folder_first + card.folder_count;
    if (folder) {
      // Folder lines may use the heading's width when that is larger than the room, and they are
      // never wrapped.
      lines.push_back(shorten_folder(given[i], std::max(room, o.text_width(2, card.heading)), width));
    } else {
      for (std::string& line : wrap_text(given[i], room, width)) lines.push_back(std::move(line));
    }
  }
  return lines;
}

// Whether a block of `lines` under the heading fits 90 % of the area at `scale`.
bool status_block_fits(Overlay& o, const std::vector<std::string>& lines, const std::string& heading,
                       RectF area, float scale) {
  float widest = o.text_width(2, heading);
  for (const std::string& line : lines) widest = std::max(widest, o.text_width(0, line));
  const float height = o.line_height(2) + float(lines.size()) * o.line_height(0);
  // The 0.01 slack keeps float rounding from rejecting a block that fits exactly.
  return widest * scale <= 0.9f * area.w + 0.01f && height * scale <= 0.9f * area.h + 0.01f;
}

// The largest scale, full size at most, at which a card's status block
// (wrapped for that scale) fits its picture area.
float status_block_scale(Overlay& o, const LauncherCard& card, RectF area) {
  constexpr float kStep = 0.05f;
  constexpr float kSmallest = 0.3f;
  // Tries 1.0, 0.95, 0.9 and so on while the scale stays above 0.3, rewrapping the lines at each
  // scale. If none fits, it falls back to 0.3.
  for (float scale = 1.0f; scale > kSmallest; scale -= kStep) {
    if (status_block_fits(o, status_lines(o, card, area, scale), card.heading, area, scale)) return scale;
  }
  return kSmallest;
}

// `common` is the smallest scale any card's block needs, so that the three
// cards' texts are the same size.
void draw_status_block(Overlay& o, const LauncherCard& card, RectF area, float common) {
  // The block uses the smaller of the shared scale and its own fitting scale.
  const float s = std::min(common, status_block_scale(o, card, area));
  const std::vector<std::string> lines = status_lines(o, card, area, s);
  const float h0 = o.line_height(0);
  const float h2 = o.line_height(2);
  const float height = h2 + float(lines.size()) * h0;
  const float x = area.x + area.w / 2;
  // Centres the scaled block vertically in the picture area.
  float y = area.y + (area.h - height * s) / 2;
  o.text(2, x, y, card.heading, card.heading_colour, kAlignCentre, s);
  y += h2 * s;
  for (const std::string& line : lines) {
    o.text(0, x, y, line, kStatusLineColour, kAlignCentre, s);
    y += h0 * s;
  }
}

void draw_card(Overlay& o, const LauncherScene& scene, LauncherPictures& pictures, const Look& look,
               const LauncherGeometry& g, int slot, float level, float found_scale, float status_scale,
               RectF card) {
  const float H = g.height;
  const LauncherCard& info = scene.cards[size_t(slot)];
  const float radius = 0.02f * H;
  // The accent glow appears only once focus has risen above almost zero. At full focus it spreads
  // 1.2 % of the height.
  if (level > 0.01f) {
    const float grow = 0.012f * H * level;
    o.round_rect(RectF{card.x - grow, card.y - grow, card.w + 2 * grow, card.h + 2 * grow}, radius + grow,
                 scale_alpha(info.accent, 0.25f * level));
  }
  o.round_rect(card, radius, look.card_body);
  const RectF area = card_picture_area(card, H, g.picture_aspect);
  o.fill_rect(area, look.picture_bg);

  // Darkens the pictures of unfocused cards. Level 0 gives a 0.35 black veil, level 0.5 gives
  // 0.175, and a fully focused card gets none.
  const float veil = level >= 0.99f ? 0.0f : 0.35f * (1 - level);
  // Priority is cover, then live preview, then the status block. A found game with neither a cover
  // nor a preview leaves its picture area plain.
  if (card_shows_cover(scene, pictures, slot)) {
    LauncherPicture& cover = pictures.cover[size_t(slot)];
    RectF dst, src;
    place_cover(area, float(cover.picture.width), float(cover.picture.height), scene.cover_fill, &dst, &src);
    o.draw_picture(pictures.texture(o, cover), dst, src);
    if (veil > 0) o.fill_rect(area, scale_alpha(0xFF000000, veil));
  } else if (scene.has_preview[size_t(slot)] && scene.draw_preview) {
    scene.draw_preview(slot, area);
    if (veil > 0) o.fill_rect(area, scale_alpha(0xFF000000, veil));
  } else if (info.state != CardRomState::Found) {
    draw_status_block(o, info, area, status_scale);
  }

  const float h0 = o.line_height(0);
  const float h2 = o.line_height(2);
  const float x = card.x + card.w / 2;
  float y = card_text_top(card, H, g.picture_aspect) + 0.014f * H;
  const float title_scale = fit_scale(o.text_width(2, info.title), 0.94f * card.w);
  // The title takes the card's accent colour once focus is past halfway.
  o.text(2, x, y, info.title, level > 0.5f ? info.accent : look.card_title, kAlignCentre, title_scale);
  y += 0.95f * h2;
  o.text(0, x, y, info.starring, look.starring, kAlignCentre);
  y += 1.05f * h0;
  const uint32_t players = info.two_players ? blend_colour(info.accent, 0xFFFFFFFF, 0.3f) : look.players;
  o.text(0, x, y, info.players_line, players, kAlignCentre);
  y += 1.05f * h0;
  // Every found line uses one shared scale so that the lines on the cards match.
  if (info.state == CardRomState::Found)
    o.text(0, x, y, info.found_line, kFoundColour, kAlignCentre, found_scale);

  const float stroke = std::max(1.5f, H / 400);
  if (look.theatre) {
    // The outline gets thicker and more opaque as focus rises.
    o.round_rect_outline(card, radius, stroke * (level + 0.7f), scale_alpha(kMenuGold, 0.4f + 0.6f * level));
  } else {
    // An unfocused classic card gets a fixed dark outline instead of its accent.
    const uint32_t colour = level <= 0.01f ? 0xFF2A3040 : info.accent;
    o.round_rect_outline(card, radius, stroke * (level + 0.5f), scale_alpha(colour, 0.6f + 0.4f * level));
  }
}

void draw_buttons(Overlay& o, Launcher& launcher, const LauncherScene& scene, const Look& look,
                  const LauncherGeometry& g) {
  const float H = g.height;
  const float h1 = o.line_height(1);
  const bool button_focused = launcher.selected_card >= kLauncherCards;
  // When a button has the focus, the default accent is used. Otherwise the focused card's accent
  // tints the buttons, and the clamp keeps the index within the three cards.
  const uint32_t accent =
      button_focused ? kDefaultAccent : scene.cards[size_t(std::clamp(launcher.selected_card, 0, 2))].accent;
  for (int i = 0; i < kLauncherButtons; ++i) {
    const RectF b = g.button[size_t(i)];
    // Stored as drawn so that clicks hit the same place.
    launcher.button_rect[size_t(i)] = b;
    const float level = launcher.focus_level[size_t(kLauncherCards + i)];
    const float radius = b.h / 2;
    uint32_t label;
    if (look.theatre) {
      // A dark copy shifted down acts as the button's shadow.
      o.round_rect(RectF{b.x, b.y + 0.08f * b.h, b.w, b.h}, radius, 0x80000000);
      o.round_rect(b, radius, blend_colour(0xF2241C4C, kMenuGold, level));
      o.round_rect_outline(b, radius, std::max(1.0f, H / 540), scale_alpha(kMenuGold, 0.55f + 0.45f * level));
      // The label turns dark once the button's fill has mostly become gold.
      label = level > 0.5f ? kInk : look.button_label;
    } else {
      o.round_rect(b, radius, blend_colour(0xFF1C2230, accent, 0.85f * level));
      label = level > 0.5f ? 0xFF10131A : look.button_label;
    }
    o.text(1, b.x + b.w / 2, b.y + (b.h - h1 * g.button_scale) / 2, kLauncherButtonLabels[i], label,
           kAlignCentre, g.button_scale);
  }
}

void draw_hint(Overlay& o, const LauncherScene& scene, const Look& look, const LauncherGeometry& g,
               bool over_picture) {
  // The hint fades out as a notice fades in, and it is skipped entirely at full notice.
  const float opacity = 1 - std::clamp(scene.notice_level, 0.0f, 1.0f);
  if (opacity <= 0) return;
  const uint32_t colour = scale_alpha(look.theatre ? 0xFFD2BC98 : 0xFF6C7488, opacity);
  // Over a background picture the hint gets a one-pixel dark outline.
  if (over_picture) {
    outlined_text(o, 0, g.width / 2, g.hint_top, kLauncherHint, colour,
                  scale_alpha(0xFF000008, 0.8f * opacity), 1.0f, 1.0f);
  } else {
    o.text(0, g.width / 2, g.hint_top, kLauncherHint, colour, kAlignCentre);
  }
}

}  // namespace

bool card_shows_cover(const LauncherScene& scene, const LauncherPictures& pictures, int slot) {
  // A cover shows only when covers are switched on and that slot's picture has loaded.
  return scene.covers && pictures.cover[size_t(slot)].loaded();
}

LauncherGeometry draw_launcher(Overlay& o, Launcher& launcher, LauncherPictures& pictures,
                               const LauncherScene& scene) {
  const float W = float(scene.width);
  const float H = float(scene.height);
  LauncherMetrics metrics;
  // Text styles 0 to 3 are measured so the layout can size rows.
  for (int s = 0; s < 4; ++s) metrics.line_height[s] = o.line_height(s);
  metrics.title_width = o.text_width(3, kLauncherTitle);
  for (int i = 0; i < kLauncherButtons; ++i)
    metrics.label_width[size_t(i)] = o.text_width(1, kLauncherButtonLabels[i]);
  // True if any slot has a preview.
  for (bool preview : scene.has_preview) metrics.previews_running = metrics.previews_running || preview;
  const LauncherGeometry g = launcher_geometry(W, H, metrics);
  const Look look = look_for(scene.menu_style);

  // The background picture wins over the theatre stage, which wins over the grid.
  const bool over_picture = scene.background && pictures.background.loaded();
  if (over_picture) {
    RectF dst, src;
    place_background(W, H, float(pictures.background.picture.width),
                     float(pictures.background.picture.height), &dst, &src);
    o.draw_picture(pictures.texture(o, pictures.background), dst, src);
    draw_background_veils(o, W, H);
  } else if (look.theatre) {
    draw_theatre_stage(o, g, scene.time);
  } else {
    draw_classic_grid(o, W, H);
  }

  draw_title(o, g, look.theatre || over_picture);
  o.text(1, W / 2, g.tagline_top, launcher_tagline(), look.tagline, kAlignCentre);
  // Without the supporter badge's artwork there is no link to draw or click.
  launcher.link_rect = {};
  draw_update_badge(o, launcher, scene, g);

  // The narrowest fit among the found cards at 92 % of card width sets the scale of every found
  // line.
  float found_scale = 1;
  for (int i = 0; i < kLauncherCards; ++i) {
    const LauncherCard& card = scene.cards[size_t(i)];
    if (card.state != CardRomState::Found) continue;
    found_scale =
        std::min(found_scale, fit_scale(o.text_width(0, card.found_line), 0.92f * g.card[size_t(i)].w));
  }
  // The status blocks shown share the size the tightest of them needs.
  float status_scale = 1;
  for (int i = 0; i < kLauncherCards; ++i) {
    const LauncherCard& card = scene.cards[size_t(i)];
    // Skips the same cases that draw_card() draws instead of a status block, so only blocks
    // actually shown take part.
    if (card.state == CardRomState::Found || card_shows_cover(scene, pictures, i) ||
        (scene.has_preview[size_t(i)] && scene.draw_preview)) {
      continue;
    }
    const RectF area = card_picture_area(g.card[size_t(i)], H, g.picture_aspect);
    status_scale = std::min(status_scale, status_block_scale(o, card, area));
  }
  for (int i = 0; i < kLauncherCards; ++i) {
    const float level = launcher.focus_level[size_t(i)];
    // The stored rectangle is the grown one, so a focused card's enlarged edge is clickable.
    const RectF card = grown_card(g.card[size_t(i)], level);
    launcher.card_rect[size_t(i)] = card;
    draw_card(o, scene, pictures, look, g, i, level, found_scale, status_scale, card);
  }
  draw_buttons(o, launcher, scene, look, g);
  draw_hint(o, scene, look, g, over_picture);
  return g;
}

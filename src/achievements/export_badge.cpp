// Badge drawing: every pixel averages 4 x 4 samples of a colour function, so
// the edges of the medallion, the emblems and the letters come out smooth.

#include "achievements/export_badge.h"

#include <algorithm>
#include <cmath>

namespace {

struct BadgeRow {
  const char* id;
  BadgeStyle style;
};

// badge_style looks rows up by exact id, so their order does not matter; an id missing here gets
// the default BadgeStyle.
constexpr BadgeRow kBadgeRows[] = {
    {"glh_boss1", {11, "", 0}},      {"glh_zone2", {19, "", 0}},      {"glh_zone3", {22, "", 1}},
    {"glh_zone4", {27, "", 1}},      {"glh_zone5", {4, "", 1}},       {"glh_final", {1, "", 2}},
    {"glh_hard", {31, "HARD", 2}},   {"glh_noscratch", {0, "", 1}},   {"glh_flawless", {18, "", 2}},
    {"glh_iron", {31, "IRON", 2}},   {"glh_twospots", {26, "", 0}},   {"glh_double", {31, "X2", 0}},
    {"glh_hattrick", {31, "X3", 1}}, {"glh_throw", {25, "", 0}},      {"glh_juggler", {31, "30", 1}},
    {"glh_score", {31, "100K", 1}},  {"glh_speedy", {21, "", 2}},     {"plw_key", {28, "", 0}},
    {"plw_gift", {31, "GUM", 0}},    {"plw_boss1", {10, "", 1}},      {"plw_boss2", {6, "", 1}},
    {"plw_boss3", {16, "", 1}},      {"plw_boss4", {7, "", 1}},       {"plw_final", {14, "", 2}},
    {"plw_steel", {18, "", 1}},      {"plw_untouchable", {1, "", 2}}, {"plw_ride", {9, "", 1}},
    {"plw_powerup", {5, "", 0}},     {"plw_rampage", {31, "X5", 1}},  {"plw_climber", {29, "", 1}},
    {"plw_hitch", {12, "", 1}},      {"plw_wall", {17, "", 0}},       {"plw_fullammo", {31, "POP", 0}},
    {"plw_flyer", {31, "15", 1}},    {"plw_score", {31, "1M", 2}},    {"stk_zone1", {11, "", 0}},
    {"stk_zone2", {30, "", 0}},      {"stk_zone3", {23, "", 0}},      {"stk_zone4", {15, "", 1}},
    {"stk_final", {24, "", 2}},      {"stk_tobin", {31, "T", 2}},     {"stk_wendel", {31, "W", 2}},
    {"stk_together", {31, "2P", 2}}, {"stk_spotless", {18, "", 2}},   {"stk_ride", {22, "", 1}},
    {"stk_collect", {13, "", 1}},    {"stk_hearts", {1, "", 1}},      {"stk_triple", {31, "X3", 1}},
    {"stk_spell", {20, "", 0}},      {"stk_assist", {31, "UP", 0}},   {"stk_detour", {8, "", 0}},
    {"all_grandtour", {3, "", 2}},   {"all_complete", {2, "", 3}},
};

struct Rgb {
  double r = 0.0, g = 0.0, b = 0.0;
};

constexpr Rgb kBackground{15.0 / 255.0, 17.0 / 255.0, 23.0 / 255.0};
constexpr Rgb kWhite{1.0, 1.0, 1.0};
constexpr Rgb kBandText{0xF2 / 255.0, 0xF2 / 255.0, 0xF2 / 255.0};

Rgb from_hex(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

bool in_rounded_square(double u, double v, double x0, double y0, double x1, double y1, double r) {
  if (u < x0 || u > x1 || v < y0 || v > y1) return false;
  // dx and dy are how far (u, v) lies beyond the square shrunk by r on every side, and zero inside
  // it. Both are non-zero only in the corners, where the point counts only within r of the
  // corner's centre; this rounds each corner with radius r.
  const double dx = std::max({x0 + r - u, 0.0, u - (x1 - r)});
  const double dy = std::max({y0 + r - v, 0.0, v - (y1 - r)});
  return std::hypot(dx, dy) <= r;
}

uint32_t tier_colour(int tier) {
  constexpr uint32_t kColours[] = {0xC27A3A, 0xC9D1DB, 0xF3C431, 0x9FE3F0};
  // tier arrives through badge_tier, which keeps it within 0-3, so the index stays inside the
  // table.
  return kColours[tier];
}

// Everything about one badge that does not change from sample to sample.
struct BadgeLook {
  BadgeStyle style;
  Rgb tier;
  Rgb face;
  const char* game_label;
};

BadgeLook badge_look(std::string_view id) {
  // Ids without any of the three game prefixes keep this default face colour and the label "ALL".
  BadgeLook look{badge_style(id), {}, from_hex(0xB8862A), "ALL"};
  look.tier = from_hex(tier_colour(badge_tier(look.style)));
  if (id.starts_with("glh_")) {
    look.face = from_hex(0x7B4FC8);
    look.game_label = "GLH";
  } else if (id.starts_with("plw_")) {
    look.face = from_hex(0xD8741A);
    look.game_label = "PLW";
  } else if (id.starts_with("stk_")) {
    look.face = from_hex(0x2479C2);
    look.game_label = "STK";
  }
  return look;
}

bool emblem_at(const BadgeStyle& style, double u, double v) {
  // Emblem 31 draws the row's label in the built-in font instead of a pictogram; every other
  // number goes to emblem_covers.
  if (style.emblem == kLabelEmblem) return text_covers(style.label, 0.5, 0.45, 0.3, 0.62, u, v);
  return emblem_covers(style.emblem, u, v);
}

Rgb badge_colour(const BadgeLook& look, double u, double v) {
  if (!in_rounded_square(u, v, 0.0, 0.0, 1.0, 1.0, 0.17)) return kBackground;
  // Between the outer and inner rounded squares lies the rim, shaded from a lightened tier colour
  // at the top (v = 0) to a darkened one at the bottom (v = 1).
  if (!in_rounded_square(u, v, 0.045, 0.045, 0.955, 0.955, 0.13)) {
    return mix(mix(look.tier, kWhite, 0.35), mix(look.tier, kBackground, 0.35), v);
  }
  // The face gets lighter towards the top left. At the centre, u = v = 0.5 gives t = 1 - (0.45 +
  // 0.2) = 0.35; towards the bottom right 0.9v + 0.4u passes 1 and t clamps to 0.
  const double t = std::clamp(1.0 - (0.9 * v + 0.4 * u), 0.0, 1.0);
  const Rgb base = mix(mix(look.face, kBackground, 0.35), mix(look.face, kWhite, 0.18), t);
  // The label band is tested before the emblem, so no part of an emblem shows inside it.
  if (v > 0.775 && v < 0.925) {
    if (text_covers(look.game_label, 0.5, 0.852, 0.085, 0.6, u, v)) return kBandText;
    return mix(base, kBackground, 0.45);
  }
  if (emblem_at(look.style, u, v)) return {1.0, 1.0 - 0.086 * v, 1.0 - 0.278 * v};
  // Testing the emblem at a point shifted up and left paints a shadow below and to the right of
  // it. This runs after the emblem test itself, so the shadow shows only where the emblem does
  // not.
  if (emblem_at(look.style, u - 0.022, v - 0.03)) return mix(base, kBackground, 0.55);
  return base;
}

uint32_t to_pixel(const Rgb& c) {
  const auto channel = [](double x) {
    return static_cast<uint32_t>(std::lround(std::clamp(x, 0.0, 1.0) * 255.0));
  };
  return 0xFF000000u | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

}  // namespace

BadgeStyle badge_style(std::string_view id) {
  for (const BadgeRow& row : kBadgeRows) {
    if (id == row.id) return row.style;
  }
  return BadgeStyle{};
}

int badge_tier(const BadgeStyle& style) { return style.tier >= 0 && style.tier <= 3 ? style.tier : 3; }

// Tiers outside 0-3 are read as 3, the same rule as badge_tier; tier 2 gives 50 points here and
// the name "gold" below.
int tier_points(int tier) {
  constexpr int kPoints[] = {10, 25, 50, 100};
  return kPoints[tier >= 0 && tier <= 3 ? tier : 3];
}

const char* tier_name(int tier) {
  constexpr const char* kNames[] = {"bronze", "silver", "gold", "platinum"};
  return kNames[tier >= 0 && tier <= 3 ? tier : 3];
}

BadgePictures draw_badge(std::string_view id) {
  const BadgeLook look = badge_look(id);
  BadgePictures pictures;
  pictures.earned.resize(kBadgeSize * kBadgeSize);
  pictures.locked.resize(kBadgeSize * kBadgeSize);
  for (int y = 0; y < kBadgeSize; ++y) {
    for (int x = 0; x < kBadgeSize; ++x) {
      Rgb sum;
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
          // The samples sit at the centres of a 4 x 4 grid inside the pixel: for pixel x = 0 the u
          // values are 0.125/128, 0.375/128, 0.625/128 and 0.875/128.
          const Rgb c =
              badge_colour(look, (x + (i + 0.5) / 4.0) / kBadgeSize, (y + (j + 0.5) / 4.0) / kBadgeSize);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
      }
      const Rgb average{sum.r / 16.0, sum.g / 16.0, sum.b / 16.0};
      // Weighted brightness of the averaged colour, darkened to 55%. The locked pixel then lowers
      // red and raises blue around it for a cool grey, and to_pixel clamps any channel pushed past
      // 1.
      const double grey = (0.3 * average.r + 0.59 * average.g + 0.11 * average.b) * 0.55;
      const size_t at = static_cast<size_t>(y) * kBadgeSize + static_cast<size_t>(x);
      pictures.earned[at] = to_pixel(average);
      pictures.locked[at] = to_pixel({0.95 * grey, grey, 1.08 * grey});
    }
  }
  return pictures;
}

#pragma once
// The badge pictures of the achievements export, drawn by the program itself
// so that no picture files have to ship with it: a medallion in the colour of
// the achievement's trophy tier around a game-coloured face with an emblem.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How one achievement's badge looks and what it is worth.
struct BadgeStyle {
  int emblem = 0;          // 0-30 a pictogram; 31 draws `label` instead
  const char* label = "";  // short upper-case text for emblem 31
  int tier = 3;            // 0 bronze, 1 silver, 2 gold, 3 platinum
};

inline constexpr int kBadgeSize = 128;
inline constexpr int kLabelEmblem = 31;

// The row for `id`; unknown ids get a platinum star.
BadgeStyle badge_style(std::string_view id);
// Tiers outside 0-3 count as platinum.
int badge_tier(const BadgeStyle& style);
int tier_points(int tier);
const char* tier_name(int tier);

// Whether (u, v) lies in `text` drawn in the built-in 5 x 7 font, centred on
// (cx, cy) with the given height, shrunk to `max_width` when wider.
bool text_covers(std::string_view text, double cx, double cy, double height, double max_width, double u,
                 double v);
// Whether (u, v), both 0-1 across the badge, lies in pictogram `emblem`.
bool emblem_covers(int emblem, double u, double v);

// Both pictures of one badge as 0xFFRRGGBB pixels, kBadgeSize rows of
// kBadgeSize: the earned one in colour and the locked one in cool grey.
struct BadgePictures {
  std::vector<uint32_t> earned;
  std::vector<uint32_t> locked;
};
BadgePictures draw_badge(std::string_view id);

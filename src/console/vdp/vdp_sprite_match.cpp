// Sprite motion between frames. Games rewrite their sprite tables every frame
// and often shuffle slots, so a sprite is found again by its looks and place,
// not by its slot: first cheaply by proximity, then by identical attributes
// (which survives faster motion), then through the other parts of its object,
// and finally through the frame before last for sprites that flickered.
#include <algorithm>
#include <cstdlib>

#include "console/vdp/vdp_inbetween.h"

namespace inbetween {
namespace {

// Farthest a sprite may move between frames and still be recognised by its attributes.
constexpr int kAttributeReach = 20;
// Parts of one object lie closer together than this (Chebyshev distance).
constexpr int kObjectReach = 17;

bool same_look(const SpriteEntry& a, const SpriteEntry& b) {
  return (a.size & 0x0F) == (b.size & 0x0F) && a.palette() == b.palette();
}

bool same_key(const SpriteEntry& a, const SpriteEntry& b) {
  return (a.size & 0x0F) == (b.size & 0x0F) && a.attribute == b.attribute;
}

bool within_reach(const SpriteEntry& a, const SpriteEntry& b) {
  return std::abs(a.x - b.x) <= kAttributeReach && std::abs(a.y - b.y) <= kAttributeReach;
}

int distance(const SpriteEntry& a, const SpriteEntry& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// Matching by identical attributes prefers the sprite that kept its slot.
int attribute_cost(const SpriteEntry& a, int a_slot, const SpriteEntry& b, int b_slot) {
  return 2 * distance(a, b) + (a_slot != b_slot ? 1 : 0);
}

struct Candidate {
  int16_t cost;
  uint8_t now_slot;
  uint8_t old_slot;
};

// Pass 1: the nearest earlier sprite of the same size and palette that moved
// less than half the sprite's width in each direction.
void match_nearest(const SpriteSnapshot& now, const SpriteSnapshot& last, int* nearest, int* nearest_cost) {
  for (int s = 0; s < kSlots; ++s) {
    nearest[s] = -1;
    const SpriteEntry& cur = now.slots[s];
    if (!cur.visible) continue;
    int half = cur.width() / 2;
    for (int p = 0; p < kSlots; ++p) {
      const SpriteEntry& old = last.slots[p];
      if (!old.visible || !same_look(cur, old)) continue;
      if (std::abs(cur.x - old.x) >= half || std::abs(cur.y - old.y) >= half) continue;
      int cost = distance(cur, old);
      if (nearest[s] < 0 || cost < nearest_cost[s]) {
        nearest[s] = p;
        nearest_cost[s] = cost;
      }
    }
  }
}

// Pass 2: identical attributes nearby, assigned one to one, cheapest first.
// A candidate much farther than the pass-1 match is not considered.
void match_attributes(const SpriteSnapshot& now, const SpriteSnapshot& last, const int* nearest,
                      const int* nearest_cost, int* matched) {
  Candidate candidates[kSlots * kSlots];
  int count = 0;
  for (int s = 0; s < kSlots; ++s) {
    const SpriteEntry& cur = now.slots[s];
    if (!cur.visible) continue;
    for (int p = 0; p < kSlots; ++p) {
      const SpriteEntry& old = last.slots[p];
      if (!old.visible || !same_key(cur, old) || !within_reach(cur, old)) continue;
      if (nearest[s] >= 0 && nearest_cost[s] + 2 < distance(cur, old)) continue;
      candidates[count++] = {int16_t(attribute_cost(cur, s, old, p)), uint8_t(s), uint8_t(p)};
    }
  }
  std::sort(candidates, candidates + count, [](const Candidate& a, const Candidate& b) {
    if (a.cost != b.cost) return a.cost < b.cost;
    if (a.now_slot != b.now_slot) return a.now_slot < b.now_slot;
    return a.old_slot < b.old_slot;
  });
  bool old_taken[kSlots] = {};
  for (int i = 0; i < count; ++i) {
    const Candidate& c = candidates[i];
    if (matched[c.now_slot] >= 0 || old_taken[c.old_slot]) continue;
    matched[c.now_slot] = c.old_slot;
    old_taken[c.old_slot] = true;
  }
}

// Pass 4: an unmatched sprite moves with the nearest matched part of its object.
void follow_object(const SpriteSnapshot& now, const uint8_t* matched_directly, SpriteMotion& motion) {
  for (int s = 0; s < kSlots; ++s) {
    const SpriteEntry& cur = now.slots[s];
    if (!cur.visible || motion.moving[s]) continue;
    int best = -1;
    int best_reach = kObjectReach;
    for (int q = 0; q < kSlots; ++q) {
      if (!matched_directly[q] || !same_look(cur, now.slots[q])) continue;
      int reach = std::max(std::abs(cur.x - now.slots[q].x), std::abs(cur.y - now.slots[q].y));
      if (reach < best_reach) {
        best = q;
        best_reach = reach;
      }
    }
    if (best < 0) continue;
    motion.dx[s] = motion.dx[best];
    motion.dy[s] = motion.dy[best];
    motion.moving[s] = 1;
  }
}

// Pass 5: a sprite with nothing like it nearby last frame may have been
// hidden for a frame (flicker); two frames ago it was twice as far back.
void match_older(const SpriteSnapshot& now, const SpriteSnapshot& last, const SpriteSnapshot& older,
                 SpriteMotion& motion) {
  for (int s = 0; s < kSlots; ++s) {
    const SpriteEntry& cur = now.slots[s];
    if (!cur.visible || motion.moving[s]) continue;
    bool seen_last = false;
    for (int p = 0; p < kSlots && !seen_last; ++p) {
      const SpriteEntry& old = last.slots[p];
      seen_last = old.visible && same_look(cur, old) && within_reach(cur, old);
    }
    if (seen_last) continue;
    int best = -1;
    int best_cost = 0;
    for (int p = 0; p < kSlots; ++p) {
      const SpriteEntry& old = older.slots[p];
      if (!old.visible || !same_key(cur, old) || !within_reach(cur, old)) continue;
      int cost = attribute_cost(cur, s, old, p);
      if (best < 0 || cost < best_cost) {
        best = p;
        best_cost = cost;
      }
    }
    if (best < 0) continue;
    motion.dx[s] = float(cur.x - older.slots[best].x) / 2;
    motion.dy[s] = float(cur.y - older.slots[best].y) / 2;
    motion.moving[s] = 1;
  }
}

}  // namespace

void match_sprites(const SpriteSnapshot& now, const SpriteSnapshot& last, const SpriteSnapshot& older,
                   SpriteMotion& motion) {
  motion = SpriteMotion{};
  int nearest[kSlots];
  int nearest_cost[kSlots] = {};
  match_nearest(now, last, nearest, nearest_cost);

  int matched[kSlots];
  std::fill(matched, matched + kSlots, -1);
  match_attributes(now, last, nearest, nearest_cost, matched);

  // Pass 3: the rest keep their nearest match, even when pass 2 gave that sprite to another.
  uint8_t matched_directly[kSlots] = {};
  for (int s = 0; s < kSlots; ++s) {
    if (matched[s] < 0) matched[s] = nearest[s];
    if (matched[s] < 0) continue;
    const SpriteEntry& old = last.slots[matched[s]];
    motion.dx[s] = float(now.slots[s].x - old.x);
    motion.dy[s] = float(now.slots[s].y - old.y);
    motion.moving[s] = 1;
    matched_directly[s] = 1;
  }

  follow_object(now, matched_directly, motion);
  match_older(now, last, older, motion);
}

}  // namespace inbetween

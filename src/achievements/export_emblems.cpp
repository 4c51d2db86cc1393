// The badge pictograms, each a union (with some differences) of a few simple
// shapes, all measured across the whole badge with v growing downwards.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <utility>

#include "achievements/export_badge.h"

namespace {

using Point = std::pair<double, double>;

// Edges count as inside, here and in the other shape tests.
bool circle(double u, double v, double cx, double cy, double r) { return std::hypot(u - cx, v - cy) <= r; }

// An annulus: inside when the distance from the centre is from r0 to r1, both included.
bool ring(double u, double v, double cx, double cy, double r0, double r1) {
  const double d = std::hypot(u - cx, v - cy);
  return d >= r0 && d <= r1;
}

// The same corner test as the badge frame: a point beyond the rectangle shrunk by r is inside only
// within r of the nearest corner's centre.
bool rounded_rect(double u, double v, double x0, double y0, double x1, double y1, double r) {
  if (u < x0 || u > x1 || v < y0 || v > y1) return false;
  const double dx = std::max({x0 + r - u, 0.0, u - (x1 - r)});
  const double dy = std::max({y0 + r - v, 0.0, v - (y1 - r)});
  return std::hypot(dx, dy) <= r;
}

bool capsule(double u, double v, double x0, double y0, double x1, double y1, double r) {
  const double ex = x1 - x0;
  const double ey = y1 - y0;
  const double length2 = ex * ex + ey * ey;
  // Projects (u, v) onto the segment and clamps t to 0-1, so the test uses the distance to the
  // segment's nearest point. When both ends are equal, length2 is zero, t stays 0 and the capsule
  // becomes a disc of radius r at (x0, y0).
  double t = length2 > 0.0 ? ((u - x0) * ex + (v - y0) * ey) / length2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(u - (x0 + t * ex), v - (y0 + t * ey)) <= r;
}

bool polygon(double u, double v, std::initializer_list<Point> points) {
  bool inside = false;
  // Even-odd ray casting, starting with the edge from the last point back to the first: each edge
  // that straddles height v and crosses it right of u flips inside. An edge with both ends at one
  // height never straddles, so the division never meets a zero denominator. For the heart's
  // triangle and the point (0.5, 0.5), the right edge crosses at u ≈ 0.66 and flips, the left at ≈
  // 0.34 does not, so the point is inside.
  const Point* prev = points.end() - 1;
  for (const Point& p : points) {
    if ((p.second > v) != (prev->second > v)) {
      const double cross = p.first + (v - p.second) * (prev->first - p.first) / (prev->second - p.second);
      if (u < cross) inside = !inside;
    }
    prev = &p;
  }
  return inside;
}

bool star(double u, double v, double cx, double cy, double outer, double inner, int points) {
  const double pi = std::numbers::pi;
  const double step = 2.0 * pi / points;
  const double theta = std::atan2(v - cy, u - cx);
  // A quarter-turn offset makes one point aim straight up, since v grows downwards. Adding 8 pi
  // keeps fmod's argument positive, so m runs from 0 to step, and t is 1 at a tip and 0 halfway
  // between two tips.
  const double m = std::fmod(theta + pi / 2.0 + 8.0 * pi, step);
  const double t = std::abs(m / step - 0.5) * 2.0;
  // The radius eases from inner at t = 0 to outer at t = 1 through a smoothstep term plus a small
  // linear one. For emblem 0 (outer 0.3, inner 0.13) the top tip reaches v = 0.47 - 0.3 = 0.17.
  const double limit = (3.0 - 2.0 * t) * t * t * (outer - inner) * 0.92 + inner + (outer - inner) * 0.08 * t;
  return std::hypot(u - cx, v - cy) <= limit;
}

}  // namespace

bool emblem_covers(int emblem, double u, double v) {
  // Any number without a case returns false and draws nothing; emblem 31 is drawn by emblem_at
  // through the label.
  switch (emblem) {
    case 0:  // star
      return star(u, v, 0.5, 0.47, 0.3, 0.13, 5);
    case 1:  // heart
      return circle(u, v, 0.39, 0.36, 0.13) || circle(u, v, 0.61, 0.36, 0.13) ||
             polygon(u, v, {{0.27, 0.41}, {0.73, 0.41}, {0.5, 0.7}});
    case 2:  // cup
      return rounded_rect(u, v, 0.32, 0.2, 0.68, 0.46, 0.1) || ring(u, v, 0.32, 0.31, 0.05, 0.09) ||
             ring(u, v, 0.68, 0.31, 0.05, 0.09) || rounded_rect(u, v, 0.46, 0.44, 0.54, 0.6, 0.01) ||
             rounded_rect(u, v, 0.36, 0.6, 0.64, 0.68, 0.03);
    case 3:  // globe
      return ring(u, v, 0.5, 0.45, 0.21, 0.26) || capsule(u, v, 0.26, 0.45, 0.74, 0.45, 0.025) ||
             capsule(u, v, 0.5, 0.21, 0.5, 0.69, 0.025) || ring(u, v, 0.5, 0.45, 0.09, 0.13);
    case 4:  // shield
      return polygon(u, v, {{0.28, 0.2}, {0.72, 0.2}, {0.72, 0.42}, {0.5, 0.72}, {0.28, 0.42}});
    case 5:  // lightning bolt
      return polygon(u, v,
                     {{0.56, 0.16}, {0.32, 0.48}, {0.48, 0.48}, {0.42, 0.74}, {0.68, 0.38}, {0.52, 0.38}});
    case 6:  // gear
      // An eight-point star with a disc cut from its middle.
      return star(u, v, 0.5, 0.45, 0.29, 0.15, 8) && !circle(u, v, 0.5, 0.45, 0.07);
    case 7:  // hammer
      return rounded_rect(u, v, 0.28, 0.22, 0.72, 0.38, 0.03) ||
             (u >= 0.46 && u <= 0.54 && v >= 0.38 && v <= 0.71);
    case 8:  // bent arrow
      return capsule(u, v, 0.3, 0.66, 0.3, 0.38, 0.04) || capsule(u, v, 0.3, 0.38, 0.56, 0.38, 0.04) ||
             polygon(u, v, {{0.54, 0.24}, {0.74, 0.38}, {0.54, 0.52}});
    case 9:  // wheel
      return ring(u, v, 0.5, 0.45, 0.2, 0.26) || circle(u, v, 0.5, 0.45, 0.05) ||
             capsule(u, v, 0.3, 0.45, 0.7, 0.45, 0.02) || capsule(u, v, 0.5, 0.25, 0.5, 0.65, 0.02);
    case 10:  // skull
      return (circle(u, v, 0.5, 0.4, 0.2) || rounded_rect(u, v, 0.38, 0.45, 0.62, 0.68, 0.04)) &&
             !circle(u, v, 0.42, 0.42, 0.05) && !circle(u, v, 0.58, 0.42, 0.05) &&
             !(u > 0.48 && u < 0.52 && v > 0.58);
    case 11:  // flag
      return capsule(u, v, 0.32, 0.18, 0.32, 0.72, 0.025) ||
             polygon(u, v, {{0.34, 0.2}, {0.72, 0.3}, {0.34, 0.44}});
    case 12:  // hook
      // Only the lower half of the ring (v >= 0.5) is kept, forming the curve of the hook.
      return capsule(u, v, 0.56, 0.18, 0.56, 0.5, 0.035) ||
             (ring(u, v, 0.46, 0.5, 0.07, 0.135) && v >= 0.5) || circle(u, v, 0.36, 0.46, 0.035);
    case 13:  // coin
      return ring(u, v, 0.5, 0.45, 0.2, 0.25) || (u >= 0.46 && u <= 0.54 && v >= 0.32 && v <= 0.58);
    case 14:  // crown
      return polygon(
          u, v,
          {{0.26, 0.62}, {0.26, 0.26}, {0.38, 0.42}, {0.5, 0.22}, {0.62, 0.42}, {0.74, 0.26}, {0.74, 0.62}});
    case 15:  // mountains
      return polygon(u, v, {{0.22, 0.66}, {0.44, 0.26}, {0.56, 0.46}, {0.64, 0.36}, {0.8, 0.66}});
    case 16:  // crescent moon
      // A disc minus a smaller offset disc leaves the crescent.
      return circle(u, v, 0.5, 0.45, 0.24) && !circle(u, v, 0.6, 0.38, 0.2);
    case 17:  // wall of bricks
      return rounded_rect(u, v, 0.24, 0.24, 0.48, 0.36, 0.02) ||
             rounded_rect(u, v, 0.52, 0.24, 0.76, 0.36, 0.02) ||
             rounded_rect(u, v, 0.24, 0.4, 0.36, 0.52, 0.02) ||
             rounded_rect(u, v, 0.4, 0.4, 0.64, 0.52, 0.02) ||
             rounded_rect(u, v, 0.68, 0.4, 0.76, 0.52, 0.02) ||
             rounded_rect(u, v, 0.24, 0.56, 0.48, 0.68, 0.02) ||
             rounded_rect(u, v, 0.52, 0.56, 0.76, 0.68, 0.02);
    case 18:  // gem
      return polygon(u, v, {{0.36, 0.22}, {0.64, 0.22}, {0.76, 0.36}, {0.5, 0.72}, {0.24, 0.36}});
    case 19:  // tree
      return polygon(u, v, {{0.5, 0.16}, {0.74, 0.58}, {0.26, 0.58}}) ||
             (u >= 0.45 && u <= 0.55 && v >= 0.56 && v <= 0.72);
    case 20:  // sparkle
      // A large four-point star plus a small one above and to its right.
      return star(u, v, 0.46, 0.47, 0.28, 0.06, 4) || star(u, v, 0.68, 0.26, 0.09, 0.025, 4);
    case 21:  // clock
      return ring(u, v, 0.5, 0.45, 0.2, 0.25) || capsule(u, v, 0.5, 0.45, 0.5, 0.3, 0.025) ||
             capsule(u, v, 0.5, 0.45, 0.61, 0.52, 0.025);
    case 22:  // boat
      return polygon(u, v, {{0.22, 0.52}, {0.78, 0.52}, {0.66, 0.66}, {0.34, 0.66}}) ||
             polygon(u, v, {{0.52, 0.18}, {0.52, 0.48}, {0.72, 0.48}}) ||
             polygon(u, v, {{0.48, 0.26}, {0.48, 0.48}, {0.34, 0.48}});
    case 23:  // drop
      return circle(u, v, 0.5, 0.52, 0.17) || polygon(u, v, {{0.5, 0.18}, {0.65, 0.44}, {0.35, 0.44}});
    case 24:  // castle
      // The door rectangle reaches below the wall's bottom edge at 0.7, so the opening cuts right
      // through it. Above the wall, the strip from 0.22 to 0.3 is split into bands 0.096 wide, and
      // only the even-numbered ones are kept as battlements.
      return (rounded_rect(u, v, 0.26, 0.3, 0.74, 0.7, 0.01) &&
              !rounded_rect(u, v, 0.44, 0.52, 0.56, 0.71, 0.04)) ||
             (v >= 0.22 && v <= 0.3 && u >= 0.26 && u <= 0.74 &&
              static_cast<int>((u - 0.26) / 0.096) % 2 == 0);
    case 25:  // thrown ball
      return circle(u, v, 0.6, 0.38, 0.13) || capsule(u, v, 0.26, 0.64, 0.44, 0.5, 0.03) ||
             capsule(u, v, 0.3, 0.7, 0.42, 0.62, 0.02);
    case 26:  // two spots
      return circle(u, v, 0.37, 0.45, 0.12) || circle(u, v, 0.63, 0.45, 0.12);
    case 27:  // sword
      return capsule(u, v, 0.5, 0.16, 0.5, 0.56, 0.04) || capsule(u, v, 0.36, 0.56, 0.64, 0.56, 0.03) ||
             capsule(u, v, 0.5, 0.56, 0.5, 0.7, 0.025);
    case 28:  // key
      return ring(u, v, 0.36, 0.45, 0.05, 0.12) || capsule(u, v, 0.46, 0.45, 0.76, 0.45, 0.03) ||
             capsule(u, v, 0.64, 0.45, 0.64, 0.56, 0.025) || capsule(u, v, 0.73, 0.45, 0.73, 0.54, 0.025);
    case 29:  // ladder
      return capsule(u, v, 0.36, 0.18, 0.36, 0.72, 0.03) || capsule(u, v, 0.64, 0.18, 0.64, 0.72, 0.03) ||
             capsule(u, v, 0.36, 0.3, 0.64, 0.3, 0.02) || capsule(u, v, 0.36, 0.45, 0.64, 0.45, 0.02) ||
             capsule(u, v, 0.36, 0.6, 0.64, 0.6, 0.02);
    case 30:  // bell
      return polygon(u, v, {{0.4, 0.24}, {0.6, 0.24}, {0.7, 0.6}, {0.3, 0.6}}) ||
             circle(u, v, 0.5, 0.26, 0.1) || circle(u, v, 0.5, 0.66, 0.05) ||
             rounded_rect(u, v, 0.26, 0.56, 0.74, 0.62, 0.02);
    default:
      return false;
  }
}

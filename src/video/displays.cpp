/*
 * Turns platform display reports into a sorted, labelled list and picks a display by stored name
 * or by window position. build_display_list puts the primary display first and the rest left to
 * right, then labels each one and makes repeated names unique. find_display and nearest_display
 * return indexes into that list, and -1 only when it is empty. refresh_rate_from turns a reported
 * rate into the one used.
 */
#include "video/displays.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

int64_t overlap_area(const platform::Rect& a, const platform::Rect& b) {
  // The sums use int64_t so that x + width cannot overflow int.
  int64_t left = std::max<int64_t>(a.x, b.x);
  int64_t top = std::max<int64_t>(a.y, b.y);
  int64_t right = std::min<int64_t>(int64_t{a.x} + a.width, int64_t{b.x} + b.width);
  int64_t bottom = std::min<int64_t>(int64_t{a.y} + a.height, int64_t{b.y} + b.height);
  // Rectangles that only touch at an edge have no overlap.
  if (right <= left || bottom <= top) return 0;
  return (right - left) * (bottom - top);
}

// Squared distance from a point to the nearest point of a rectangle.
int64_t distance_squared(const platform::Rect& rect, int64_t x, int64_t y) {
  int64_t dx = 0, dy = 0;
  if (x < rect.x) dx = rect.x - x;
  if (x > int64_t{rect.x} + rect.width) dx = x - (int64_t{rect.x} + rect.width);
  if (y < rect.y) dy = rect.y - y;
  if (y > int64_t{rect.y} + rect.height) dy = y - (int64_t{rect.y} + rect.height);
  return dx * dx + dy * dy;
}

}  // namespace

std::vector<DisplayInfo> build_display_list(const std::vector<platform::DisplayReport>& reports) {
  std::vector<DisplayInfo> displays;
  for (const platform::DisplayReport& report : reports) {
    DisplayInfo display;
    display.system_index = report.index;
    display.device_name = report.name.empty() ? "Display" : report.name;
    display.monitor = report.bounds;
    // A zero-sized usable area falls back to the full monitor bounds.
    display.work_area = report.usable.width > 0 && report.usable.height > 0 ? report.usable : report.bounds;
    display.primary = report.primary;
    display.refresh_hz = report.refresh_hz;
    displays.push_back(display);
  }
  std::stable_sort(displays.begin(), displays.end(), [](const DisplayInfo& a, const DisplayInfo& b) {
    // Primary first, then by left edge. stable_sort keeps report order when left edges are equal.
    if (a.primary != b.primary) return a.primary;
    return a.monitor.x < b.monitor.x;
  });
  // Two identical monitors have the same name; the stored choice must still
  // tell them apart, so later ones get their place in the list appended.
  for (size_t i = 0; i < displays.size(); ++i) {
    std::string name = displays[i].device_name;
    // Example: "1: Screen (2560x1440) - primary". The label uses the name before any suffix below
    // is added.
    displays[i].label =
        std::to_string(i + 1) + ": " + name + " (" + std::to_string(displays[i].monitor.width) + "x" +
        std::to_string(displays[i].monitor.height) + ")" + (displays[i].primary ? " - primary" : "");
    for (size_t j = 0; j < i; ++j) {
      if (displays[j].device_name == name) {
        // The suffix is the display's own position, so a second "Screen" at index 2 becomes
        // "Screen #3" while the first keeps its plain name.
        displays[i].device_name = name + " #" + std::to_string(i + 1);
        break;
      }
    }
  }
  return displays;
}

std::vector<DisplayInfo> list_displays() { return build_display_list(platform::enumerate_displays()); }

int find_display(const std::vector<DisplayInfo>& displays, const std::string& device_name) {
  if (displays.empty()) return -1;
  int primary = 0;
  for (size_t i = 0; i < displays.size(); ++i) {
    // An exact name match returns at once. Otherwise the result is the first primary display, or
    // index 0 when none is primary.
    if (!device_name.empty() && displays[i].device_name == device_name) return static_cast<int>(i);
    if (displays[i].primary && !displays[primary].primary) primary = static_cast<int>(i);
  }
  return primary;
}

int nearest_display(const std::vector<DisplayInfo>& displays, const platform::Rect& window) {
  if (displays.empty()) return -1;
  int best = -1;
  int64_t best_area = 0;
  for (size_t i = 0; i < displays.size(); ++i) {
    int64_t area = overlap_area(displays[i].monitor, window);
    // Strict `>` means ties keep the earlier display, and a display with no overlap never wins
    // this pass.
    if (area > best_area) {
      best_area = area;
      best = static_cast<int>(i);
    }
  }
  // If the window overlaps no display, the display nearest the window's centre is chosen instead.
  if (best >= 0) return best;
  int64_t centre_x = int64_t{window.x} + window.width / 2;
  int64_t centre_y = int64_t{window.y} + window.height / 2;
  int64_t best_distance = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < displays.size(); ++i) {
    int64_t distance = distance_squared(displays[i].monitor, centre_x, centre_y);
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return best;
}

double refresh_rate_from(int reported_hz, double override_hz) {
  if (override_hz > 0) return override_hz;
  // A reported 0 or 1 is treated as unknown and gives 60.
  if (reported_hz <= 1) return 60.0;
  // A reported 59 is read as 59.94, and every other value passes through unchanged.
  if (reported_hz == 59) return 59.94;
  return reported_hz;
}

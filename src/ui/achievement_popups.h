#pragma once
// The pop-up that slides in from the top of the window whenever an
// achievement unlocks. Pop-ups queue up and are shown one at a time, each for
// kPopupSeconds, over everything else (menus and notices included).

#include <string>
#include <vector>

#include "video/picture_layout.h"

class Overlay;

constexpr float kPopupSeconds = 4.85f;
constexpr float kPopupFadeInSeconds = 0.35f;
constexpr float kPopupFadeOutStart = 4.35f;
inline constexpr const char* kPopupHeading = "Achievement unlocked";
// Text styles of the pop-up's small and large lines.
constexpr int kPopupSmallStyle = 0;
constexpr int kPopupLargeStyle = 1;

// Opacity at `age` seconds: fades in over 0.35 s and out over the last half second.
float popup_opacity(float age);
// How far the panel has slid in (0 above the window, 1 in place).
float popup_slide(float age);

// Text measurements the layout needs, in pixels at scale 1.
struct PopupMetrics {
  float small_line = 0;  // f
  float large_line = 0;  // d
  float heading_width = 0;
  float title_width = 0;
  float description_width = 0;
  bool has_description = false;
};

struct PopupLayout {
  RectF panel;
  float corner = 0;
  float badge = 0;   // side of the badge square
  float margin = 0;  // inner margin
  float title_scale = 1;
  float description_scale = 1;
  float text_x = 0;
  float text_y = 0;
  float opacity = 0;
};

PopupLayout popup_layout(int width, int height, const PopupMetrics& metrics, float age);

// Draws one pop-up at `age` over a `width` x `height` window.
void draw_popup(Overlay& overlay, int width, int height, const std::string& title,
                const std::string& description, float age);

// Ages the front entry by `dt` and returns it when it is to be drawn this
// tick; an entry past kPopupSeconds is dropped and nothing is drawn, so the
// next one starts on the following tick at its own age.
template <typename Entry>
Entry* advance_popups(std::vector<Entry>& queue, float dt) {
  if (queue.empty()) return nullptr;
  Entry& front = queue.front();
  front.age += dt;
  if (front.age > kPopupSeconds) {
    queue.erase(queue.begin());
    return nullptr;
  }
  return &front;
}

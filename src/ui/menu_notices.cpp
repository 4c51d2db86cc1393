/*
 * Shows short timed messages over the picture. `notify` appends a notice with age zero and drops
 * the oldest ones beyond `kMaxNotices`. `draw_notices` is called once per frame with that frame's
 * time. It first ages the notices and removes expired ones, then wraps each text to the room
 * `notice_text_room` allows and measures its widest line and line count. `notice_boxes` turns
 * those measurements into rectangles, and each box is painted with a fading fill, a side bar and
 * its lines. `notice_opacity` turns a notice's age into the fade that both drawing and
 * `notice_level` use.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ui/menu.h"
#include "ui/menu_layout.h"
#include "ui/menu_palette.h"
#include "video/overlay.h"

float notice_opacity(const Notice& notice) {
  // The fade rises over the first sixth of a second and falls over the last third. With duration
  // 2: age 0.05 gives 0.3, age 1.9 gives 0.1 × 3 = 0.3, and in between the 1.0 cap wins.
  const float fade = std::min({1.0f, notice.age * 6.0f, (notice.duration - notice.age) * 3.0f});
  // An age past the duration makes the last term negative; the clamp turns that into 0 rather than
  // a negative opacity.
  return std::clamp(fade, 0.0f, 1.0f);
}

void Menu::notify(std::string text, float seconds) {
  notices.push_back(Notice{std::move(text), 0.0f, seconds});
  while (notices.size() > kMaxNotices) notices.erase(notices.begin());
}

float Menu::notice_level() const {
  float level = 0;
  // The result is the opacity of the most visible notice, or 0 when there are none.
  for (const Notice& notice : notices) level = std::max(level, notice_opacity(notice));
  return level;
}

void Menu::age_notices(float dt) {
  for (Notice& notice : notices) notice.age += dt;
  // A notice whose age equals its duration stays, at opacity 0, until a later call pushes its age
  // past the duration.
  std::erase_if(notices, [](const Notice& notice) { return notice.age > notice.duration; });
}

void Menu::draw_notices(Overlay& overlay, int width, int height, float dt, bool menu_layout) {
  // Aging comes before measuring, so expired notices get no box, and `boxes`, `texts` and
  // `notices` stay index-aligned for the drawing loop.
  age_notices(dt);
  const float W = float(width);
  const float H = float(height);
  const int style = menu_layout ? 0 : 1;
  // `h` is one and a half text lines; the paddings, the bar inset and the corner radius below are
  // fractions of it.
  const float h = 1.5f * overlay.line_height(style);
  const bool theatre = menu_style == kMenuStyleTheatre;
  const int count = int(notices.size());
  // Long notices (a file name and a reason) wrap rather than run off the window.
  const float room = notice_text_room(W, H);
  std::vector<std::vector<std::string>> texts;
  std::vector<float> widths;
  std::vector<int> line_counts;
  for (const Notice& notice : notices) {
    texts.push_back(wrap_text(notice.text, room, [&overlay, style](std::string_view text) {
      return overlay.text_width(style, text);
    }));
    float widest = 0;
    for (const std::string& line : texts.back()) widest = std::max(widest, overlay.text_width(style, line));
    widths.push_back(widest);
    line_counts.push_back(int(texts.back().size()));
  }
  const float line_height = overlay.line_height(style);
  // One rectangle per notice, in the same order as `widths` and `line_counts`.
  const std::vector<RectF> boxes = notice_boxes(W, H, widths, line_counts, line_height, menu_layout);
  for (int i = 0; i < count; ++i) {
    const Notice& notice = notices[size_t(i)];
    const float o = notice_opacity(notice);
    // A notice faded to nothing is not drawn at all.
    if (o <= 0) continue;
    const RectF box = boxes[size_t(i)];
    // The bar is at least 3 pixels wide; a 1080-pixel-high window gives 3.6.
    const float bar_width = std::max(3.0f, H / 300.0f);
    // The bar sits one bar width in from the box's left edge, clear of the
    // rounded corner and well before the text.
    const RectF bar{box.x + bar_width, box.y + 0.2f * h, bar_width, box.h - 0.4f * h};
    if (theatre) {
      // Theatre boxes are filled at 240/255 of full alpha times the fade, with a gold outline and
      // a gold bar; Classic boxes have no outline and use the accent colour for the bar.
      overlay.round_rect(box, 0.3f * h, scale_alpha(0xFF201848, o * 240.0f / 255.0f));
      overlay.round_rect_outline(box, 0.3f * h, std::max(1.0f, H / 600.0f), scale_alpha(kMenuGold, o));
      overlay.round_rect(bar, 2, scale_alpha(kMenuGold, o));
    } else {
      overlay.round_rect(box, 0.3f * h, scale_alpha(0xFF181C26, o * 240.0f / 255.0f));
      overlay.round_rect(bar, 2, scale_alpha(accent, o));
    }
    // Lines start just below the box top and step down by one line height each.
    float y = box.y + 0.17f * h;
    for (const std::string& line : texts[size_t(i)]) {
      // Only a single word wider than the window is ever drawn smaller.
      const float width = overlay.text_width(style, line);
      // For example, with `room` 500 a word 800 wide is drawn at scale 0.625. The `width > 0` test
      // keeps a negative room from dividing by zero.
      const float scale = width > room && width > 0 ? room / width : 1.0f;
      overlay.text(style, box.x + 0.025f * H, y, line, scale_alpha(0xFFFFFFFF, o), kAlignLeft, scale);
      y += line_height;
    }
  }
}

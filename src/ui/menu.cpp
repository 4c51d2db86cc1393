#include "ui/menu.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Floor-mod kept in 64 bits, so values far outside the choice list (or near
// the ends of the int range) still land on a valid index.
int32_t wrap_index(int64_t value, int64_t count) { return int32_t(((value % count) + count) % count); }

int32_t clamp_to_int32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

const char* const kPadRowWantsButton = "That row is for a controller button - press one (Esc cancels)";
const char* const kKeyRowWantsKey =
    "That row is for a keyboard key - your controller's buttons are under Gamepad, further down";
constexpr float kCaptureNoticeSeconds = 2.2f;
constexpr int kEscapeKey = 27;

// Where on a slider or choice row a tap means left or right, as fractions of
// the panel width.
constexpr float kValueAreaStart = 0.55f;
constexpr float kValueAreaMiddle = 0.775f;

}  // namespace

void Menu::open(MenuPage page) {
  pages.clear();
  push(std::move(page));
}

void Menu::push(MenuPage page) {
  page.validate();
  pages.push_back(std::move(page));
  capturing = false;
}

void Menu::pop() {
  if (pages.empty()) return;
  std::function<void()> on_close = pages.back().on_close;
  pages.pop_back();
  capturing = false;
  if (on_close) on_close();
}

void Menu::close() {
  pages.clear();
  capturing = false;
}

void Menu::update(const UiInput& input) {
  if (pages.empty()) return;
  if (pages.back().on_tick) {
    // A copy: the tick may replace or pop the page that holds it.
    std::function<void()> on_tick = pages.back().on_tick;
    on_tick();
    if (pages.empty()) return;
  }
  if (capturing) {
    capture_turn(input);
    return;
  }
  pages.back().validate();
  if (pointer_turn(input)) return;
  keys_turn(input);
}

void Menu::capture_turn(const UiInput& input) {
  if (capture_delay > 0) {
    capture_delay -= 1;
    return;
  }
  const MenuItem* row = pages.back().selected_item();
  if (row == nullptr) {
    // The page changed under the capture (its on_tick rebuilt the rows).
    capturing = false;
    return;
  }
  if (input.key == kEscapeKey) {
    capturing = false;
    return;
  }
  // Copied before the call: a bind may rebuild the page's rows.
  std::function<void(int, uint32_t)> bind = row->bind;
  if (row->pad_row) {
    if (input.pad_pressed != 0) {
      const uint32_t lowest = input.pad_pressed & (~input.pad_pressed + 1);
      capturing = false;
      if (bind) bind(0, lowest);
    } else if (input.key != 0) {
      notify(kPadRowWantsButton, kCaptureNoticeSeconds);
    }
    return;
  }
  if (input.key != 0) {
    capturing = false;
    if (bind) bind(input.key, 0);
  } else if (input.pad_pressed != 0) {
    capturing = false;
    notify(kKeyRowWantsKey, kCaptureNoticeSeconds);
  }
}

bool Menu::pointer_turn(const UiInput& input) {
  MenuPage& page = pages.back();
  if (input.wheel != 0) {
    page.free_scroll = true;
    page.scroll += 3.0f * input.wheel;
  }
  if (!input.tap) return false;
  const float x = float(input.tap_x);
  const float y = float(input.tap_y);
  const RectF panel = panel_rect;
  if (!(x >= panel.x && x < panel.x + panel.w && y >= panel.y && y < panel.y + panel.h)) {
    pop();
    return true;
  }
  if (row_height <= 0 || y < list_top || y >= list_bottom) return true;
  const double row = std::floor(double(y - list_top) / double(row_height) + double(page.scroll));
  if (!(row >= 0 && row < double(page.items.size()))) return true;
  const int32_t m = int32_t(row);
  if (!page.is_selectable(m)) return true;
  page.selected = m;

  UiInput synthetic;
  const MenuItem::Kind kind = page.items[size_t(m)].kind;
  if (kind == MenuItem::Kind::Choice || kind == MenuItem::Kind::Slider) {
    if (x >= panel.x + kValueAreaStart * panel.w) {
      (x < panel.x + kValueAreaMiddle * panel.w ? synthetic.left : synthetic.right) = true;
    } else if (kind == MenuItem::Kind::Choice) {
      synthetic.right = true;
    }
  } else {
    synthetic.confirm = true;
  }
  // The row was just chosen and is selectable, so the page's tick and a new
  // validation have nothing to add: go straight to the row's reaction.
  keys_turn(synthetic);
  return true;
}

void Menu::keys_turn(const UiInput& input) {
  MenuPage& page = pages.back();
  if (input.up || input.down) page.free_scroll = false;
  if (input.back || input.escape) {
    pop();
    return;
  }
  if (input.up) page.move_selection(-1);
  if (input.down) page.move_selection(+1);
  if (page.selected_item() != nullptr) act_on_row(page, input);
}

void Menu::act_on_row(MenuPage& page, const UiInput& input) {
  const MenuItem& row = page.items[size_t(page.selected)];
  // Every callable is copied before it runs: it may rebuild, replace or pop
  // the page that holds this row.
  switch (row.kind) {
    case MenuItem::Kind::Action:
      if (input.confirm && row.action) {
        std::function<void()> action = row.action;
        action();
      }
      break;
    case MenuItem::Kind::Toggle:
      if ((input.confirm || input.left || input.right) && row.get_bool && row.set_bool) {
        std::function<void(bool)> set_bool = row.set_bool;
        set_bool(!row.get_bool());
      }
      break;
    case MenuItem::Kind::Choice: {
      const int64_t n = int64_t(row.choices.size());
      if (n == 0 || !row.get_int || !row.set_int) break;
      const int64_t v = row.get_int();
      std::function<void(int32_t)> set_int = row.set_int;
      if (input.left) {
        set_int(wrap_index(v + n - 1, n));
      } else if (input.right || input.confirm) {
        set_int(wrap_index(v + 1, n));
      }
      break;
    }
    case MenuItem::Kind::Slider: {
      if (!row.get_int || !row.set_int) break;
      const int64_t v = row.get_int();
      std::function<void(int32_t)> set_int = row.set_int;
      if (input.left) {
        set_int(clamp_to_int32(std::max<int64_t>(row.min, v - row.step)));
      } else if (input.right) {
        set_int(clamp_to_int32(std::min<int64_t>(row.max, v + row.step)));
      }
      break;
    }
    case MenuItem::Kind::KeyBind:
      if (input.confirm) {
        capturing = true;
        capture_delay = kCaptureDelayTicks;
      }
      break;
    case MenuItem::Kind::Header:
    case MenuItem::Kind::Info:
      break;
  }
}

void Menu::confirm(std::string title, std::function<void()> on_yes, std::string message, bool default_yes) {
  MenuPage page;
  page.title = std::move(title);
  page.subtitle = std::move(message);
  page.items.push_back(MenuItem::make_action("Yes", [this, on_yes = std::move(on_yes)] {
    // Taken before the pop, which destroys the dialog and this row with it.
    std::function<void()> yes = on_yes;
    pop();
    if (yes) yes();
  }));
  page.items.push_back(MenuItem::make_action("No", [this] { pop(); }));
  page.selected = default_yes ? 0 : 1;
  push(std::move(page));
}

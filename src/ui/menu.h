#pragma once
// The one menu of the program: a stack of pages navigated with keys, pads
// and the pointer, drawn in the Theatre or Classic style, plus the short
// notices that every part of the program posts. The App owns one, feeds it
// one UiInput per tick while a page is open, and draws it every frame.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/ui_input.h"
#include "ui/menu_item.h"
#include "video/picture_layout.h"
#include "video/text_atlas.h"

class Overlay;

// The controls line the App puts at the bottom of every page.
inline constexpr const char* kMenuHint = "↑↓ Select    ←→ Change    Enter / (A) Confirm    Esc / (B) Back";
// The accent when no game's colour applies.
constexpr uint32_t kDefaultAccent = 0xFFE8B84A;
// Values of the `menu_style` setting; Theatre (0) comes with the text atlas,
// whose titles follow the style too.
inline constexpr int kMenuStyleClassic = 1;

struct Notice {
  std::string text;
  float age = 0;       // seconds since posted
  float duration = 0;  // seconds
};

constexpr size_t kMaxNotices = 4;
// Ticks ignored after a KeyBind row starts capturing, so that the confirm
// press that started it is never taken as the new binding.
constexpr float kCaptureDelayTicks = 2;

class Menu {
 public:
  Menu() = default;
  // Dialog rows call back into the menu that made them, so a menu stays put.
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  uint32_t accent = kDefaultAccent;
  std::string hint = kMenuHint;
  int menu_style = kMenuStyleTheatre;
  std::vector<MenuPage> pages;
  bool capturing = false;
  float capture_delay = 0;
  std::vector<Notice> notices;  // oldest first
  // Geometry of the last drawing, for pointer hit tests.
  RectF panel_rect;
  float list_top = 0;
  float list_bottom = 0;
  float row_height = 0;

  bool is_open() const { return !pages.empty(); }
  MenuPage* top() { return pages.empty() ? nullptr : &pages.back(); }

  // Replaces the whole stack with `page` (the old pages' on_close is not run).
  void open(MenuPage page);
  void push(MenuPage page);
  // Removes the top page, then runs its on_close.
  void pop();
  // Removes every page without running on_close.
  void close();

  // One tick of input; nothing while the stack is empty.
  void update(const UiInput& input);

  // A Yes/No page: "Yes" pops the dialog and then runs `on_yes`, "No" pops it.
  void confirm(std::string title, std::function<void()> on_yes, std::string message, bool default_yes);

  void notify(std::string text, float seconds);
  // The most opaque notice's opacity, 0 without notices.
  float notice_level() const;
  // Ages the notices by `dt` and drops those past their duration.
  void age_notices(float dt);

  // Draws the top page over a `width` x `height` window; `time` drives the
  // selection's pulse.
  void draw(Overlay& overlay, int width, int height, double time);
  // Ages, drops and draws the notices: centred at the bottom in menu layout,
  // stacked at the top right over a running game.
  void draw_notices(Overlay& overlay, int width, int height, float dt, bool menu_layout);

 private:
  // The wheel and clicks; true when the pointer took this tick's input.
  bool pointer_turn(const UiInput& input);
  // Up/down, back, and the selected row's own reaction.
  void keys_turn(const UiInput& input);
  void capture_turn(const UiInput& input);
  void act_on_row(MenuPage& page, const UiInput& input);
};

// Opacity of a notice: fades in over 1/6 s and out over its last 1/3 s.
float notice_opacity(const Notice& notice);

#pragma once
// One menu row and one menu page. A row carries its behaviour as callables
// that capture what they need by value, so a page built by value can be
// handed to the menu and outlive whatever built it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The row kinds; the numbers are fixed.
enum class MenuItemKind : int32_t {
  Action = 0,   // confirm runs `action`
  Toggle = 1,   // confirm, left or right flip the value
  Choice = 2,   // left steps back, right or confirm forward, wrapping
  Slider = 3,   // left/right step, clamped; confirm does nothing
  KeyBind = 4,  // confirm waits for a key or pad button
  Header = 5,   // a section heading, never selected
  Info = 6,     // a line of text, never selected
};

struct MenuItem {
  using Kind = MenuItemKind;

  Kind kind = Kind::Action;
  std::string label;
  std::string help;  // shown at the bottom while the row is selected
  std::function<void()> action;
  std::function<bool()> get_bool;
  std::function<void(bool)> set_bool;
  std::vector<std::string> choices;  // index = value
  std::function<int32_t()> get_int;
  std::function<void(int32_t)> set_int;
  int32_t min = 0;
  int32_t max = 100;
  int32_t step = 1;
  std::function<std::string(int32_t)> format;  // slider value text; decimal when absent
  std::function<std::string()> value_text;     // right-hand text of Action, Toggle, KeyBind and Info rows
  // (key, 0) for a keyboard key, (0, button bit) for a pad button.
  std::function<void(int, uint32_t)> bind;
  bool pad_row = false;           // KeyBind: binds a pad button rather than a key
  std::function<bool()> enabled;  // absent means always enabled

  static MenuItem make_action(std::string label, std::function<void()> action, std::string help = {});
  static MenuItem make_toggle(std::string label, std::function<bool()> get_bool,
                              std::function<void(bool)> set_bool, std::string help = {});
  static MenuItem make_choice(std::string label, std::vector<std::string> choices,
                              std::function<int32_t()> get_int, std::function<void(int32_t)> set_int,
                              std::string help = {});
  static MenuItem make_slider(std::string label, int32_t min, int32_t max, int32_t step,
                              std::function<int32_t()> get_int, std::function<void(int32_t)> set_int,
                              std::function<std::string(int32_t)> format = {}, std::string help = {});
  static MenuItem make_header(std::string label);
  static MenuItem make_info(std::string label, std::function<std::string()> value_text = {});

  // Greyed out: an `enabled` callable that says no.
  bool disabled() const { return enabled && !enabled(); }
  // Headers and info lines never take the selection, nor do disabled rows.
  bool selectable() const { return kind != Kind::Header && kind != Kind::Info && !disabled(); }
  // `value_text()`, or empty when absent.
  std::string value_string() const { return value_text ? value_text() : std::string(); }
};

struct MenuPage {
  std::string title;
  std::string subtitle;
  std::vector<MenuItem> items;
  int32_t selected = -1;           // -1: nothing selected
  float scroll = 0;                // first visible row, fractional while it glides
  std::function<void()> on_close;  // run after the page has been popped
  std::function<void()> on_tick;   // run at the start of every update while on top
  bool wide = false;
  bool free_scroll = false;  // the wheel moved the view; it no longer follows the selection

  bool is_selectable(int32_t index) const;
  // The selected row when it is still selectable, else the first selectable
  // row, else -1.
  void validate();
  // Steps by `direction` (+1 or -1) with wrap-around to the next selectable
  // row; stays put when there is none.
  void move_selection(int direction);
  // The last selectable row, -1 when none.
  int32_t last_selectable() const;
  // The selected row, or null when nothing valid is selected.
  const MenuItem* selected_item() const;
};

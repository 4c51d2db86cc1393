#pragma once
// An options context over a settings record of its own that counts what the
// pages set off, and helpers to find and drive a row through the menu.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "menu_fixture.h"
#include "ui/options.h"

struct OptionsProbe {
  Settings settings;
  Menu menu;
  int applies = 0;
  int writes = 0;
  int resizes = 0;
  int rewind_discards = 0;
  int picture_reloads = 0;
  int moved_to = -1;

  // From the launcher unless `game_id` is given.
  std::shared_ptr<OptionsContext> context(const std::string& game_id = "", int max_players = 1,
                                          int max_wide = 108) {
    auto c = std::make_shared<OptionsContext>();
    c->settings = &settings;
    c->menu = &menu;
    c->from_launcher = game_id.empty();
    c->game_running = !game_id.empty();
    c->game_id = game_id;
    c->max_players = max_players;
    c->max_wide = max_wide;
    c->apply_settings = [this] { ++applies; };
    c->write_settings = [this] { ++writes; };
    c->discard_rewind = [this] { ++rewind_discards; };
    c->resize_window = [this] { ++resizes; };
    c->reload_pictures = [this] { ++picture_reloads; };
    c->display_labels = {"1: Left screen", "2: Right screen"};
    c->current_display = [] { return 1; };
    c->move_to_display = [this](int index) { moved_to = index; };
    c->key_name = [](int vk) { return std::string("K").append(std::to_string(vk)); };
    return c;
  }
};

// Index of the row labelled `label`, -1 when absent; a row that is not a
// header wins over a header of the same name ("Achievements").
inline int row_index(const MenuPage& page, const std::string& label) {
  int header = -1;
  for (size_t i = 0; i < page.items.size(); ++i) {
    if (page.items[i].label != label) continue;
    if (page.items[i].kind != MenuItem::Kind::Header) return int(i);
    if (header < 0) header = int(i);
  }
  return header;
}

// The row's value as the menu would show it: a choice's name, a slider's
// text, "on"/"off" for a toggle, else its value text.
inline std::string shown_value(const MenuItem& item) {
  switch (item.kind) {
    case MenuItem::Kind::Choice: {
      const int32_t v = item.get_int ? item.get_int() : -1;
      return v >= 0 && size_t(v) < item.choices.size() ? item.choices[size_t(v)] : "?";
    }
    case MenuItem::Kind::Slider:
      return item.format ? item.format(item.get_int()) : std::to_string(item.get_int());
    case MenuItem::Kind::Toggle:
      return item.get_bool() ? "on" : "off";
    default:
      return item.value_string();
  }
}

// Selects `label` on the menu's top page and feeds one tick of `letters`.
inline void press_on(Menu& menu, const std::string& label, const std::string& letters) {
  MenuPage* page = menu.top();
  ASSERT_NE(page, nullptr);
  const int index = row_index(*page, label);
  ASSERT_GE(index, 0) << label;
  page->selected = index;
  menu.update(ui_input(letters));
}

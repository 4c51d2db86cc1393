#pragma once
// A sample page whose rows record what they were asked to do, and a way to
// spell a tick's input as a short word.

#include <memory>
#include <string>
#include <vector>

#include "devices/ui_input.h"
#include "ui/menu.h"

struct RowState {
  bool flag = false;
  int32_t choice = 0;
  int32_t level = 5;
  bool locked_row_enabled = false;
  std::vector<std::string> log;
};

// Rows: 0 header, 1 action "Go", 2 toggle, 3 choice of three, 4 slider 0..10
// step 3, 5 action that is disabled unless `locked_row_enabled`, 6 info line,
// 7 keyboard KeyBind, 8 pad KeyBind.
inline MenuPage sample_page(const std::shared_ptr<RowState>& state) {
  MenuPage page;
  page.title = "Options";
  page.items.push_back(MenuItem::make_header("Section"));
  page.items.push_back(MenuItem::make_action(
      "Go", [state] { state->log.push_back("go"); }, "Runs it."));
  page.items.push_back(MenuItem::make_toggle(
      "Flag", [state] { return state->flag; }, [state](bool on) { state->flag = on; }));
  page.items.push_back(MenuItem::make_choice(
      "Pick", {"A", "B", "C"}, [state] { return state->choice; }, [state](int32_t v) { state->choice = v; }));
  page.items.push_back(MenuItem::make_slider(
      "Level", 0, 10, 3, [state] { return state->level; }, [state](int32_t v) { state->level = v; }));
  MenuItem locked = MenuItem::make_action("Locked", [state] { state->log.push_back("locked"); });
  locked.enabled = [state] { return state->locked_row_enabled; };
  page.items.push_back(locked);
  page.items.push_back(MenuItem::make_info("Version", [] { return std::string("1.3.1"); }));
  MenuItem key;
  key.kind = MenuItem::Kind::KeyBind;
  key.label = "Up";
  key.bind = [state](int k, uint32_t b) {
    state->log.push_back("key " + std::to_string(k) + "," + std::to_string(b));
  };
  page.items.push_back(key);
  MenuItem pad = key;
  pad.label = "Up (pad)";
  pad.pad_row = true;
  pad.bind = [state](int k, uint32_t b) {
    state->log.push_back("pad " + std::to_string(k) + "," + std::to_string(b));
  };
  page.items.push_back(pad);
  return page;
}

// One tick's input from letters: U up, D down, L left, R right, C confirm,
// B back, E escape.
inline UiInput ui_input(const std::string& letters) {
  UiInput in;
  for (char c : letters) {
    switch (c) {
      case 'U':
        in.up = true;
        break;
      case 'D':
        in.down = true;
        break;
      case 'L':
        in.left = true;
        break;
      case 'R':
        in.right = true;
        break;
      case 'C':
        in.confirm = true;
        break;
      case 'B':
        in.back = true;
        break;
      case 'E':
        in.escape = true;
        break;
      default:
        break;
    }
  }
  return in;
}

// Runs one tick per space-separated word.
inline void run_ticks(Menu& menu, const std::string& words) {
  size_t at = 0;
  while (at < words.size()) {
    size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    if (end > at) menu.update(ui_input(words.substr(at, end - at)));
    at = end + 1;
  }
}

inline UiInput key_press(int key) {
  UiInput in;
  in.key = key;
  return in;
}

inline UiInput pad_press(uint32_t bits) {
  UiInput in;
  in.pad_pressed = bits;
  return in;
}

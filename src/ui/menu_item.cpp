/*
 * Builds menu rows by moving the given label, callables and help into a default row, and keeps a
 * page's selection on rows that can take it. Each maker fills only its kind's fields and leaves
 * the rest at their defaults, so a Header carries no help and an Info row no action. Every
 * MenuPage method tests rows through selectable(), which calls any enabled callable afresh, so the
 * same page can answer differently from one tick to the next.
 */
#include "ui/menu_item.h"

#include <utility>

MenuItem MenuItem::make_action(std::string label, std::function<void()> action, std::string help) {
  MenuItem item;
  item.kind = Kind::Action;
  item.label = std::move(label);
  item.action = std::move(action);
  item.help = std::move(help);
  return item;
}

MenuItem MenuItem::make_toggle(std::string label, std::function<bool()> get_bool,
                               std::function<void(bool)> set_bool, std::string help) {
  MenuItem item;
  item.kind = Kind::Toggle;
  item.label = std::move(label);
  item.get_bool = std::move(get_bool);
  item.set_bool = std::move(set_bool);
  item.help = std::move(help);
  return item;
}

MenuItem MenuItem::make_choice(std::string label, std::vector<std::string> choices,
                               std::function<int32_t()> get_int, std::function<void(int32_t)> set_int,
                               std::string help) {
  MenuItem item;
  item.kind = Kind::Choice;
  item.label = std::move(label);
  item.choices = std::move(choices);
  item.get_int = std::move(get_int);
  item.set_int = std::move(set_int);
  item.help = std::move(help);
  return item;
}

MenuItem MenuItem::make_slider(std::string label, int32_t min, int32_t max, int32_t step,
                               std::function<int32_t()> get_int, std::function<void(int32_t)> set_int,
                               std::function<std::string(int32_t)> format, std::string help) {
  MenuItem item;
  item.kind = Kind::Slider;
  item.label = std::move(label);
  item.min = min;
  item.max = max;
  item.step = step;
  item.get_int = std::move(get_int);
  item.set_int = std::move(set_int);
  item.format = std::move(format);
  item.help = std::move(help);
  return item;
}

MenuItem MenuItem::make_header(std::string label) {
  MenuItem item;
  item.kind = Kind::Header;
  item.label = std::move(label);
  return item;
}

MenuItem MenuItem::make_info(std::string label, std::function<std::string()> value_text) {
  MenuItem item;
  item.kind = Kind::Info;
  item.label = std::move(label);
  item.value_text = std::move(value_text);
  return item;
}

// The range checks come first, so -1 (no selection) or a past-the-end index returns false without
// touching items.
bool MenuPage::is_selectable(int32_t index) const {
  return index >= 0 && size_t(index) < items.size() && items[size_t(index)].selectable();
}

// Keeps a selection that can still be taken, else scans from the top; a page of only headers and
// info lines ends with selected at -1.
void MenuPage::validate() {
  if (is_selectable(selected)) return;
  selected = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].selectable()) {
      selected = int32_t(i);
      return;
    }
  }
}

void MenuPage::move_selection(int direction) {
  const int64_t n = int64_t(items.size());
  if (n == 0) return;
  // From "nothing selected" a step down lands on the first row and a step up
  // on the last, as if the selection sat just outside the list.
  int64_t at = selected >= 0 && selected < n ? selected : (direction > 0 ? -1 : n);
  // At most n steps, so a page with no selectable row leaves selected unchanged instead of looping
  // forever; from a valid selection the n-th step comes back to it.
  for (int64_t tries = 0; tries < n; ++tries) {
    // Adding n before the second modulo keeps the index non-negative: with n = 5, going up from
    // row 0 gives (-1 % 5 + 5) % 5 = 4, the last row.
    at = ((at + direction) % n + n) % n;
    if (items[size_t(at)].selectable()) {
      selected = int32_t(at);
      return;
    }
  }
}

int32_t MenuPage::last_selectable() const {
  // Counts down from items.size() and reads i - 1, so the unsigned index never goes below zero.
  for (size_t i = items.size(); i > 0; --i) {
    if (items[i - 1].selectable()) return int32_t(i - 1);
  }
  return -1;
}

// Checks only the range, not selectability, so a row that has since become disabled is still
// returned until validate runs.
const MenuItem* MenuPage::selected_item() const {
  return selected >= 0 && size_t(selected) < items.size() ? &items[size_t(selected)] : nullptr;
}

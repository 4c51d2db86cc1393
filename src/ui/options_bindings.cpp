/*
 * Binds keyboard keys and pad button masks to rows of the Settings record so that a non-empty
 * value moved onto a row does not stay on another binding it competes with. Each bind function
 * first checks its indices. It then gathers pointers to the competing bindings and passes them to
 * give_with_swap, which hands the row's old value to any other holder of the new one. Keys compete
 * across both players and all hotkeys. A player's pad buttons compete only with that player's
 * buttons and the hotkeys, while a hotkey's pad button competes with everything. reset_controls
 * restores defaults directly, without swapping.
 */
#include "ui/options_bindings.h"

#include <vector>

namespace {

// Index checks shared by the bind functions; an index outside 0..count-1 makes the caller return
// without touching the settings.
bool valid_player(int player) { return player >= 0 && player < kPlayers; }
bool valid_button(int button) { return button >= 0 && button < kButtons; }
bool valid_hotkey(int hotkey) { return hotkey >= 0 && hotkey < kHotkeys; }

// Every binding holding `value` other than `row` takes the row's old value,
// then the row takes `value`. An empty value (0) is never swapped around.
template <typename T>
void give_with_swap(T* row, T value, const std::vector<T*>& others) {
  // Saved before any write so displaced holders receive the row's value from before this call;
  // e.g. Up has key 5 and Down key 7: binding Down to 5 gives Up 7 and Down 5.
  const T previous = *row;
  // With value 0 the loop is skipped: the row is cleared and no other empty binding receives the
  // row's old value.
  if (value != 0) {
    // The row itself is skipped because it is also in `others`; a row that already holds `value`
    // keeps it and nothing moves.
    for (T* other : others) {
      if (other != row && *other == value) *other = previous;
    }
  }
  *row = value;
}

// Both players' button keys plus the hotkey keys, so a key can move between players and hotkeys.
// The extra six-button keys are not gathered, so they never take part in a swap. The pointers
// point into `settings` and are used at once.
std::vector<int*> all_keys(Settings& settings) {
  std::vector<int*> keys;
  for (auto& player : settings.keys) {
    for (int& key : player) keys.push_back(&key);
  }
  for (int& key : settings.hotkey_keys) keys.push_back(&key);
  return keys;
}

// The hotkey pad masks, the base list every pad swap starts from.
std::vector<uint32_t*> hotkey_pads(Settings& settings) {
  std::vector<uint32_t*> pads;
  for (uint32_t& pad : settings.hotkey_pads) pads.push_back(&pad);
  return pads;
}

}  // namespace

void bind_button_key(Settings& settings, int player, int button, int key) {
  if (!valid_player(player) || !valid_button(button)) return;
  give_with_swap(&settings.keys[size_t(player)][size_t(button)], key, all_keys(settings));
}

void bind_hotkey_key(Settings& settings, int hotkey, int key) {
  if (!valid_hotkey(hotkey)) return;
  give_with_swap(&settings.hotkey_keys[size_t(hotkey)], key, all_keys(settings));
}

void bind_button_pad(Settings& settings, int player, int button, uint32_t mask) {
  if (!valid_player(player) || !valid_button(button)) return;
  // Pads belong to one player each, so only this player's buttons count.
  std::vector<uint32_t*> others = hotkey_pads(settings);
  // Only this player's pad row is added, so the same mask can stay on both players' buttons.
  for (uint32_t& pad : settings.pads[size_t(player)]) others.push_back(&pad);
  give_with_swap(&settings.pads[size_t(player)][size_t(button)], mask, others);
}

void bind_hotkey_pad(Settings& settings, int hotkey, uint32_t mask) {
  if (!valid_hotkey(hotkey)) return;
  std::vector<uint32_t*> others = hotkey_pads(settings);
  // A hotkey competes with both players' pad buttons as well as the other hotkeys.
  for (auto& player : settings.pads) {
    for (uint32_t& pad : player) others.push_back(&pad);
  }
  give_with_swap(&settings.hotkey_pads[size_t(hotkey)], mask, others);
}

void reset_controls(Settings& settings, int player) {
  if (!valid_player(player)) return;
  // Each player has their own default keys, while both take the same default pad layout.
  settings.keys[size_t(player)] = kDefaultKeys[size_t(player)];
  settings.pads[size_t(player)] = kDefaultPads;
  // Hotkeys live on player 0's page, so only a reset of player 0 restores them.
  if (player == 0) {
    settings.hotkey_keys = kDefaultHotkeyKeys;
    settings.hotkey_pads = kDefaultHotkeyPads;
  }
  // -1 is the automatic pad slot; the Device row shows pad_index + 1, so this is its first choice.
  settings.pad_index[size_t(player)] = -1;
}

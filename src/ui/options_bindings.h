#pragma once
// Giving a key or pad button to one binding of the settings record. A key
// or button already in use elsewhere swaps: every other binding that has it
// receives the row's previous one, so nothing ends up bound twice.

#include <cstdint>

#include "settings/settings.h"

// `player` 0 or 1, `button` 0..7 in binding order, `hotkey` 0..5; out of
// range indices change nothing.
void bind_button_key(Settings& settings, int player, int button, int key);
void bind_hotkey_key(Settings& settings, int hotkey, int key);
// The button of a player swaps with that player's other pad buttons and the
// hotkey pad buttons; a hotkey's with both players' buttons and the other hotkeys.
void bind_button_pad(Settings& settings, int player, int button, uint32_t mask);
void bind_hotkey_pad(Settings& settings, int hotkey, uint32_t mask);
// The player's keys and pad buttons back to their defaults (player 0 also
// the hotkeys), and the pad slot back to "any free pad".
void reset_controls(Settings& settings, int player);

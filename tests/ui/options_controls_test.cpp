// Controls pages: rows per player, binding through the menu's capture flow
// with swaps across both players and the hotkeys, and the reset.

#include <gtest/gtest.h>

#include "devices/pad_buttons.h"
#include "options_fixture.h"
#include "ui/options_bindings.h"

namespace {

// Key codes used as plain values: Q to bind, and Escape, which cancels a capture.
constexpr int kKeyQ = 81;
constexpr int kEscape = 27;

// Selects `label` (the `nth` row of that name: 0 the keyboard row, 1 the pad
// row), confirms, lets the two ignored ticks pass and gives `input`.
void capture(Menu& menu, const std::string& label, int nth, const UiInput& input) {
  // The helper works on whichever page is on top, so the caller must have opened the controls page
  // first.
  MenuPage& page = *menu.top();
  int found = -1;
  // seen counts only rows whose label matches, because the && skips the increment otherwise; with
  // nth 1 the second "Up" row, the pad one, is found.
  for (size_t i = 0, seen = 0; i < page.items.size(); ++i) {
    if (page.items[i].label == label && int(seen++) == nth) found = int(i);
  }
  // An ASSERT in a void helper returns only from the helper; the calling test goes on with the
  // failure recorded.
  ASSERT_GE(found, 0) << label;
  page.selected = found;
  menu.update(ui_input("C"));
  ASSERT_TRUE(menu.capturing);
  run_ticks(menu, "- -");
  menu.update(input);
}

TEST(ControlsPage, RowsOfEachPlayer) {
  OptionsProbe probe;
  const OptionsRef context = probe.context();
  const MenuPage one = build_controls_page(context, 0);
  const MenuPage two = build_controls_page(context, 1);
  EXPECT_TRUE(one.wide);
  EXPECT_EQ(two.title, "Controls - Player 2");
  int one_keys = 0, one_pads = 0, two_keys = 0, two_pads = 0;
  // The conditional picks which counter to increment, so each KeyBind row is counted once, as a
  // pad row or as a key row.
  for (const MenuItem& row : one.items) {
    if (row.kind == MenuItem::Kind::KeyBind) ++(row.pad_row ? one_pads : one_keys);
  }
  for (const MenuItem& row : two.items) {
    if (row.kind == MenuItem::Kind::KeyBind) ++(row.pad_row ? two_pads : two_keys);
  }
  // Eight buttons (and player 1's six hotkeys), then X, Y, Z and Mode.
  EXPECT_EQ(one_keys, 18);
  EXPECT_EQ(one_pads, 18);
  EXPECT_EQ(two_keys, 12);
  EXPECT_EQ(two_pads, 12);
  // Player 2's page has no hotkey rows, so "Menu" is absent and row_index gives -1.
  EXPECT_EQ(row_index(two, "Menu"), -1);
  const MenuItem& device = two.items[size_t(row_index(two, "Device"))];
  // Nine choices: one Auto entry followed by slots 1 to 8.
  ASSERT_EQ(device.choices.size(), 9u);
  EXPECT_EQ(device.choices[0], "Auto (next free pad)");
  EXPECT_EQ(device.choices[8], "Slot 8 (empty)");
  EXPECT_EQ(one.items[size_t(row_index(one, "Device"))].choices[0], "Auto (first free pad)");
  EXPECT_EQ(one.items[size_t(row_index(one, "Up"))].value_string(), "K38");
  EXPECT_EQ(one.items[size_t(row_index(one, "Menu"))].help,
            "Press Enter, then the new key (a key already in use swaps). Esc always opens the menu too.");
}

TEST(ControlsPage, DeviceChoiceNamesTheSlots) {
  OptionsProbe probe;
  auto context = probe.context();
  // The suffix is asked for by slot index from 0, and slot 0 is shown as "Slot 1", so pad_index 4
  // reads "Slot 5".
  context->device_suffix = [](int slot) -> std::string {
    if (slot == 0) return " - Pad One";
    if (slot == 4) return " - Noisy Stick (ignored)";
    return " (empty)";
  };
  probe.settings.pad_index[0] = 4;
  probe.menu.open(build_controls_page(context, 0));
  const MenuItem& device = probe.menu.top()->items[size_t(row_index(*probe.menu.top(), "Device"))];
  EXPECT_EQ(device.choices[1], "Slot 1 - Pad One");
  EXPECT_EQ(shown_value(device), "Slot 5 - Noisy Stick (ignored)");
  // pad_index i sits at choice i + 1, with Auto (-1) at choice 0. Right steps 4 to 5, then to 6
  // and 7, and from 7, the last of nine choices, it wraps to -1.
  press_on(probe.menu, "Device", "R");
  EXPECT_EQ(probe.settings.pad_index[0], 5);
  press_on(probe.menu, "Device", "R");
  press_on(probe.menu, "Device", "R");
  press_on(probe.menu, "Device", "R");
  EXPECT_EQ(probe.settings.pad_index[0], -1) << "wraps to Auto";
}

TEST(ControlsPage, SixButtonPadTypeAndExtraButtons) {
  OptionsProbe probe;
  probe.menu.open(build_controls_page(probe.context(), 1));
  MenuPage& page = *probe.menu.top();
  // If the row were missing, row_index would give -1; the ASSERT stops the test before that value
  // is used as an index.
  page.selected = row_index(page, "Pad Type");
  ASSERT_GE(page.selected, 0);
  EXPECT_EQ(shown_value(page.items[size_t(page.selected)]), "3-button");
  probe.menu.update(ui_input("R"));
  // Only player 2's pad type changes, and applies counts that the change was passed on at once.
  EXPECT_EQ(probe.settings.pad_type[1], 1);
  EXPECT_EQ(probe.settings.pad_type[0], 0);
  EXPECT_GT(probe.applies, 0);
  // Mode is the fourth extra button, so its key lands in extra_keys[1][3]; X (pad) pressed with Y
  // and LB held stores only the Y bit.
  capture(probe.menu, "Mode (key)", 0, key_press(kKeyQ));
  EXPECT_EQ(probe.settings.extra_keys[1][3], kKeyQ);
  capture(probe.menu, "X (pad)", 0, pad_press(kPadBitY | kPadBitLB));
  EXPECT_EQ(probe.settings.extra_pads[1][0], kPadBitY);
  // Reset brings the extra buttons back and keeps the pad type.
  page.selected = row_index(page, "Reset to Defaults");
  probe.menu.update(ui_input("C"));
  // Player 2's extra keys come from entry 1 of kDefaultExtraKeys, while the extra pad buttons
  // share one default list.
  EXPECT_EQ(probe.settings.extra_keys[1], kDefaultExtraKeys[1]);
  EXPECT_EQ(probe.settings.extra_pads[1], kDefaultExtraPads);
  EXPECT_EQ(probe.settings.pad_type[1], 1);
}

TEST(ControlsPage, KeyCaptureBindsAndSwapsAcrossPlayers) {
  OptionsProbe probe;
  // Player 2's Start (index 7) and player 1's A (index 4) are read from the defaults, so the swap
  // is checked against whatever those are.
  const int p2_start = probe.settings.keys[1][7];
  const int p1_a = probe.settings.keys[0][4];
  probe.menu.open(build_controls_page(probe.context(), 0));
  capture(probe.menu, "A", 0, key_press(p2_start));
  EXPECT_FALSE(probe.menu.capturing);
  EXPECT_EQ(probe.settings.keys[0][4], p2_start);
  EXPECT_EQ(probe.settings.keys[1][7], p1_a) << "player 2's Start takes player 1's old A key";
  EXPECT_GT(probe.applies, 0) << "input takes the new bindings";
  EXPECT_EQ(probe.menu.top()->items[size_t(row_index(*probe.menu.top(), "A"))].value_string(),
            std::string("K").append(std::to_string(p2_start)));
}

TEST(ControlsPage, CaptureCancelsAndRefusesTheWrongDevice) {
  OptionsProbe probe;
  // A full copy of the settings is taken so the test can show that the cancelled and refused
  // captures change nothing.
  const Settings before = probe.settings;
  probe.menu.open(build_controls_page(probe.context(), 0));
  // Escape cancels on both the key row and the pad row. A pad button on a key row also ends the
  // capture without binding, while a key on a pad row keeps waiting.
  capture(probe.menu, "Up", 0, key_press(kEscape));
  EXPECT_FALSE(probe.menu.capturing);
  capture(probe.menu, "Up", 1, key_press(kEscape));
  EXPECT_FALSE(probe.menu.capturing);
  capture(probe.menu, "Up", 0, pad_press(kPadBitA));
  EXPECT_FALSE(probe.menu.capturing);
  capture(probe.menu, "Up", 1, key_press(kKeyQ));
  EXPECT_TRUE(probe.menu.capturing) << "a pad row waits for a pad button";
  EXPECT_EQ(probe.settings, before);
  // The pad row that is still waiting takes this update's pad press.
  probe.menu.update(pad_press(kPadBitY | kPadBitLB));
  EXPECT_EQ(probe.settings.pads[0][0], kPadBitY) << "the lowest newly pressed button";
}

TEST(ControlsPage, HotkeyRowsLockedWhileAchievementsAreOn) {
  OptionsProbe probe;
  probe.menu.open(build_controls_page(probe.context(), 0));
  // page is a reference into the open menu, so later reads see the rows as they stand after the
  // settings change.
  const MenuPage& page = *probe.menu.top();
  for (size_t i = 0; i < page.items.size(); ++i) {
    const MenuItem& row = page.items[i];
    // With the probe's achievements setting on, exactly the two hold hotkeys are disabled and show
    // the lock text in place of a key.
    const bool locked_kind = row.label == "Fast Forward (hold)" || row.label == "Rewind (hold)";
    EXPECT_EQ(row.disabled(), locked_kind) << row.label;
    if (locked_kind) {
      EXPECT_EQ(row.value_string(), kAchievementsLock);
    }
  }
  // Turning achievements off in the settings alone, without rebuilding the page, is enough for the
  // Fast Forward row to show its key again.
  probe.settings.achievements = false;
  EXPECT_EQ(page.items[size_t(row_index(page, "Fast Forward (hold)"))].value_string(), "K9");
}

// The swap rules on the record itself, one case per kind of row.
TEST(Bindings, SwapRules) {
  struct Case {
    const char* name;
    std::function<void(Settings&)> bind;
    std::function<void(Settings&)> expect_changes;  // applied to a fresh record
  };
  // In each swap the displaced binding gets the old value of the one being set: binding player 2's
  // button 0 to 9 hands 73, that button's previous key, to hotkey 0, which held 9.
  const Case cases[] = {
      {"button key takes a hotkey's key", [](Settings& s) { bind_button_key(s, 1, 0, 9); },
       [](Settings& s) {
         s.keys[1][0] = 9;
         s.hotkey_keys[0] = 73;
       }},
      {"hotkey key takes a button key", [](Settings& s) { bind_hotkey_key(s, 3, 90); },
       [](Settings& s) {
         s.hotkey_keys[3] = 90;
         s.keys[0][4] = 116;
       }},
      {"hotkey key takes another hotkey's key", [](Settings& s) { bind_hotkey_key(s, 2, 123); },
       [](Settings& s) {
         s.hotkey_keys[2] = 123;
         s.hotkey_keys[5] = 27;
       }},
      {"free key simply binds", [](Settings& s) { bind_button_key(s, 0, 0, 81); },
       [](Settings& s) { s.keys[0][0] = 81; }},
      {"pad button swaps within the player", [](Settings& s) { bind_button_pad(s, 0, 0, 0x2); },
       [](Settings& s) {
         s.pads[0][0] = 0x2;
         s.pads[0][1] = 0x1;
       }},
      {"pad button leaves the other player alone", [](Settings& s) { bind_button_pad(s, 1, 4, 0x10); },
       [](Settings& s) {
         s.pads[1][4] = 0x10;
         s.pads[1][5] = 0x40;
       }},
      {"pad button swaps with a hotkey", [](Settings& s) { bind_button_pad(s, 1, 7, 0x800); },
       [](Settings& s) {
         s.pads[1][7] = 0x800;
         s.hotkey_pads[0] = 0x2000;
       }},
      {"hotkey pad swaps with both players", [](Settings& s) { bind_hotkey_pad(s, 3, 0x2000); },
       [](Settings& s) {
         // A hotkey pad clash is resolved on both players' rows at once; here both players' button
         // 7 end up at 0.
         s.hotkey_pads[3] = 0x2000;
         s.pads[0][7] = 0;
         s.pads[1][7] = 0;
       }},
      {"out of range changes nothing",
       [](Settings& s) {
         // Player 2, button 8, hotkey -1 and hotkey 6 each lie outside the ranges the other cases
         // use (players 0 to 1, buttons 0 to 7, hotkeys 0 to 5), and each call leaves the record
         // as it was.
         bind_button_key(s, 2, 0, 81);
         bind_button_key(s, 0, 8, 81);
         bind_hotkey_key(s, -1, 81);
         bind_hotkey_pad(s, 6, 1);
       },
       [](Settings&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings actual;
    c.bind(actual);
    Settings expected;
    c.expect_changes(expected);
    // Only the four binding arrays are compared; other fields of the record are not checked here.
    EXPECT_EQ(actual.keys, expected.keys);
    EXPECT_EQ(actual.pads, expected.pads);
    EXPECT_EQ(actual.hotkey_keys, expected.hotkey_keys);
    EXPECT_EQ(actual.hotkey_pads, expected.hotkey_pads);
  }
}

TEST(ControlsPage, ResetToDefaults) {
  for (int player : {0, 1}) {
    SCOPED_TRACE(player);
    OptionsProbe probe;
    Settings& s = probe.settings;
    // Every binding is first set to a marker value, so the test can tell which ones the reset
    // restored and which it kept.
    for (auto& keys : s.keys) keys.fill(65);
    for (auto& pads : s.pads) pads.fill(0x100);
    s.hotkey_keys.fill(66);
    s.hotkey_pads.fill(0x200);
    s.pad_index = {3, 4};
    probe.menu.open(build_controls_page(probe.context(), player));
    press_on(probe.menu, "Reset to Defaults", "C");
    // other is the player whose page is not open; its keys, pads and pad_index must keep the
    // markers.
    const int other = 1 - player;
    EXPECT_EQ(s.keys[size_t(player)], kDefaultKeys[size_t(player)]);
    EXPECT_EQ(s.pads[size_t(player)], kDefaultPads);
    EXPECT_EQ(s.keys[size_t(other)][0], 65);
    EXPECT_EQ(s.pads[size_t(other)][0], 0x100u);
    EXPECT_EQ(s.pad_index[size_t(player)], -1);
    EXPECT_EQ(s.pad_index[size_t(other)], other == 0 ? 3 : 4);
    // Hotkeys return to their defaults only from player 1's page; player 2's page leaves them at
    // the markers.
    EXPECT_EQ(s.hotkey_keys[0], player == 0 ? kDefaultHotkeyKeys[0] : 66);
    EXPECT_EQ(s.hotkey_pads[0], player == 0 ? kDefaultHotkeyPads[0] : 0x200u);
    // The reset posts exactly one notice, lasting 2.2 seconds.
    ASSERT_EQ(probe.menu.notices.size(), 1u);
    EXPECT_EQ(probe.menu.notices[0].text, kControlsResetNotice);
    EXPECT_FLOAT_EQ(probe.menu.notices[0].duration, 2.2f);
  }
}

}  // namespace

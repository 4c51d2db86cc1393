// The keyboard between window events and ticks, and how keys and buttons
// are named.

#include <gtest/gtest.h>

#include "devices/key_names.h"
#include "devices/pad_buttons.h"
#include "input_rig.h"
#include "platform/input_backend.h"

namespace {

// Events between ticks only collect; pressed, down and last_key change when roll is called. A
// press and release inside one tick still reads as pressed.
TEST(Keyboard, ShortTapsSurviveUntilTheNextTick) {
  KeyboardState keys;
  keys.key_event('A', true);
  keys.key_event('A', false);
  // Codes 0 and 300 are dropped: after the roll, last_key is still 'A'.
  keys.key_event(0, true);
  keys.key_event(300, true);
  EXPECT_FALSE(keys.pressed('A'));
  keys.roll();
  EXPECT_TRUE(keys.pressed('A'));
  EXPECT_FALSE(keys.down('A'));
  EXPECT_EQ(keys.last_key(), 'A');
  // With no new events, the next roll clears both pressed and last_key.
  keys.roll();
  EXPECT_FALSE(keys.pressed('A'));
  EXPECT_EQ(keys.last_key(), 0);
  keys.key_event('B', true);
  keys.key_event('B', true);  // auto-repeat is not a new press
  keys.roll();
  // A down event for a key already held reads as auto-repeat, so the second roll reports no press.
  keys.key_event('B', true);
  keys.roll();
  EXPECT_FALSE(keys.pressed('B'));
  EXPECT_TRUE(keys.down('B'));
}

TEST(Keyboard, PrintScreenReleaseAloneIsAPress) {
  KeyboardState keys;
  // A release with no earlier press still counts as a press at the next roll, though the key is
  // never down.
  keys.key_event(kVkPrintScreen, false);
  keys.roll();
  EXPECT_TRUE(keys.pressed(kVkPrintScreen));
  EXPECT_FALSE(keys.down(kVkPrintScreen));
  keys.key_event(kVkPrintScreen, true);
  keys.key_event(kVkPrintScreen, false);
  keys.roll();
  EXPECT_TRUE(keys.pressed(kVkPrintScreen));
}

TEST(Keyboard, SideAndGenericModifiersTrackEachOther) {
  std::map<int, bool> system;
  // The callback answers whether the system holds a key; the generic modifier handling consults
  // it.
  KeyboardState keys([&](int vk) { return system[vk]; });
  keys.key_event(kVkRightShift, true);
  EXPECT_TRUE(keys.down(kVkShift));
  keys.key_event(kVkLeftShift, true);
  keys.key_event(kVkRightShift, false);
  EXPECT_TRUE(keys.down(kVkShift)) << "held while either side is";
  keys.key_event(kVkLeftShift, false);
  EXPECT_FALSE(keys.down(kVkShift));
  keys.roll();
  // The generic Shift was pressed during the tick, and last_key names the side pressed most
  // recently.
  EXPECT_TRUE(keys.pressed(kVkShift));
  EXPECT_EQ(keys.last_key(), kVkLeftShift);

  // A generic Ctrl reads the sides from the system...
  system[kVkRightControl] = true;
  // Right Ctrl is held in the map, so a generic Ctrl event becomes a right-side press.
  keys.key_event(kVkControl, true);
  keys.roll();
  EXPECT_TRUE(keys.down(kVkRightControl));
  EXPECT_TRUE(keys.pressed(kVkRightControl));
  EXPECT_FALSE(keys.down(kVkLeftControl));
  // ...and without any side held it stands for the left one.
  keys.key_event(kVkAlt, true);
  keys.roll();
  EXPECT_TRUE(keys.down(kVkLeftAlt));
  EXPECT_EQ(keys.last_key(), kVkLeftAlt);
}

TEST(Keyboard, ClearForgetsHeldKeys) {
  InputRig rig;
  // 38 is the Up code (see the translation cases). Clearing before the tick keeps it out of both
  // the word and key_pressed.
  rig.press_key(38);
  rig.input.clear_keyboard();
  rig.tick();
  EXPECT_EQ(rig.input.controller_word(0), 0);
  EXPECT_FALSE(rig.input.key_pressed(38));
}

TEST(Keyboard, F11IsReadable) {
  InputRig rig;
  rig.press_key(kVkF11);
  rig.tick();
  EXPECT_TRUE(rig.input.key_pressed(kVkF11));
  rig.tick();
  EXPECT_FALSE(rig.input.key_pressed(kVkF11));
}

TEST(Names, Keys) {
  struct Case {
    int vk;
    const char* name;
  };
  // 0xE9 has no name and falls back to its code in hex.
  const Case cases[] = {{0, "None"},        {9, "Tab"},  {13, "Enter"}, {97, "Num 1"},
                        {108, "Num Enter"}, {112, "F1"}, {135, "F24"},  {165, "Right Alt"},
                        {186, ";"},         {65, "A"},   {66, "B"},     {0xE9, "Key 0xE9"}};
  InputRig rig;
  for (const Case& c : cases) EXPECT_EQ(rig.input.key_name(c.vk), c.name) << c.vk;
}

TEST(Names, PadButtons) {
  EXPECT_EQ(pad_button_name(0), "None");
  EXPECT_EQ(pad_button_name(kPadBitRT), "RT");
  // With two bits set, the name is that of one of them, here A; 0x20000 is no known button and
  // reads "?".
  EXPECT_EQ(pad_button_name(kPadBitStickRight | kPadBitA), "A");
  EXPECT_EQ(pad_button_name(0x20000), "?");
  EXPECT_EQ(pad_button_name(kPadBitUp), "D-Pad Up");
}

TEST(KeyTranslation, WindowKeysKeepTheirNumbers) {
  // Keycodes and scancodes as the window system reports them.
  struct Case {
    int32_t keycode;
    int32_t scancode;
    int vk;
  };
  // Keycodes with bit 30 set carry SDL's scancode mask. Letters are taken from the keycode, so
  // scancode 29 yields Z or W depending on the layout.
  const Case cases[] = {
      {'z', 29, 'Z'},  // letters by symbol
      {'w', 29, 'W'},  // ...so another layout keeps its letters
      {'5', 34, '5'},
      {13, 40, 13},              // Enter
      {(1 << 30) | 88, 88, 13},  // keypad Enter
      {27, 41, 27},
      {(1 << 30) | 82, 82, 38},        // Up
      {(1 << 30) | 68, 68, 122},       // F11
      {(1 << 30) | 225, 225, 160},     // left Shift
      {(1 << 30) | 230, 230, 165},     // right Alt
      {(1 << 30) | 89, 89, 97},        // keypad 1
      {(1 << 30) | 70, 70, 44},        // Print Screen
      {0x40000000 | 0x101, 0x101, 0},  // a key without a number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::virtual_key_from_event(c.keycode, c.scancode), c.vk) << c.keycode;
  }
  // Each code must map to a scancode that translates back to it with keycode 0, so the scancode
  // alone recovers the key.
  for (int vk : {8, 9, 13, 27, 32, 37, 38, 44, int('A'), int('Z'), int('0'), int('9'), 96, 112, 135, 160, 165,
                 186, 222}) {
    const int32_t scancode = platform::scancode_for_virtual_key(vk);
    ASSERT_NE(scancode, 0) << vk;
    EXPECT_EQ(platform::virtual_key_from_event(0, scancode), vk) << "round trip of " << vk;
  }
}

}  // namespace

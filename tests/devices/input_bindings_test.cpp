// Controller words and hotkeys from the bindings: defaults, rebinding, the
// automatic pad choice, opposite directions and conflicts with game keys.

#include <gtest/gtest.h>

#include "devices/pad_buttons.h"
#include "input_rig.h"

namespace {

// A fresh rig per case holds one key, so the player's word carries exactly the expected bit and
// the other player's word stays zero; keys show in controller_word without a tick, unlike pads
// below.
TEST(ControllerWord, DefaultKeysOfBothPlayers) {
  struct Case {
    int player;
    int vk;
    uint16_t word;
  };
  const Case cases[] = {
      {0, 38, kWordUp},  {0, 40, kWordDown},  {0, 37, kWordLeft},  {0, 39, kWordRight},
      {0, 'Z', kWordA},  {0, 'X', kWordB},    {0, 'C', kWordC},    {0, 13, kWordStart},
      {1, 'I', kWordUp}, {1, 'K', kWordDown}, {1, 'J', kWordLeft}, {1, 'L', kWordRight},
      {1, 'U', kWordA},  {1, 'O', kWordB},    {1, 'P', kWordC},    {1, 8, kWordStart},
  };
  for (const Case& c : cases) {
    InputRig rig;
    rig.press_key(c.vk);
    EXPECT_EQ(rig.input.controller_word(c.player), c.word) << c.vk;
    EXPECT_EQ(rig.input.controller_word(1 - c.player), 0) << c.vk;
  }
}

// Pads reach the word only after tick(). The face buttons shift by one place (pad X gives A, pad A
// gives B, pad B gives C), and Y and Back carry no default game bit, so they give zero.
TEST(ControllerWord, DefaultPadButtons) {
  struct Case {
    uint16_t pad_buttons;
    uint16_t word;
  };
  const Case cases[] = {
      {platform::kPadDpadUp, kWordUp},
      {platform::kPadDpadRight, kWordRight},
      {platform::kPadX, kWordA},
      {platform::kPadA, kWordB},
      {platform::kPadB, kWordC},
      {platform::kPadStart, kWordStart},
      {platform::kPadY, 0},
      {platform::kPadBack, 0},
  };
  for (const Case& c : cases) {
    InputRig rig;
    rig.connect_pad(0, c.pad_buttons);
    rig.tick();
    EXPECT_EQ(rig.input.controller_word(0), c.word) << std::hex << c.pad_buttons;
  }
}

// Binding edits take effect through apply(). pad_index {-1, 0} fixes player 2 on slot 0, so the
// pad's Y reaches only player 2, while Z, the old A key, now gives player 1 nothing.
TEST(ControllerWord, RebindingMovesButtons) {
  InputRig rig;
  rig.settings.keys[0][4] = 'Q';       // A on Q
  rig.settings.pads[1][7] = kPadBitY;  // player 2 Start on Y
  rig.settings.pad_index = {-1, 0};
  rig.apply();
  rig.connect_pad(0, platform::kPadY);
  rig.tick();
  rig.press_key('Z');
  EXPECT_EQ(rig.input.controller_word(0), 0) << "the old key no longer counts";
  rig.press_key('Q');
  EXPECT_EQ(rig.input.controller_word(0), kWordA);
  EXPECT_EQ(rig.input.controller_word(1), kWordStart);
}

// Keys 37 and 39 are the default left and right: held together they cancel, yet 38 still shows as
// up. Adding 40 cancels the vertical pair too, leaving a zero word from four held keys, and
// players_idle still reports the ports busy.
TEST(ControllerWord, OppositeDirectionsCancel) {
  InputRig rig;
  rig.press_key(37);
  rig.press_key(39);
  rig.press_key(38);
  EXPECT_EQ(rig.input.controller_word(0), kWordUp);
  rig.press_key(40);
  EXPECT_EQ(rig.input.controller_word(0), 0);
  EXPECT_FALSE(rig.input.players_idle()) << "held keys still keep the ports busy";
}

// A pad_index of -1 is automatic. Fixed slots stay fixed even when empty, and automatic players
// take the connected slots left over in ascending order, player 1 first; with none left a player
// gets -1. Slot 4 is the controller added by add_joystick.
TEST(ControllerWord, AutomaticPadChoice) {
  struct Case {
    const char* what;
    std::array<int, 2> pad_index;
    std::vector<int> pads;        // connected pad slots 0..3
    bool joystick;                // a controller in slot 4
    std::array<int, 2> expected;  // slot per player
  };
  const Case cases[] = {
      {"player 2 holds the only pad", {-1, 0}, {0}, false, {-1, 0}},
      {"both automatic, pad and controller", {-1, -1}, {0}, true, {0, 4}},
      {"both automatic, one pad", {-1, -1}, {0}, false, {0, -1}},
      {"both automatic, pads 1 and 3", {-1, -1}, {1, 3}, false, {1, 3}},
      {"player 1 fixed on 2", {2, -1}, {0, 2}, false, {2, 0}},
      {"fixed slot that is empty", {3, -1}, {0}, false, {3, 0}},
  };
  for (const Case& c : cases) {
    InputRig rig;
    rig.settings.pad_index = c.pad_index;
    rig.apply();
    for (int pad : c.pads) rig.connect_pad(pad);
    if (c.joystick) rig.add_joystick(7);
    rig.tick();
    EXPECT_EQ(rig.input.pad_slot(0), c.expected[0]) << c.what;
    EXPECT_EQ(rig.input.pad_slot(1), c.expected[1]) << c.what;
  }
}

// Player 1 is fixed on empty slot 3 and reads nothing, so the only pad, at slot 0, goes to
// automatic player 2 and its Start lands in word 1.
TEST(ControllerWord, EmptyFixedSlotGivesNoButtons) {
  InputRig rig;
  rig.settings.pad_index = {3, -1};
  rig.apply();
  rig.connect_pad(0, platform::kPadStart);
  rig.tick();
  EXPECT_EQ(rig.input.controller_word(0), 0);
  EXPECT_EQ(rig.input.controller_word(1), kWordStart);
}

// The comments on 19660 and 22937 put the steering threshold between 0.47 and 0.61 of the travel
// beyond the dead zone. 7000 on both axes stays inside the dead zone, and with stick_as_dpad off
// even a full right push gives nothing.
TEST(ControllerWord, StickSteersOnlyWhenAllowedAndOutsideTheDeadZone) {
  struct Case {
    int16_t lx;
    int16_t ly;
    bool stick_as_dpad;
    uint16_t word;
  };
  const Case cases[] = {
      {0, 32767, true, kWordUp},     // full up (the pad counts up as positive)
      {0, -32768, true, kWordDown},  // the most negative value is clamped, not overflowed
      {-32768, 0, true, kWordLeft}, {19660, 0, true, 0},  // 0.6 raw is 0.47 after the dead zone
      {22937, 0, true, kWordRight},                       // 0.7 raw is 0.61
      {7000, 7000, true, 0},                              // inside the dead zone
      {32767, 0, false, 0},
  };
  for (const Case& c : cases) {
    InputRig rig;
    rig.settings.stick_as_dpad = c.stick_as_dpad;
    rig.apply();
    rig.connect_pad(0);
    rig.pad(0).thumb_lx = c.lx;
    rig.pad(0).thumb_ly = c.ly;
    rig.tick();
    EXPECT_EQ(rig.input.controller_word(0), c.word) << c.lx << "," << c.ly << " " << c.stick_as_dpad;
  }
}

// Start, the right shoulder and a full right trigger are all ignored in autotest mode; only key X
// shows, as B. The right trigger is the pad half of fast forward, per hotkey_text below.
TEST(ControllerWord, AutotestReadsOnlyTheKeyboard) {
  InputRig rig;
  rig.input.set_autotest(true);
  rig.connect_pad(0, platform::kPadStart | platform::kPadRightShoulder);
  rig.pad(0).right_trigger = 255;
  rig.tick();
  rig.press_key('X');
  rig.tick();
  EXPECT_EQ(rig.input.controller_word(0), kWordB);
  EXPECT_FALSE(rig.input.hotkey_held(kHotkeyFastForward)) << "pads do not trigger hotkeys in autotest mode";
}

// The pad is ticked once before the presses so its trigger starts from rest. On the trigger, 65
// counts as held and 64 does not, bracketing the threshold from both sides.
TEST(Hotkeys, DefaultsPressedAndHeld) {
  InputRig rig;
  rig.connect_pad(0);
  rig.tick();
  rig.press_key(9);  // Tab: fast forward
  rig.tick();
  EXPECT_TRUE(rig.input.hotkey_pressed(kHotkeyFastForward));
  EXPECT_TRUE(rig.input.hotkey_held(kHotkeyFastForward));
  rig.tick();
  EXPECT_FALSE(rig.input.hotkey_pressed(kHotkeyFastForward)) << "a press lasts one tick";
  EXPECT_TRUE(rig.input.hotkey_held(kHotkeyFastForward));

  rig.pad(0).left_trigger = 65;  // LT: rewind
  rig.tick();
  EXPECT_TRUE(rig.input.hotkey_pressed(kHotkeyRewind));
  rig.tick();
  EXPECT_FALSE(rig.input.hotkey_pressed(kHotkeyRewind));
  EXPECT_TRUE(rig.input.hotkey_held(kHotkeyRewind));
  rig.pad(0).left_trigger = 64;
  rig.tick();
  EXPECT_FALSE(rig.input.hotkey_held(kHotkeyRewind)) << "the trigger must pass 64";
}

TEST(Hotkeys, BindingsUsedByTheGameDisableTheHotkey) {
  InputRig rig;
  rig.settings.hotkey_keys[kHotkeyRewind] = 'I';          // player 2's Up
  rig.settings.hotkey_pads[kHotkeyQuickSave] = kPadBitA;  // a game button
  rig.settings.hotkey_keys[kHotkeyQuickSave] = 0;
  rig.apply();
  rig.connect_pad(0);
  rig.tick();
  rig.press_key('I');
  rig.pad(0).buttons = platform::kPadA;
  rig.tick();
  EXPECT_FALSE(rig.input.hotkey_pressed(kHotkeyRewind));
  EXPECT_FALSE(rig.input.hotkey_held(kHotkeyRewind));
  EXPECT_FALSE(rig.input.hotkey_pressed(kHotkeyQuickSave));
  EXPECT_EQ(rig.input.controller_word(1), kWordUp);
}

// With only a key bound, the text is that key alone, as F12 shows; with neither bound it is a
// dash. A two-bit pad mask is named by one button, not both.
TEST(Hotkeys, TextShowsKeyAndPad) {
  InputRig rig;
  EXPECT_EQ(rig.input.hotkey_text(kHotkeyFastForward), "Tab / RT");
  EXPECT_EQ(rig.input.hotkey_text(kHotkeyMenu), "Esc / Back");
  EXPECT_EQ(rig.input.hotkey_text(kHotkeyScreenshot), "F12");
  rig.settings.hotkey_keys[kHotkeyScreenshot] = 0;
  rig.settings.hotkey_keys[kHotkeyQuickLoad] = 0;
  rig.settings.hotkey_pads[kHotkeyQuickLoad] = kPadBitStickLeft | kPadBitGuide;
  rig.apply();
  EXPECT_EQ(rig.input.hotkey_text(kHotkeyScreenshot), "-");
  EXPECT_EQ(rig.input.hotkey_text(kHotkeyQuickLoad), "Guide") << "the lowest bit names a mask";
}

// Because the overshoot is carried, repeats fall due at 0.36 s into the hold and then at 0.43,
// 0.50 and 0.57 s, each met by the first tick at or past it (tick n is n × 0.016 s); timed from
// each firing instead, the later repeats would slip a tick.
TEST(UiInputTest, DirectionsRepeatWhileHeld) {
  InputRig rig;
  rig.press_key(40);
  std::vector<int> fired;
  for (int tick = 0; tick < 40; ++tick) {
    rig.tick();
    if (rig.input.build_ui_input(0.016).down) fired.push_back(tick);
  }
  // At once, after 0.36 s (23 ticks of 16 ms), then every 0.07 s carrying
  // the overshoot: 0.368, 0.432, 0.512, 0.576 s.
  EXPECT_EQ(fired, (std::vector<int>{0, 23, 27, 32, 36}));
  rig.release_key(40);
  rig.tick();
  EXPECT_FALSE(rig.input.build_ui_input(0.016).down);
  rig.press_key(40);
  rig.tick();
  EXPECT_TRUE(rig.input.build_ui_input(0.016).down) << "a new hold starts over";
}

// A pad or joystick press let go again before the next tick reaches the
// input layer only as an event; the poll sees the button up (the stick
// centred) both times.
TEST(UiInputTest, PadAndJoystickTapsBetweenTwoTicksMoveOnce) {
  // One rig serves every case: the fakes clear taps and reaches after each read, so no case leaves
  // anything behind for the next.
  InputRig rig;
  rig.settings.other_controllers = true;
  rig.apply();
  rig.connect_pad(0);
  rig.add_joystick(7);
  rig.tick();
  rig.tick(1600);  // past the joystick's noise check
  // A stick push as the events told of it: how far each way (pad layout,
  // y upward; joystick in thousandths, y downward).
  struct Reach {
    int32_t x_low, x_high, y_low, y_high;
  };
  struct Case {
    const char* name;
    bool joystick;
    uint16_t pad_tap;
    uint64_t joystick_buttons;
    uint8_t hat;
    Reach reach;
    bool UiInput::*expected;  // nullptr: too small a push to move anything
  };
  // The cases bracket each threshold: on the pad, 30000 up moves but a 12000 nudge does not; on
  // the joystick, 800 and 1000 move but 400 does not. Joystick buttons form a bit mask, so the
  // value 2 is button 1.
  const Case cases[] = {
      {"pad d-pad down", false, platform::kPadDpadDown, 0, 0, {}, &UiInput::down},
      {"pad d-pad left", false, platform::kPadDpadLeft, 0, 0, {}, &UiInput::left},
      {"pad A", false, platform::kPadA, 0, 0, {}, &UiInput::confirm},
      {"pad B", false, platform::kPadB, 0, 0, {}, &UiInput::back},
      {"pad stick up", false, 0, 0, 0, {0, 0, 0, 30000}, &UiInput::up},
      {"pad stick left", false, 0, 0, 0, {-32768, 0, 0, 0}, &UiInput::left},
      {"pad stick nudged down", false, 0, 0, 0, {0, 0, -12000, 0}, nullptr},
      {"hat up", true, 0, 0, platform::kHatTapUp, {}, &UiInput::up},
      {"hat right", true, 0, 0, platform::kHatTapRight, {}, &UiInput::right},
      {"joystick button 1 (A)", true, 0, 2, 0, {}, &UiInput::confirm},
      {"joystick stick down", true, 0, 0, 0, {0, 0, 0, 1000}, &UiInput::down},
      {"joystick stick right", true, 0, 0, 0, {0, 800, 0, 0}, &UiInput::right},
      {"joystick stick nudged left", true, 0, 0, 0, {-400, 0, 0, 0}, nullptr},
  };
  for (const Case& c : cases) {
    if (c.joystick) {
      FakeJoystick* joystick = rig.devices.joystick(7);
      joystick->state.tapped_buttons = c.joystick_buttons;
      joystick->state.tapped_hat = c.hat;
      joystick->state.x_low = c.reach.x_low;
      joystick->state.x_high = c.reach.x_high;
      joystick->state.y_low = c.reach.y_low;
      joystick->state.y_high = c.reach.y_high;
    } else {
      platform::PadState& pad = rig.pad(0);
      pad.tapped = c.pad_tap;
      pad.thumb_lx_low = int16_t(c.reach.x_low);
      pad.thumb_lx_high = int16_t(c.reach.x_high);
      pad.thumb_ly_low = int16_t(c.reach.y_low);
      pad.thumb_ly_high = int16_t(c.reach.y_high);
    }
    // The stick's position is left centred, so any move here comes from the tap and reach record
    // alone; the second tick, after the fakes cleared that record, must give nothing.
    rig.tick(100);
    const UiInput ui = rig.input.build_ui_input(0.1);
    if (c.expected) {
      EXPECT_TRUE(ui.*c.expected) << c.name;
    }
    const int moves = int(ui.up) + int(ui.down) + int(ui.left) + int(ui.right);
    // Confirm and back are not directions, so for them and for the too-small pushes no direction
    // may be set.
    const bool is_move = c.expected && c.expected != &UiInput::confirm && c.expected != &UiInput::back;
    EXPECT_EQ(moves, is_move ? 1 : 0) << c.name;
    rig.tick(100);
    const UiInput after = rig.input.build_ui_input(0.1);
    EXPECT_FALSE(after.up || after.down || after.left || after.right || after.confirm || after.back)
        << c.name << ": a tap counts once and does not repeat";
  }
}

// A stick held over several ticks steps once, then repeats as a held
// direction does; how far it went (which includes where it is) adds no
// step of its own.
TEST(UiInputTest, HeldStickReachAddsNoExtraStep) {
  // Each tick sets both position and reach, as a poll would while held. Five 16 ms ticks, 80 ms in
  // all, stay inside the 0.36 s repeat delay seen above, so any second step could only come from
  // the reach.
  InputRig rig;
  rig.connect_pad(0);
  rig.tick();
  int steps = 0;
  for (int i = 0; i < 5; ++i) {
    platform::PadState& pad = rig.pad(0);
    pad.thumb_ly = 32767;
    pad.thumb_ly_high = 32767;
    rig.tick(16);
    steps += int(rig.input.build_ui_input(0.016).up);
  }
  EXPECT_EQ(steps, 1) << "within the repeat delay a held stick moves once";
}

TEST(UiInputTest, TapsBetweenTwoTicksMoveOnceEach) {
  InputRig rig;
  // Pressed and released before the tick reads the keyboard (a 10 fps menu).
  for (int vk : {38, 40, 37, 39}) {
    // The key goes down and up before the tick, so the poll never sees it held; the one step must
    // come from the press alone.
    rig.press_key(vk);
    rig.release_key(vk);
    rig.tick(100);
    const UiInput ui = rig.input.build_ui_input(0.1);
    const bool moved[4] = {ui.up, ui.down, ui.left, ui.right};
    EXPECT_EQ(int(moved[0]) + int(moved[1]) + int(moved[2]) + int(moved[3]), 1) << vk;
    // Maps the keys to up, down, left and right in the order the loop presses them.
    EXPECT_TRUE(moved[vk == 38 ? 0 : vk == 40 ? 1 : vk == 37 ? 2 : 3]) << vk;
    rig.tick(100);
    const UiInput after = rig.input.build_ui_input(0.1);
    EXPECT_FALSE(after.up || after.down || after.left || after.right) << "no repeat after a tap";
  }
  // Released and pressed again within one tick while held: a second step.
  rig.press_key(40);
  rig.tick();
  EXPECT_TRUE(rig.input.build_ui_input(0.016).down);
  // A release and press inside one tick must count as a new press, even though the key is down at
  // both ticks.
  rig.release_key(40);
  rig.press_key(40);
  rig.tick();
  EXPECT_TRUE(rig.input.build_ui_input(0.016).down);
  rig.tick();
  EXPECT_FALSE(rig.input.build_ui_input(0.016).down) << "then the repeat delay starts over";
}

TEST(UiInputTest, MenuActionsFromPadAndKeys) {
  // Pad A confirms by default and means back when menu_confirm_right is set, while pad_pressed
  // still reports its bit and the game word still reads B.
  for (bool confirm_right : {false, true}) {
    InputRig rig;
    rig.settings.menu_confirm_right = confirm_right;
    rig.apply();
    rig.connect_pad(0);
    rig.tick();
    rig.pad(0).buttons = platform::kPadA;
    rig.tick();
    UiInput ui = rig.input.build_ui_input(0.016);
    EXPECT_EQ(ui.confirm, !confirm_right);
    EXPECT_EQ(ui.back, confirm_right);
    EXPECT_EQ(ui.pad_pressed, kPadBitA);
    EXPECT_TRUE(rig.input.pad_last_used());
    rig.tick();
    ui = rig.input.build_ui_input(0.016);
    EXPECT_FALSE(ui.confirm || ui.back) << "only a new press counts";
    EXPECT_EQ(rig.input.controller_word(0), kWordB) << "games keep their bindings";
  }
  // 13 confirms and is reported as the key, but not while kVkLeftAlt is held; 27 and 34 pressed
  // together give escape and page down in the same tick.
  InputRig rig;
  rig.press_key(13);
  rig.tick();
  UiInput ui = rig.input.build_ui_input(0.016);
  EXPECT_TRUE(ui.confirm);
  EXPECT_EQ(ui.key, 13);
  EXPECT_FALSE(rig.input.pad_last_used());
  rig.release_key(13);
  rig.press_key(kVkLeftAlt);
  rig.press_key(13);
  rig.tick();
  EXPECT_FALSE(rig.input.build_ui_input(0.016).confirm) << "Alt+Enter is not a confirm";
  rig.press_key(27);
  rig.press_key(34);
  rig.tick();
  ui = rig.input.build_ui_input(0.016);
  EXPECT_TRUE(ui.escape);
  EXPECT_TRUE(ui.page_down);
}

TEST(UiInputTest, MouseOnlyInTheLauncher) {
  InputRig rig;
  // Button 1 becomes a tap at its coordinates, button 3 becomes back and the wheel count passes
  // through; each build_ui_input consumes what was given, so a call with the first flag false
  // drops those clicks for good.
  rig.input.mouse_button(1, 40, 50);
  rig.input.mouse_wheel(2);
  rig.input.mouse_button(3, 0, 0);
  UiInput ui = rig.input.build_ui_input(0.016, {true, true});
  EXPECT_TRUE(ui.tap);
  EXPECT_EQ(ui.tap_x, 40);
  EXPECT_EQ(ui.tap_y, 50);
  EXPECT_EQ(ui.wheel, 2);
  EXPECT_TRUE(ui.back);
  ui = rig.input.build_ui_input(0.016, {true, true});
  EXPECT_FALSE(ui.tap || ui.back) << "mouse data is consumed every tick";
  rig.input.mouse_button(1, 1, 1);
  rig.input.mouse_button(3, 0, 0);
  ui = rig.input.build_ui_input(0.016, {false, true});
  EXPECT_FALSE(ui.tap || ui.back);
  EXPECT_FALSE(rig.input.build_ui_input(0.016, {true, true}).tap) << "outside the launcher it is dropped";
}

}  // namespace

namespace {

// The extra keys give their bits only once that player's pad_type is 1, and apply() alone updates
// the word from keys already held, with no tick in between.
TEST(ControllerWord, SixButtonExtrasOnlyForASixButtonPad) {
  struct Case {
    int player;
    int vk;
    uint16_t word;
  };
  const Case cases[] = {
      {0, 'A', kWordX}, {0, 'S', kWordY}, {0, 'D', kWordZ}, {0, 'Q', kWordMode},
      {1, '7', kWordX}, {1, '8', kWordY}, {1, '9', kWordZ}, {1, '0', kWordMode},
  };
  for (const Case& c : cases) {
    InputRig rig;
    rig.press_key(c.vk);
    EXPECT_EQ(rig.input.controller_word(c.player), 0) << c.vk << ": three-button pad";
    rig.settings.pad_type[size_t(c.player)] = 1;
    rig.apply();
    EXPECT_EQ(rig.input.controller_word(c.player), c.word) << c.vk;
    EXPECT_EQ(rig.input.controller_word(1 - c.player), 0) << c.vk;
  }
  // A hotkey on an extra button's key is a game key once the pad has six buttons.
  InputRig rig;
  rig.settings.hotkey_keys[3] = 'S';  // quick save
  rig.apply();
  rig.press_key('S');
  rig.tick();
  EXPECT_TRUE(rig.input.hotkey_pressed(3));
  // Once player 1 has six buttons, S is player 1's Y, so quick save stops reporting pressed
  // straight after apply().
  rig.settings.pad_type[0] = 1;
  rig.apply();
  EXPECT_FALSE(rig.input.hotkey_pressed(3));
}

}  // namespace

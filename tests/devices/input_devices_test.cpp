// The eight device slots: pads coming and going, other controllers found by
// scans, listed once, and ignored while they send random presses.

#include <gtest/gtest.h>

#include "devices/pad_buttons.h"
#include "input_rig.h"

namespace {

TEST(PadSlots, NamesFollowTheKindOfPad) {
  struct Case {
    int subtype;
    const char* name;
  };
  const Case cases[] = {{1, "Xbox Controller #2"}, {2, "Racing Wheel #2"}, {3, "Arcade Stick #2"},
                        {4, "Flight Stick #2"},    {5, "Dance Pad #2"},    {7, "Guitar #2"},
                        {8, "Drum Kit #2"},        {19, "Arcade Pad #2"},  {-1, "Xbox Controller #2"}};
  for (const Case& c : cases) {
    InputRig rig;
    rig.devices.subtypes[1] = c.subtype;
    rig.connect_pad(1);
    rig.tick();
    EXPECT_EQ(rig.input.device(1).name, c.name);
  }
}

TEST(PadSlots, AbsentPadsAreLookedAtOncePerSecondUnlessDevicesChange) {
  InputRig rig;
  rig.tick(100);
  // Plugged in without a device-change report: found within a second.
  platform::PadState state;
  state.buttons = platform::kPadA;
  rig.devices.pads[0] = state;
  rig.tick(500);
  EXPECT_FALSE(rig.input.device(0).present);
  rig.tick(500);
  EXPECT_TRUE(rig.input.device(0).present);
  EXPECT_EQ(rig.input.device(0).buttons_pressed, kPadBitA) << "the first poll reports every held button";
  rig.tick();
  EXPECT_EQ(rig.input.device(0).buttons_pressed, 0u);

  rig.devices.pads[0].reset();
  rig.tick();
  EXPECT_FALSE(rig.input.device(0).present);
  EXPECT_EQ(rig.input.controller_word(0), 0);
  rig.devices.pads[0] = state;
  rig.tick(100);
  EXPECT_FALSE(rig.input.device(0).present);
  rig.input.device_change(rig.now);
  rig.tick(1);
  EXPECT_TRUE(rig.input.device(0).present) << "a device change makes empty slots eligible at once";
}

TEST(JoystickSlots, ScanFillsSlotsAndListsPadsOnlyOnce) {
  InputRig rig;
  rig.add_joystick(10, 0x045E, 0x028E, true);   // a pad: read through the pad slots
  rig.add_joystick(11, 0x045E, 0x028E, false);  // the same hardware seen the generic way
  rig.add_joystick(12);
  rig.devices.joysticks.back().info.name = "";
  rig.devices.joysticks.back().info.product_name = "Product Twelve";
  rig.add_joystick(13, 0x1234, 0x0001);
  rig.tick();
  EXPECT_EQ(rig.input.device(4).name, "Product Twelve");
  EXPECT_EQ(rig.input.device(5).name, "Stick 13");
  EXPECT_FALSE(rig.input.device(6).present);
  EXPECT_FALSE(rig.input.device(9).present) << "slots past the eighth read empty";

  // Unplugging the first keeps the second in its slot; a newcomer takes a
  // slot that was free before the scan, and the gone one is emptied after it.
  rig.devices.joysticks.erase(rig.devices.joysticks.begin() + 2);
  rig.add_joystick(14, 0x1234, 0x0002);
  rig.tick();
  EXPECT_FALSE(rig.input.device(4).present);
  EXPECT_EQ(rig.input.device(5).name, "Stick 13");
  EXPECT_EQ(rig.input.device(6).name, "Stick 14");
  EXPECT_EQ(rig.devices.open_joysticks.size(), 2u);
}

TEST(JoystickSlots, ScansHappenAtTheNextTickAndAgainLater) {
  InputRig rig;
  rig.input.device_change(rig.now);
  rig.tick();
  // Arrives after the first scan, without a report of its own.
  FakeJoystick late;
  late.info.instance = 20;
  late.info.name = "Late";
  rig.devices.joysticks.push_back(late);
  rig.tick(1000);
  EXPECT_FALSE(rig.input.device(4).present);
  rig.tick(500);
  EXPECT_TRUE(rig.input.device(4).present);
}

TEST(JoystickSlots, ButtonsHatAndStick) {
  struct Case {
    uint64_t raw;
    uint32_t hat;
    int32_t x, y;
    uint32_t bits;
  };
  const Case cases[] = {
      {1u << 0, platform::kHatCentred, 0, 0, kPadBitX},
      {1u << 1, platform::kHatCentred, 0, 0, kPadBitA},
      {1u << 9, platform::kHatCentred, 0, 0, kPadBitStart},
      {1u << 12, platform::kHatCentred, 0, 0, kPadBitGuide},
      {1u << 13, platform::kHatCentred, 0, 0, 0},
      {0, 0, 0, 0, kPadBitUp},
      {0, 4500, 0, 0, kPadBitUp | kPadBitRight},
      {0, 18000, 0, 0, kPadBitDown},
      {0, 27000, 0, 0, kPadBitLeft},
      {0, 31500, 0, 0, kPadBitLeft | kPadBitUp},
      {0, 0xFFFFFFFF, 0, 0, 0},
      {0, platform::kHatCentred, 0, -1000, kPadBitStickUp},
      {0, platform::kHatCentred, 570, 0, 0},  // 0.57 is 0.494 after the dead zone of 0.15
      {0, platform::kHatCentred, 100, 100, 0},
      {0, platform::kHatCentred, 700, 0, kPadBitStickRight},
  };
  for (const Case& c : cases) {
    InputRig rig;
    FakeJoystick& j = rig.add_joystick(30);
    j.state.buttons = c.raw;
    j.state.hat = c.hat;
    j.state.x = c.x;
    j.state.y = c.y;
    rig.tick();
    EXPECT_EQ(rig.input.device(4).buttons, c.bits)
        << std::hex << c.raw << " " << std::dec << c.hat << " " << c.x;
    EXPECT_EQ(rig.input.device(4).raw_buttons, c.raw);
  }
}

TEST(JoystickSlots, OtherControllersCanBeSwitchedOff) {
  InputRig rig;
  rig.settings.other_controllers = false;
  rig.apply();
  rig.add_joystick(40).state.buttons = 1u << 9;
  rig.tick();
  EXPECT_TRUE(rig.input.device(4).present);
  EXPECT_TRUE(rig.input.device(4).ignored);
  EXPECT_EQ(rig.input.device(4).buttons, 0u);
  EXPECT_EQ(rig.input.controller_word(0), 0);
}

// A controller that flips six or more buttons many times a second is
// ignored until it has been quiet for three whole seconds.
TEST(NoisyDevices, RandomPressesAreIgnoredUntilQuiet) {
  InputRig rig;
  FakeJoystick* j = &rig.add_joystick(50);
  rig.tick();
  int64_t second_start = rig.now;
  // 64 ticks of 16 ms: each flips six buttons, 384 transitions.
  for (int i = 0; i < 64; ++i) {
    j = rig.devices.joystick(50);
    j->state.buttons = (i % 2) ? 0x3F : 0;
    rig.tick();
  }
  EXPECT_GE(rig.now - second_start, 1000);
  EXPECT_TRUE(rig.input.device(4).ignored);
  EXPECT_EQ(rig.input.device(4).buttons, 0u);
  EXPECT_EQ(rig.input.controller_word(0), 0);

  // Held still (with Start down): the second that holds the change is not
  // quiet, then three quiet seconds are needed.
  rig.devices.joystick(50)->state.buttons = 1u << 9;
  for (int i = 0; i < 150; ++i) rig.tick(16);
  EXPECT_TRUE(rig.input.device(4).ignored) << "2.4 s of quiet is not enough";
  bool trusted_again = false;
  for (int i = 0; i < 200 && !trusted_again; ++i) {
    rig.tick(16);
    trusted_again = !rig.input.device(4).ignored;
    if (trusted_again) {
      EXPECT_EQ(rig.input.device(4).buttons_pressed, 0u) << "the baseline poll presses nothing";
      EXPECT_EQ(rig.input.device(4).buttons, kPadBitStart);
    }
  }
  EXPECT_TRUE(trusted_again);
  EXPECT_EQ(rig.input.controller_word(0), kWordStart);
}

TEST(NoisyDevices, BusyButFewButtonsIsFine) {
  InputRig rig;
  rig.add_joystick(60);
  // Five buttons hammered: plenty of transitions but not random noise.
  for (int i = 0; i < 130; ++i) {
    rig.devices.joystick(60)->state.buttons = (i % 2) ? 0x1F : 0;
    rig.tick();
  }
  EXPECT_FALSE(rig.input.device(4).ignored);
}

}  // namespace

// Input on the real platform backend: virtual game controllers and
// joysticks attached through SDL, and key events taken from SDL's event
// queue the way the window hands them over. Runs headless.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "devices/input.h"
#include "devices/pad_buttons.h"

namespace {

// Each test builds a fresh Input on the real SDL backend. TearDown closes every handle the test
// opened and detaches all virtual joysticks, so no device carries over into the next test.
class SdlControllers : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dummy driver must be chosen before Input is constructed, because the next assertion
    // shows that construction has already initialised SDL's game controller subsystem. Passing 1
    // overwrites any inherited value.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    input_ = std::make_unique<Input>();
    ASSERT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), Uint32(SDL_INIT_GAMECONTROLLER));
    // Settings go in before startup, the same order InputRig uses, and startup gets the fixture
    // clock, which starts at 0.
    input_->apply_settings(settings_);
    input_->startup(now_);
  }
  void TearDown() override {
    // Handles are closed before Input goes away. The detach loop then keeps removing index 0,
    // because each detach shifts the remaining devices down.
    for (SDL_Joystick* joystick : opened_) SDL_JoystickClose(joystick);
    input_.reset();
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
  }

  // Attaches a virtual device and opens it so the test can move its controls.
  SDL_Joystick* attach(bool game_controller, uint16_t vendor, uint16_t product, const char* name) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    // A game controller gets every standard axis and button and no hat. The generic kind gets two
    // axes, sixteen buttons and one hat, which is enough for the button 9 and hat checks below.
    desc.type = game_controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = game_controller ? SDL_CONTROLLER_AXIS_MAX : 2;
    desc.nbuttons = game_controller ? SDL_CONTROLLER_BUTTON_MAX : 16;
    desc.nhats = game_controller ? 0 : 1;
    desc.vendor_id = vendor;
    desc.product_id = product;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    // Kept so TearDown can close it; a test that closes a handle itself must also remove it from
    // here.
    opened_.push_back(joystick);
    return joystick;
  }

  // Queued key events are handed to Input before begin_tick, so a key pushed with key() counts in
  // the very tick that follows.
  void tick(int64_t ms = 16) {
    now_ += ms;
    // The window drains events; here the test does it, translating keys as
    // the window's event handling does.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        input_->window_key_event(event.key.keysym.sym, event.key.keysym.scancode, event.type == SDL_KEYDOWN);
      }
    }
    input_->begin_tick(now_);
  }

  // The event only waits in SDL's queue; Input sees it when tick drains the queue.
  void key(SDL_Keycode keycode, SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = keycode;
    event.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }

  Settings settings_;
  int64_t now_ = 0;
  std::unique_ptr<Input> input_;
  std::vector<SDL_Joystick*> opened_;
};

TEST_F(SdlControllers, PadAndKeyboardDriveBothPlayers) {
  SDL_Joystick* pad = attach(true, 0x1234, 0x5678, "Virtual Pad");
  tick();
  ASSERT_TRUE(input_->device(0).present);
  // The slot's name comes from the kind of pad plus a 1-based number, not from the name given to
  // SDL.
  EXPECT_EQ(input_->device(0).name, "Xbox Controller #1");

  // Defaults: the pad's X, A, B are the console's A, B, C; player 2 on keys.
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_X, 1);
  // With default bindings, pad X and B are the console's A and C, so player 1's word is A|C while
  // buttons_pressed keeps the pad's own bits.
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
  key(SDLK_i, SDL_SCANCODE_I, true);
  key(SDLK_u, SDL_SCANCODE_U, true);
  tick();
  EXPECT_EQ(input_->controller_word(0), kWordA | kWordC);
  EXPECT_EQ(input_->controller_word(1), kWordUp | kWordA);
  EXPECT_EQ(input_->device(0).buttons_pressed, kPadBitX | kPadBitB);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_X, 0);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 0);
  key(SDLK_i, SDL_SCANCODE_I, false);
  key(SDLK_u, SDL_SCANCODE_U, false);
  tick();
  EXPECT_EQ(input_->controller_word(0), 0);
  EXPECT_EQ(input_->controller_word(1), 0);

  // Rebinding: player 2 takes the pad with Start on Y, player 1 keeps keys.
  settings_.pad_index = {-1, 0};
  // Entry 7 of player 2's pad table is the one read as Start, as controller_word(1) shows below.
  settings_.pads[1][7] = kPadBitY;
  input_->apply_settings(settings_);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 1);
  key(SDLK_z, SDL_SCANCODE_Z, true);
  tick();
  EXPECT_EQ(input_->controller_word(0), kWordA);
  EXPECT_EQ(input_->controller_word(1), kWordStart);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 0);

  // Triggers and the stick's dead zone.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  // 19660/32767 is about 0.6. After the dead zone, stick_x still exceeds 0.4, yet player 2's word
  // gets no direction.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 19660);  // 0.6: inside after scaling
  tick();
  // A fully pulled right trigger holds fast-forward under the default settings.
  EXPECT_TRUE(input_->hotkey_held(kHotkeyFastForward));
  EXPECT_EQ(input_->controller_word(1), 0);
  EXPECT_GT(input_->device(0).stick_x, 0.4f);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // full up
  tick();
  EXPECT_EQ(input_->controller_word(1), kWordUp);
  // This is about -0.18 of full travel, which the pad path still treats as rest, so stick_y reads
  // exactly 0 and Up is let go.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -6000);  // resting
  tick();
  EXPECT_EQ(input_->controller_word(1), 0);
  EXPECT_EQ(input_->device(0).stick_y, 0.0f);
}

TEST_F(SdlControllers, UnpluggedPadEmptiesItsSlotAndComesBack) {
  attach(true, 0x1234, 0x5678, "Virtual Pad");
  tick();
  ASSERT_TRUE(input_->device(0).present);
  // Closed and dropped from opened_ first, so TearDown does not close the same handle a second
  // time.
  SDL_JoystickClose(opened_.back());
  opened_.pop_back();
  SDL_JoystickDetachVirtual(0);
  tick();
  EXPECT_FALSE(input_->device(0).present);
  attach(true, 0x1234, 0x5678, "Virtual Pad");
  tick();
  EXPECT_TRUE(input_->device(0).present) << "a hot-plug is noticed at once";
}

TEST_F(SdlControllers, OtherJoysticksAndTheirNoise) {
  // Attached with unknown type, it is no game controller, so it lands in slot 4 rather than a pad
  // slot.
  SDL_Joystick* stick = attach(false, 0x0F0D, 0x0092, "Virtual Stick");
  tick();
  ASSERT_TRUE(input_->device(4).present);
  EXPECT_EQ(input_->device(4).name, "Virtual Stick");
  EXPECT_FALSE(input_->device(0).present) << "a joystick is not a pad";

  // Button 9 is Start, the hat steers, both players automatic: player 1.
  SDL_JoystickSetVirtualButton(stick, 9, 1);
  SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_LEFTUP);
  tick();
  // Left-up on the hat sets both Up and Left in player 1's word.
  EXPECT_EQ(input_->controller_word(0), kWordStart | kWordUp | kWordLeft);
  SDL_JoystickSetVirtualHat(stick, 0, SDL_HAT_CENTERED);
  SDL_JoystickSetVirtualButton(stick, 9, 0);

  // Random presses over eight buttons for a second: ignored.
  for (int i = 0; i < 70; ++i) {
    // Seventy 16 ms ticks span 1120 ms, and (i + button) % 2 flips every one of the eight buttons
    // on every tick.
    for (int button = 0; button < 8; ++button)
      SDL_JoystickSetVirtualButton(stick, button, Uint8((i + button) % 2));
    tick();
  }
  EXPECT_TRUE(input_->device(4).ignored);
  EXPECT_EQ(input_->controller_word(0), 0);
  for (int button = 0; button < 8; ++button) SDL_JoystickSetVirtualButton(stick, button, 0);
  SDL_JoystickSetVirtualButton(stick, 9, 1);
  // This allows up to 260 ticks, about 4.2 s, with Start held still; the loop stops at the first
  // tick the device is no longer ignored.
  for (int i = 0; i < 260 && input_->device(4).ignored; ++i) tick();
  EXPECT_FALSE(input_->device(4).ignored) << "quiet for three seconds";
  EXPECT_EQ(input_->controller_word(0), kWordStart);
}

TEST_F(SdlControllers, PadSeenAsJoystickIsListedOnce) {
  attach(true, 0x045E, 0x028E, "Virtual Pad");
  // The same vendor and product attached a second time as a generic joystick must not fill a
  // joystick slot.
  attach(false, 0x045E, 0x028E, "Same Pad Generic");
  tick();
  EXPECT_TRUE(input_->device(0).present);
  for (int slot = 4; slot < kDeviceSlots; ++slot) EXPECT_FALSE(input_->device(slot).present) << slot;
}

}  // namespace

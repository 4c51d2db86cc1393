// Feeds the window system's own events in and checks what comes out of
// Window::poll_event.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_video.h"
#include "platform/keys.h"
#include "platform/window.h"

namespace {

using platform::Event;
using platform::EventType;

// A fixture that opens a hidden 32 by 32 window on the headless driver, so each test reads back
// only the events it pushes itself.
class EventTranslationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_headless_video();
    platform::WindowConfig config;
    config.title = "events";
    config.client_width = 32;
    config.client_height = 32;
    config.visible = false;
    std::string error;
    ASSERT_TRUE(window_.create(config, &error)) << error;
    // Called after create, once the context's libraries are loaded, so that they stay mapped until
    // the process ends.
    pin_loaded_libraries();
    // Drains any events queued while the window was being created, so the counts in the tests
    // below start from an empty queue.
    Event ignored;
    while (window_.poll_event(&ignored)) {
    }
  }

  // Collects every translated event in arrival order until poll_event reports nothing left.
  std::vector<Event> drain() {
    std::vector<Event> events;
    Event event;
    while (window_.poll_event(&event)) events.push_back(event);
    return events;
  }

  platform::Window window_;
};

// Builds a key event by hand; the pressed state follows the type, so a key-up is always released
// and a key-down pressed.
SDL_Event key_event(Uint32 type, SDL_Keycode keycode, SDL_Scancode scancode, Uint16 mod, bool repeat) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = keycode;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  return event;
}

TEST_F(EventTranslationTest, KeysKeepCodesModifiersAndRepeat) {
  SDL_Event down = key_event(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false);
  // Left and right modifier bits fold to side-free flags: LALT gives kModAlt, RALT with LSHIFT
  // gives kModAlt | kModShift, and RCTRL with LGUI gives kModCtrl | kModGui.
  SDL_Event held = key_event(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT | KMOD_LSHIFT, true);
  SDL_Event up = key_event(SDL_KEYUP, SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL | KMOD_LGUI, false);
  SDL_PushEvent(&down);
  SDL_PushEvent(&held);
  SDL_PushEvent(&up);
  std::vector<Event> events = drain();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, EventType::kKeyDown);
  EXPECT_EQ(events[0].keycode, platform::kKeyReturn);
  EXPECT_EQ(events[0].scancode, SDL_SCANCODE_RETURN);
  EXPECT_EQ(events[0].modifiers, platform::kModAlt);
  EXPECT_FALSE(events[0].repeat);
  EXPECT_TRUE(events[1].repeat);
  EXPECT_EQ(events[1].modifiers, platform::kModAlt | platform::kModShift);
  EXPECT_EQ(events[2].type, EventType::kKeyUp);
  // The keycode of a letter key is compared with the plain character, so letters come through as
  // their character codes.
  EXPECT_EQ(events[2].keycode, 'z');
  EXPECT_EQ(events[2].modifiers, platform::kModCtrl | platform::kModGui);
}

TEST_F(EventTranslationTest, MouseButtonsMotionAndWheelDirection) {
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_RIGHT;
  button.button.x = 12;
  button.button.y = 7;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 30;
  motion.motion.y = 31;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  wheel.wheel.preciseY = 1.5f;
  // The flipped copy differs only in its direction field, so the two wheel events must come out
  // with opposite signs.
  SDL_Event flipped = wheel;
  flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  for (SDL_Event* event : {&button, &motion, &wheel, &flipped}) SDL_PushEvent(event);
  std::vector<Event> events = drain();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].type, EventType::kMouseButtonDown);
  EXPECT_EQ(events[0].button, platform::kMouseRight);
  EXPECT_EQ(events[0].x, 12);
  EXPECT_EQ(events[0].y, 7);
  EXPECT_EQ(events[1].type, EventType::kMouseMove);
  EXPECT_EQ(events[1].x, 30);
  EXPECT_EQ(events[2].type, EventType::kMouseWheel);
  // The fractional preciseY of 1.5, not the integer y of 1, is what reaches wheel_y.
  EXPECT_FLOAT_EQ(events[2].wheel_y, 1.5f);
  // A flipped wheel is turned back, so "away from the user" is always positive.
  EXPECT_FLOAT_EQ(events[3].wheel_y, -1.5f);
}

TEST_F(EventTranslationTest, WindowEventsAndQuit) {
  struct Case {
    Uint8 sdl_event;
    int data1, data2;
    EventType expect;
  };
  // Only the resize and move entries carry data. The checks after the loop read them as events 1
  // and 2, so the order of this table matters.
  const Case cases[] = {
      {SDL_WINDOWEVENT_CLOSE, 0, 0, EventType::kClose},
      {SDL_WINDOWEVENT_SIZE_CHANGED, 640, 360, EventType::kResized},
      {SDL_WINDOWEVENT_MOVED, -20, 15, EventType::kMoved},
      {SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, EventType::kFocusLost},
      {SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, EventType::kFocusGained},
      {SDL_WINDOWEVENT_MINIMIZED, 0, 0, EventType::kMinimized},
      {SDL_WINDOWEVENT_RESTORED, 0, 0, EventType::kRestored},
  };
  for (const Case& c : cases) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = c.sdl_event;
    event.window.data1 = c.data1;
    event.window.data2 = c.data2;
    SDL_PushEvent(&event);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  std::vector<Event> events = drain();
  // Each window event becomes exactly one platform event, and the quit pushed last arrives last.
  ASSERT_EQ(events.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(events[i].type, cases[i].expect) << i;
  EXPECT_EQ(events[1].width, 640);
  EXPECT_EQ(events[1].height, 360);
  EXPECT_EQ(events[2].x, -20);
  EXPECT_EQ(events[2].y, 15);
  EXPECT_EQ(events.back().type, EventType::kQuit);
}

}  // namespace

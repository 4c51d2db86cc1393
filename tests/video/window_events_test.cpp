/*
 * Tests route_window_event, which turns one platform Event and a WindowEventContext into a
 * WindowResponse and updates the PointerState it is given by reference. The key and mouse helpers
 * fill only the fields the router reads for that kind of event. Each test covers one family of
 * events: the fullscreen shortcut and key edges, closing, focus, window geometry and devices,
 * mouse activation in the launcher, and pending clicks and wheel. PointerState carries over
 * between calls within a test, so the order of calls in each test is part of what it checks.
 */
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "video/window_events.h"

namespace {

using platform::Event;
using platform::EventType;

// The scancode is fixed at 40 so that the Alt+Enter test can check that key edges pass the
// scancode through unchanged.
Event key(EventType type, int32_t keycode, uint16_t modifiers = 0, bool repeat = false) {
  Event event;
  event.type = type;
  event.keycode = keycode;
  event.scancode = 40;
  event.modifiers = modifiers;
  event.repeat = repeat;
  return event;
}

// The button defaults to 0 for moves, which carry no button.
Event mouse(EventType type, int x, int y, int button = 0) {
  Event event;
  event.type = type;
  event.x = x;
  event.y = y;
  event.button = button;
  return event;
}

// One context and one pointer serve every case in order. A fresh Alt+Return or Alt+keypad Enter
// toggles fullscreen and is swallowed (kNone). A repeat of the held combination is passed on as an
// ordinary key down and does not toggle again. Shift added to Alt still toggles, while Return
// without Alt or Alt with another key are plain key downs.
TEST(WindowEventsTest, AltEnterTogglesOnceWhileHeld) {
  PointerState pointer;
  WindowEventContext context;
  struct Case {
    Event event;
    bool toggle;
    KeyEdge key;
  };
  const Case cases[] = {
      {key(EventType::kKeyDown, platform::kKeyReturn, platform::kModAlt), true, KeyEdge::kNone},
      {key(EventType::kKeyDown, platform::kKeyReturn, platform::kModAlt, true), false, KeyEdge::kDown},
      {key(EventType::kKeyDown, platform::kKeyKeypadEnter, platform::kModAlt), true, KeyEdge::kNone},
      {key(EventType::kKeyDown, platform::kKeyReturn), false, KeyEdge::kDown},
      {key(EventType::kKeyDown, platform::kKeyReturn, platform::kModAlt | platform::kModShift), true,
       KeyEdge::kNone},
      {key(EventType::kKeyDown, 'a', platform::kModAlt), false, KeyEdge::kDown},
      {key(EventType::kKeyUp, platform::kKeyReturn, platform::kModAlt), false, KeyEdge::kUp},
  };
  for (const Case& c : cases) {
    WindowResponse response = route_window_event(c.event, context, pointer);
    EXPECT_EQ(response.toggle_fullscreen, c.toggle) << c.event.keycode << " repeat " << c.event.repeat;
    EXPECT_EQ(response.key, c.key) << c.event.keycode;
    // Only events that reach the game as key edges carry keycode and scancode; swallowed toggles
    // report kNone, so their fields are not checked.
    if (c.key != KeyEdge::kNone) {
      EXPECT_EQ(response.keycode, c.event.keycode);
      EXPECT_EQ(response.scancode, 40);
    }
  }
}

// A close, a quit or Alt+F4 each stops the loop and reports no key edge, so the game never sees
// the F4 press; F4 without Alt does not stop.
TEST(WindowEventsTest, ClosingEndsTheLoop) {
  PointerState pointer;
  for (const Event& event : {Event{EventType::kClose}, Event{EventType::kQuit},
                             key(EventType::kKeyDown, platform::kKeyF4, platform::kModAlt)}) {
    WindowResponse response = route_window_event(event, {}, pointer);
    EXPECT_TRUE(response.stop_running);
    EXPECT_EQ(response.key, KeyEdge::kNone);
  }
  EXPECT_FALSE(route_window_event(key(EventType::kKeyDown, platform::kKeyF4), {}, pointer).stop_running);
}

TEST(WindowEventsTest, FocusLossClearsKeysOutsideAutotest) {
  PointerState pointer;
  // With both context flags false, losing focus reports an inactive window and asks for held keys
  // to be cleared. Setting the second flag, which the test name ties to autotest, keeps them, and
  // gaining focus never clears them.
  WindowResponse lost = route_window_event(Event{EventType::kFocusLost}, {false, false}, pointer);
  EXPECT_TRUE(lost.activation_changed);
  EXPECT_FALSE(lost.active);
  EXPECT_TRUE(lost.clear_keyboard);
  EXPECT_FALSE(route_window_event(Event{EventType::kFocusLost}, {false, true}, pointer).clear_keyboard);
  WindowResponse gained = route_window_event(Event{EventType::kFocusGained}, {}, pointer);
  EXPECT_TRUE(gained.activation_changed);
  EXPECT_TRUE(gained.active);
  EXPECT_FALSE(gained.clear_keyboard);
}

TEST(WindowEventsTest, ResizeMoveAndDevices) {
  PointerState pointer;
  Event resize{EventType::kResized};
  resize.width = 800;
  resize.height = 500;
  WindowResponse response = route_window_event(resize, {}, pointer);
  EXPECT_TRUE(response.resized);
  EXPECT_EQ(response.width, 800);
  EXPECT_EQ(response.height, 500);
  // A resize with a zero dimension is not reported at all.
  resize.width = 0;
  EXPECT_FALSE(route_window_event(resize, {}, pointer).resized);
  // Each of these event types raises its own single flag, for the caller to act on.
  EXPECT_TRUE(route_window_event(Event{EventType::kMoved}, {}, pointer).remember_display);
  EXPECT_TRUE(route_window_event(Event{EventType::kDevicesChanged}, {}, pointer).rescan_devices);
  EXPECT_TRUE(route_window_event(Event{EventType::kDisplaysChanged}, {}, pointer).displays_changed);
  EXPECT_TRUE(route_window_event(Event{EventType::kMouseEntered}, {}, pointer).update_cursor);
}

TEST(WindowEventsTest, LauncherMouseBecomesActiveOnRealMovement) {
  PointerState pointer;
  // The first context flag marks the launcher, which is the only context in which moves can
  // activate the mouse.
  WindowEventContext launcher{true, false};
  // The first position only sets the reference; the same position again is
  // no movement (a window appearing under a still mouse).
  EXPECT_FALSE(route_window_event(mouse(EventType::kMouseMove, 10, 10), launcher, pointer).update_cursor);
  EXPECT_FALSE(pointer.mouse_active);
  EXPECT_FALSE(route_window_event(mouse(EventType::kMouseMove, 10, 10), launcher, pointer).update_cursor);
  EXPECT_FALSE(pointer.mouse_active);
  // A one-pixel change counts as real movement and activates the mouse; update_cursor is raised
  // only on that change, so the later move to 30 reports false.
  EXPECT_TRUE(route_window_event(mouse(EventType::kMouseMove, 11, 10), launcher, pointer).update_cursor);
  EXPECT_TRUE(pointer.mouse_active);
  EXPECT_FALSE(route_window_event(mouse(EventType::kMouseMove, 30, 10), launcher, pointer).update_cursor);

  PointerState in_game;
  // Outside the launcher, moves never activate the mouse, but last_x still follows each one.
  route_window_event(mouse(EventType::kMouseMove, 1, 1), {}, in_game);
  route_window_event(mouse(EventType::kMouseMove, 5, 5), {}, in_game);
  EXPECT_FALSE(in_game.mouse_active);
  EXPECT_EQ(in_game.last_x, 5);
}

TEST(WindowEventsTest, ClicksAndWheelArePending) {
  PointerState pointer;
  // Button presses are kept in PointerState as pending clicks with their position; a left click
  // activates the mouse only in the launcher context.
  route_window_event(mouse(EventType::kMouseButtonDown, 120, 45, platform::kMouseLeft), {}, pointer);
  EXPECT_TRUE(pointer.left_click);
  EXPECT_EQ(pointer.left_x, 120);
  EXPECT_EQ(pointer.left_y, 45);
  EXPECT_FALSE(pointer.mouse_active);
  route_window_event(mouse(EventType::kMouseButtonDown, 3, 4, platform::kMouseLeft), {true, false}, pointer);
  EXPECT_TRUE(pointer.mouse_active);
  route_window_event(mouse(EventType::kMouseButtonDown, 0, 0, platform::kMouseRight), {}, pointer);
  EXPECT_TRUE(pointer.right_click);

  Event wheel{EventType::kMouseWheel};
  wheel.wheel_y = 1;  // one notch away from the user
  route_window_event(wheel, {}, pointer);
  route_window_event(wheel, {}, pointer);
  wheel.wheel_y = -0.5f;
  route_window_event(wheel, {}, pointer);
  // The wheel adds up with its sign turned: -1 - 1 + 0.5 gives -1.5.
  EXPECT_FLOAT_EQ(pointer.wheel, -1.5f);
}

}  // namespace

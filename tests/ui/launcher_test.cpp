/*
 * Tests Launcher's focus and input logic: targets 0 to 2 are the game cards and higher targets are
 * the buttons of the row beneath, each update turns one UiInput into a LauncherAction (Kind::None
 * when nothing happens), and animate eases each target's focus level toward the selection. Pointer
 * tests lay out rectangles by hand, so launcher_target_at and update are checked without drawing
 * anything.
 */
#include "ui/launcher.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Kind = LauncherAction::Kind;
constexpr std::array<bool, 3> kAllFound = {true, true, true};

// Sets exactly the one bool named by the pointer to member, so the tables can name a key as
// &UiInput::left.
UiInput key(bool UiInput::*field) {
  UiInput input;
  input.*field = true;
  return input;
}

// Coordinates are truncated to int before the launcher sees them.
UiInput tap(float x, float y) {
  UiInput input;
  input.tap = true;
  input.tap_x = int(x);
  input.tap_y = int(y);
  return input;
}

// Cards 100 wide at y 0..100, buttons 50 wide at y 200..220.
Launcher laid_out() {
  Launcher launcher;
  // Card i spans x 120i to 120i+100, leaving 20-wide gaps; button i spans 60i to 60i+50, so button
  // 4 covers x 240 to 290.
  for (int i = 0; i < kLauncherCards; ++i) launcher.card_rect[size_t(i)] = RectF{float(i) * 120, 0, 100, 100};
  for (int i = 0; i < kLauncherButtons; ++i)
    launcher.button_rect[size_t(i)] = RectF{float(i) * 60, 200, 50, 20};
  return launcher;
}

TEST(LauncherKeys, MovesWithinTwoRowsWithoutWrapping) {
  struct Case {
    int from;
    bool UiInput::*key;
    int to;
  };
  // Each case starts fresh. Left and right stop at a row's ends (0 and 2 among cards, 3 and 8
  // among buttons), down from any card lands on target 6, down from the button row and up from the
  // card row do nothing, and right from 5 steps to 6.
  const std::vector<Case> cases = {
      {0, &UiInput::left, 0},  {0, &UiInput::right, 1}, {2, &UiInput::right, 2}, {1, &UiInput::left, 0},
      {3, &UiInput::left, 3},  {8, &UiInput::right, 8}, {3, &UiInput::right, 4}, {7, &UiInput::left, 6},
      {0, &UiInput::down, 6},  {2, &UiInput::down, 6},  {6, &UiInput::down, 6},  {1, &UiInput::up, 1},
      {5, &UiInput::right, 6},
  };
  for (const Case& c : cases) {
    Launcher launcher;
    launcher.focus(c.from);
    launcher.update(key(c.key), 0.016f, kAllFound);
    EXPECT_EQ(launcher.selected_card, c.to) << "from " << c.from;
  }
}

TEST(LauncherKeys, UpFromAButtonReturnsToTheLastCard) {
  Launcher launcher;
  launcher.focus(2);
  launcher.update(key(&UiInput::down), 0.016f, kAllFound);
  launcher.update(key(&UiInput::left), 0.016f, kAllFound);
  launcher.update(key(&UiInput::left), 0.016f, kAllFound);
  ASSERT_EQ(launcher.selected_card, kTargetOptions);
  // Up from a button goes back to last_card, the card that was left with down, not to whatever
  // card stands above the button.
  launcher.update(key(&UiInput::up), 0.016f, kAllFound);
  EXPECT_EQ(launcher.selected_card, 2);
  EXPECT_EQ(launcher.last_card, 2);
}

TEST(LauncherKeys, ConfirmActivatesAndBackAsksBeforeQuitting) {
  struct Case {
    int target;
    Kind kind;
    int slot;
  };
  // Only a card gives a slot, its own index; every button action carries -1.
  for (const Case& c : std::vector<Case>{{1, Kind::StartGame, 1},
                                         {kTargetOtherRom, Kind::OtherRom, -1},
                                         {kTargetOptions, Kind::Options, -1},
                                         {kTargetAchievements, Kind::Achievements, -1},
                                         {kTargetCredits, Kind::Credits, -1},
                                         {kTargetQuit, Kind::Quit, -1}}) {
    Launcher launcher;
    launcher.focus(c.target);
    const LauncherAction action = launcher.update(key(&UiInput::confirm), 0.016f, kAllFound);
    EXPECT_EQ(action.kind, c.kind) << c.target;
    EXPECT_EQ(action.slot, c.slot) << c.target;
  }
  Launcher launcher;
  // Escape and back never quit at once; both ask first with ConfirmQuit.
  EXPECT_EQ(launcher.update(key(&UiInput::escape), 0.016f, kAllFound).kind, Kind::ConfirmQuit);
  EXPECT_EQ(launcher.update(key(&UiInput::back), 0.016f, kAllFound).kind, Kind::ConfirmQuit);
}

TEST(LauncherKeys, MusicPlayerOpensTheFirstFoundGameFromTheLastCard) {
  struct Case {
    int last_card;
    std::array<bool, 3> found;
    Kind kind;
    int slot;
  };
  const std::vector<Case> cases = {
      {0, {false, false, true}, Kind::MusicPlayer, 2}, {1, {true, false, false}, Kind::MusicPlayer, 0},
      {1, {true, true, false}, Kind::MusicPlayer, 1},  {2, {true, true, true}, Kind::MusicPlayer, 2},
      {0, {false, false, false}, Kind::Notice, -1},
  };
  for (const Case& c : cases) {
    Launcher launcher;
    // The card focused first becomes last_card and stays so while focus moves to the Music Player
    // button. When that slot was found it is used (last 1 with slots 0 and 1 found gives 1);
    // otherwise a found slot is taken (last 0 with only slot 2 found gives 2); with none found a
    // Notice comes back.
    launcher.focus(c.last_card);
    launcher.focus(kTargetMusicPlayer);
    const LauncherAction action = launcher.update(key(&UiInput::confirm), 0.016f, c.found);
    EXPECT_EQ(action.kind, c.kind);
    EXPECT_EQ(action.slot, c.slot);
    if (c.kind == Kind::Notice) {
      EXPECT_EQ(action.text, "No ROMs found");
    }
  }
}

TEST(LauncherPointer, CardsNeedTwoClicksButtonsOne) {
  Launcher launcher = laid_out();
  // A first tap on an unfocused card only moves the focus; a second tap on the same card starts
  // its slot.
  EXPECT_EQ(launcher.update(tap(150, 50), 0.016f, kAllFound).kind, Kind::None);
  EXPECT_EQ(launcher.selected_card, 1);
  const LauncherAction second = launcher.update(tap(150, 50), 0.016f, kAllFound);
  EXPECT_EQ(second.kind, Kind::StartGame);
  EXPECT_EQ(second.slot, 1);

  // x 310 is inside button 5, target 8, which acts on the first tap; last_card keeps card 1 from
  // the earlier click.
  EXPECT_EQ(launcher.update(tap(310, 210), 0.016f, kAllFound).kind, Kind::Quit);
  EXPECT_EQ(launcher.selected_card, kTargetQuit);
  EXPECT_EQ(launcher.last_card, 1);
}

TEST(LauncherPointer, HitTestingEdgesGapsAndLinks) {
  Launcher launcher = laid_out();
  struct Case {
    float x, y;
    int target;
  };
  // Rectangles hold their left and top edges but not the right and bottom: x 100 is already past
  // card 0 and y 220 below the buttons, while x 110 and x 55 fall in gaps and give -1.
  for (const Case& c : std::vector<Case>{{0, 0, 0},
                                         {99.5f, 99.5f, 0},
                                         {100, 50, -1},
                                         {110, 50, -1},
                                         {120, 0, 1},
                                         {339, 99, 2},
                                         {0, 200, 3},
                                         {289, 219, 7},
                                         {289, 220, -1},
                                         {55, 210, -1}}) {
    EXPECT_EQ(launcher_target_at(launcher, c.x, c.y), c.target) << c.x << "," << c.y;
  }
  // A click on nothing changes nothing.
  launcher.focus(2);
  EXPECT_EQ(launcher.update(tap(110, 50), 0.016f, kAllFound).kind, Kind::None);
  EXPECT_EQ(launcher.selected_card, 2);

  // link_rect is tested before the cards, so a tap inside both opens the support page.
  launcher.link_rect = RectF{0, 0, 30, 30};  // over the first card: the link wins
  const LauncherAction link = launcher.update(tap(10, 10), 0.016f, kAllFound);
  EXPECT_EQ(link.kind, Kind::OpenSupportPage);
  EXPECT_EQ(link.text, "Opened Patreon in your browser");
  launcher.badge_rect = RectF{200, 0, 30, 30};
  EXPECT_EQ(launcher.update(tap(210, 10), 0.016f, kAllFound).kind, Kind::OpenReleasePage);
}

TEST(LauncherAnimation, FocusLevelsEaseByTwelveTimesTheTick) {
  Launcher launcher;
  launcher.focus_level[0] = 1.0f;
  launcher.focus(1);
  // The easing factor is 12 times the tick, 12 * 0.05 = 0.6: level 0 moves from 1 to 0.4 and level
  // 1 from 0 to 0.6.
  launcher.animate(0.05f);  // factor 0.6
  EXPECT_NEAR(launcher.focus_level[0], 0.4f, 1e-5);
  EXPECT_NEAR(launcher.focus_level[1], 0.6f, 1e-5);
  launcher.animate(0.25f);  // factor capped at 1
  EXPECT_FLOAT_EQ(launcher.focus_level[0], 0.0f);
  EXPECT_FLOAT_EQ(launcher.focus_level[1], 1.0f);
  for (int i = 2; i < kLauncherTargets; ++i) EXPECT_FLOAT_EQ(launcher.focus_level[size_t(i)], 0.0f);
}

TEST(LauncherAnimation, OutOfRangeFocusIsIgnored) {
  Launcher launcher;
  launcher.focus(1);
  // A target outside 0 to kLauncherTargets - 1 leaves the focus where it was.
  launcher.focus(kLauncherTargets);
  launcher.focus(-1);
  EXPECT_EQ(launcher.selected_card, 1);
}

}  // namespace

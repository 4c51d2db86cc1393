/*
 * Keeps the launcher's focus and turns one tick of input into a LauncherAction for the caller to
 * carry out. update() handles the input in a fixed order: back or escape asks for a quit
 * confirmation, a tap goes through click(), and anything else moves the focus and may confirm it.
 * click() hit-tests the link, the badge, the cards and then the buttons against the rectangles
 * that the drawing code last stored in the Launcher, so a click can only hit what has already been
 * drawn. focus() is the single place that changes `selected_card` and `last_card`, and animate()
 * then eases each highlight level toward that choice.
 */
#include "ui/launcher.h"

#include <algorithm>

namespace {

// Easing rate per second. At 60 ticks a second, dt is about 0.0167, so the step is 12 × 0.0167 ≈
// 0.2, and each tick closes a fifth of the remaining gap.
constexpr float kFocusSpeed = 12.0f;

bool is_card(int target) { return target >= 0 && target < kLauncherCards; }

}  // namespace

bool rect_contains(RectF rect, float x, float y) {
  // The rectangle is half-open, so a point on the right or bottom edge misses. An empty rectangle
  // never matches, so a cleared link or badge rectangle takes no clicks.
  return !rect.empty() && x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
}

int launcher_target_at(const Launcher& launcher, float x, float y) {
  // Cards are tested before buttons, so a point inside both counts as a card.
  for (int i = 0; i < kLauncherCards; ++i) {
    if (rect_contains(launcher.card_rect[size_t(i)], x, y)) return i;
  }
  for (int i = 0; i < kLauncherButtons; ++i) {
    // Buttons map to targets after the cards. For example, button 2 gives 3 + 2 = 5, which is
    // kTargetAchievements.
    if (rect_contains(launcher.button_rect[size_t(i)], x, y)) return kLauncherCards + i;
  }
  return -1;
}

void Launcher::focus(int target) {
  // An out-of-range target changes neither field, so `last_card` always keeps naming a real card.
  if (target < 0 || target >= kLauncherTargets) return;
  selected_card = target;
  if (is_card(target)) last_card = target;
}

LauncherAction Launcher::activate(int target, const std::array<bool, kLauncherCards>& rom_found) const {
  LauncherAction action;
  if (is_card(target)) {
    action.kind = LauncherAction::Kind::StartGame;
    action.slot = target;
    return action;
  }
  switch (target) {
    case kTargetOtherRom:
      action.kind = LauncherAction::Kind::OtherRom;
      break;
    case kTargetOptions:
      action.kind = LauncherAction::Kind::Options;
      break;
    case kTargetAchievements:
      action.kind = LauncherAction::Kind::Achievements;
      break;
    case kTargetMusicPlayer:
      // Searches every card once, starting at `last_card` and wrapping around. For example, with
      // last_card 2 and rom_found {true, false, false}, slot 2 fails and slot 0 is picked.
      for (int step = 0; step < kLauncherCards; ++step) {
        const int slot = (last_card + step) % kLauncherCards;
        if (rom_found[size_t(slot)]) {
          action.kind = LauncherAction::Kind::MusicPlayer;
          action.slot = slot;
          return action;
        }
      }
      // No game has a ROM, so the action becomes a timed notice instead of opening the player.
      action.kind = LauncherAction::Kind::Notice;
      action.text = kNoRomsFound;
      break;
    case kTargetCredits:
      action.kind = LauncherAction::Kind::Credits;
      break;
    case kTargetQuit:
      action.kind = LauncherAction::Kind::Quit;
      break;
    // An unknown target leaves kind None and slot -1.
    default:
      break;
  }
  return action;
}

void Launcher::move(const UiInput& input) {
  int target = selected_card;
  // Two rows without wrap-around: 0..2 on top, the buttons below.
  if (input.left && target != 0 && target != kTargetOtherRom) target -= 1;
  if (input.right && target != 2 && target != kTargetQuit) target += 1;
  // Down from any card always lands on the Music Player button, whichever column the card is in.
  if (input.down && is_card(target)) target = kTargetMusicPlayer;
  // Up from any button returns to the card that had the focus last, not to the card above it.
  if (input.up && !is_card(target)) target = last_card;
  focus(target);
}

LauncherAction Launcher::click(float x, float y, const std::array<bool, kLauncherCards>& rom_found) {
  LauncherAction action;
  if (rect_contains(link_rect, x, y)) {
    action.kind = LauncherAction::Kind::OpenSupportPage;
    action.text = kOpenedSupportPage;
    return action;
  }
  if (rect_contains(badge_rect, x, y)) {
    action.kind = LauncherAction::Kind::OpenReleasePage;
    return action;
  }
  // A point over nothing returns the default None action, and the focus stays where it was.
  const int target = launcher_target_at(*this, x, y);
  if (target < 0) return action;
  // A card needs a first click to take the focus; buttons act at once.
  const bool act = !is_card(target) || target == selected_card;
  // The focus moves even when the click does not act. This is why a second click on the same card
  // starts it.
  focus(target);
  return act ? activate(target, rom_found) : action;
}

LauncherAction Launcher::update(const UiInput& input, float dt,
                                const std::array<bool, kLauncherCards>& rom_found) {
  LauncherAction action;
  // Back and escape take priority: during that tick a tap is ignored and the focus does not move.
  if (input.back || input.escape) {
    action.kind = LauncherAction::Kind::ConfirmQuit;
  } else if (input.tap) {
    action = click(float(input.tap_x), float(input.tap_y), rom_found);
  } else {
    move(input);
    // Confirm activates the target chosen after this tick's movement.
    if (input.confirm) action = activate(selected_card, rom_found);
  }
  // Easing runs on every path, including ticks that return an action.
  animate(dt);
  return action;
}

void Launcher::animate(float dt) {
  // A negative dt is treated as 0. The step is capped at 1, so a long frame snaps straight to the
  // goal and cannot overshoot it.
  const float step = std::min(1.0f, kFocusSpeed * std::max(0.0f, dt));
  for (int i = 0; i < kLauncherTargets; ++i) {
    const float goal = i == selected_card ? 1.0f : 0.0f;
    float& level = focus_level[size_t(i)];
    // Exponential approach. With step 0.2, a newly focused target's level goes 0 → 0.2 → 0.36 →
    // 0.488 and so on.
    level += (goal - level) * step;
  }
}

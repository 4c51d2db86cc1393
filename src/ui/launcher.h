#pragma once
// The launcher's focus and input: three game cards and five buttons, moved
// between with keys, pads and clicks, with an eased highlight per target.
// The App turns the returned action into starting a game, opening a page or
// quitting; nothing here knows about sessions or windows.

#include <array>
#include <string>

#include "devices/ui_input.h"
#include "video/picture_layout.h"

// Focus targets: 0..2 the cards, then the buttons left to right.
enum LauncherTarget : int {
  kTargetOtherRom = 3,
  kTargetOptions = 4,
  kTargetAchievements = 5,
  kTargetMusicPlayer = 6,
  kTargetCredits = 7,
  kTargetQuit = 8,
};
constexpr int kLauncherCards = 3;
constexpr int kLauncherButtons = 6;
constexpr int kLauncherTargets = kLauncherCards + kLauncherButtons;

inline constexpr const char* kLauncherButtonLabels[kLauncherButtons] = {
    "Play Other ROM…", "Options", "Achievements", "Music Player", "Credits", "Quit"};
inline constexpr const char* kNoRomsFound = "No ROMs found";
inline constexpr const char* kOpenedSupportPage = "Opened Patreon in your browser";
constexpr float kLauncherNoticeSeconds = 2.2f;

struct LauncherAction {
  enum class Kind {
    None,
    StartGame,  // `slot`
    OtherRom,   // the page for any other ROM file
    Options,
    Achievements,
    MusicPlayer,  // `slot`: the first game with a ROM, from the last card on
    Credits,
    Quit,         // at once
    ConfirmQuit,  // ask "Quit?" first
    OpenSupportPage,
    OpenReleasePage,
    Notice,  // `text` for kLauncherNoticeSeconds
  };
  Kind kind = Kind::None;
  int slot = -1;
  std::string text;
};

class Launcher {
 public:
  int selected_card = 0;  // 0..7, see LauncherTarget
  int last_card = 0;      // the card that had the focus last
  std::array<float, kLauncherTargets> focus_level = {};
  // Geometry as last drawn, for clicks.
  std::array<RectF, kLauncherCards> card_rect = {};
  std::array<RectF, kLauncherButtons> button_rect = {};
  RectF link_rect;   // empty while the support link is not drawn
  RectF badge_rect;  // empty while no update badge is drawn

  // Puts the focus on a target (cards also become the last card); out of
  // range targets are ignored.
  void focus(int target);

  // One tick: keys, pads and clicks, then the highlight easing. `rom_found`
  // tells the music player which games it can open.
  LauncherAction update(const UiInput& input, float dt, const std::array<bool, kLauncherCards>& rom_found);

  // What activating a target does.
  LauncherAction activate(int target, const std::array<bool, kLauncherCards>& rom_found) const;

  // Eases every focus level toward 1 for the focused target, 0 for the rest.
  void animate(float dt);

 private:
  LauncherAction click(float x, float y, const std::array<bool, kLauncherCards>& rom_found);
  void move(const UiInput& input);
};

// The target under a point, -1 when none (cards first, then buttons).
int launcher_target_at(const Launcher& launcher, float x, float y);
bool rect_contains(RectF rect, float x, float y);

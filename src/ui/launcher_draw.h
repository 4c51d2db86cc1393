#pragma once
// Draws the launcher: backdrop, title and tagline, the update badge, the
// three cards (cover, live preview or ROM status, and their texts), the
// button row and the hint; and records the geometry clicks are tested on.

#include <array>
#include <functional>
#include <string>

#include "ui/launcher.h"
#include "ui/launcher_cards.h"
#include "ui/launcher_layout.h"
#include "ui/launcher_pictures.h"

class Overlay;

struct LauncherScene {
  int width = 0;
  int height = 0;
  int menu_style = 0;  // 0 Theatre, 1 Classic
  std::array<LauncherCard, kLauncherCards> cards;
  std::array<bool, kLauncherCards> has_preview = {};
  bool covers = false;        // the `covers` setting
  bool background = false;    // the `background` setting
  bool cover_fill = false;    // "Fill the Frame"
  std::string newer_version;  // a newer release's display text, empty when none
  float notice_level = 0;
  double time = 0;  // running clock, seconds
  // Draws a slot's live preview into the picture area (the game picture
  // keeps its own aspect inside it).
  std::function<void(int slot, RectF area)> draw_preview;
};

// Whether a card shows its cover (and so runs no preview).
bool card_shows_cover(const LauncherScene& scene, const LauncherPictures& pictures, int slot);

LauncherGeometry draw_launcher(Overlay& overlay, Launcher& launcher, LauncherPictures& pictures,
                               const LauncherScene& scene);

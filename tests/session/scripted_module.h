#pragma once
// A game module whose answers a test sets: how wide it may go, whether it
// lets a configuration change now, and the widescreen report of each frame.
// It counts the calls the session makes so the tests can see the order.

#include <deque>
#include <string>

#include "games/game_module.h"

class ScriptedModule final : public GameModule {
 public:
  std::string id() const override { return module_id; }
  std::string title() const override { return "Scripted"; }
  std::string starring() const override { return ""; }
  std::string year() const override { return "2024"; }
  int max_wide() const override { return wide_limit; }
  float audio_gain() const override { return gain; }
  uint32_t rom_crc() const override { return 0; }
  std::string rom_label() const override { return "the scripted ROM"; }
  std::string header_names() const override { return "SCRIPTED"; }
  uint32_t accent_color() const override { return 0xFF00FF00; }

  void apply_config(MegaDrive&, const GameConfig& cfg) const override {
    ++applies;
    last_applied = cfg;
  }
  bool can_apply_now(const MegaDrive&, const GameConfig&) const override {
    ++apply_questions;
    return allow_apply;
  }
  void before_frame(MegaDrive&, const GameConfig& cfg) const override {
    ++frames_before;
    last_before = cfg;
  }
  void after_frame(MegaDrive&, const GameConfig&, WideView& view) const override {
    // The session must hand over a cleared report every frame.
    if (view.active || view.black_left || view.black_right || view.split_line || view.bar_black ||
        view.dim_left || view.dim_right) {
      ++dirty_reports;
    }
    if (!views.empty()) {
      view = views.front();
      if (views.size() > 1) views.pop_front();
    }
  }

  std::vector<CheatDef> cheats() const override { return {}; }
  std::vector<LevelEntry> levels() const override { return {}; }
  bool start_level(MegaDrive&, const GameConfig&, int, int) const override { return false; }
  std::vector<JukeboxTrack> tracks() const override { return {}; }
  void jukebox_boot(MegaDrive&) const override {}
  void play_track(MegaDrive&, int) const override {}
  void stop_sound(MegaDrive&) const override {}
  std::vector<AchievementDef> achievements() const override { return {}; }
  void check_achievements(const MegaDrive&, AchievementTracker&) const override {}

  // What the test sets.
  std::string module_id = "scr";
  int wide_limit = 108;
  float gain = 1.0f;
  bool allow_apply = true;
  // Reports handed out one per frame; the last one repeats.
  mutable std::deque<WideView> views;

  // What the test reads.
  mutable int applies = 0;
  mutable int apply_questions = 0;
  mutable int frames_before = 0;
  mutable int dirty_reports = 0;
  mutable GameConfig last_applied;
  mutable GameConfig last_before;
};

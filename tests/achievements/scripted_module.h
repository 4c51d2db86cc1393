#pragma once
// A game module whose achievement check does whatever the test scripted for
// the next frame, so the engine's rules can be tried without a real game.

#include <functional>
#include <string>
#include <vector>

#include "achievements/achievement_tracker.h"
#include "games/game_module.h"

class ScriptedModule final : public GameModule {
 public:
  ScriptedModule(std::string id, std::vector<AchievementDef> defs)
      : id_(std::move(id)), defs_(std::move(defs)) {}

  // Runs inside the next check only; frames after it report nothing.
  mutable std::function<void(const MegaDrive&, AchievementTracker&)> next_check;
  mutable int checks = 0;

  std::string id() const override { return id_; }
  std::string title() const override { return id_; }
  std::string starring() const override { return {}; }
  std::string year() const override { return "1994"; }
  uint32_t rom_crc() const override { return 0; }
  std::string rom_label() const override { return {}; }
  std::string header_names() const override { return {}; }
  uint32_t accent_color() const override { return 0xFFFFFFFF; }
  void apply_config(MegaDrive&, const GameConfig&) const override {}
  bool can_apply_now(const MegaDrive&, const GameConfig&) const override { return true; }
  void before_frame(MegaDrive&, const GameConfig&) const override {}
  void after_frame(MegaDrive&, const GameConfig&, WideView&) const override {}
  std::vector<CheatDef> cheats() const override { return {}; }
  std::vector<LevelEntry> levels() const override { return {}; }
  bool start_level(MegaDrive&, const GameConfig&, int, int) const override { return false; }
  std::vector<JukeboxTrack> tracks() const override { return {}; }
  void jukebox_boot(MegaDrive&) const override {}
  void play_track(MegaDrive&, int) const override {}
  void stop_sound(MegaDrive&) const override {}
  std::vector<AchievementDef> achievements() const override { return defs_; }
  void check_achievements(const MegaDrive& md, AchievementTracker& tracker) const override {
    checks += 1;
    auto check = std::move(next_check);
    next_check = nullptr;
    if (check) check(md, tracker);
  }

 private:
  std::string id_;
  std::vector<AchievementDef> defs_;
};

// A list in the shape of one game's: index -> {id, goal, bits}.
inline std::vector<AchievementDef> scripted_defs(const std::string& prefix,
                                                 const std::vector<std::pair<std::string, int>>& goals) {
  std::vector<AchievementDef> defs;
  for (const auto& [name, goal] : goals) {
    defs.push_back({prefix + "_" + name, "Title " + name, "Does " + name, goal, 0});
  }
  return defs;
}

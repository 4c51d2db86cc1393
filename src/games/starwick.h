/*
 * Declares the Starwick module: the fixed identity values that recognise its image, and the hook
 * overrides defined in starwick.cpp. Unlike RomModule, it offers widescreen, levels with routes, a
 * jukebox and achievements.
 */
#pragma once
// Game C of the collection; the one that two can play together.

#include "games/game_module.h"

class Starwick final : public GameModule {
 public:
  std::string id() const override { return "stk"; }
  std::string title() const override { return "Starwick"; }
  std::string starring() const override;
  std::string year() const override;
  // Two players fits the "2 Players" entry that routes() lists.
  int max_players() const override { return 2; }
  int max_wide() const override { return 64; }
  float audio_gain() const override { return 1.4f; }

  uint32_t rom_crc() const override { return 0x71A4C0E8; }
  // The image is 0x100000 bytes, which is 1,048,576.
  uint32_t rom_size() const override { return 0x100000; }
  std::string rom_label() const override { return "the Starwick (USA) ROM"; }
  // The names are joined with '|' and written in the upper-case, letters-and-digits form that
  // normalised_name in rom_module.cpp produces.
  std::string header_names() const override { return "STARWICK|TOBINWENDEL"; }
  uint32_t accent_color() const override { return 0xFF4FC3F7; }

  void apply_config(MegaDrive& md, const GameConfig& cfg) const override;
  bool can_apply_now(const MegaDrive& md, const GameConfig& cfg) const override;
  void before_frame(MegaDrive& md, const GameConfig& cfg) const override;
  void after_frame(MegaDrive& md, const GameConfig& cfg, WideView& view) const override;

  std::vector<CheatDef> cheats() const override;
  std::vector<LevelEntry> levels() const override;
  std::vector<std::string> routes() const override;
  bool start_level(MegaDrive& md, const GameConfig& cfg, int index, int route) const override;

  std::vector<JukeboxTrack> tracks() const override;
  void jukebox_boot(MegaDrive& md) const override;
  void play_track(MegaDrive& md, int id) const override;
  void stop_sound(MegaDrive& md) const override;

  std::vector<AchievementDef> achievements() const override;
  void check_achievements(const MegaDrive& md, AchievementTracker& tracker) const override;
};

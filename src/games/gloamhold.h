/*
 * Declares Gloamhold's module. Its identity, ROM and card values are fixed inline, while
 * configuration, per-frame work, cheats, levels, jukebox and achievements are defined out of line
 * and forward to the game's helper files.
 */
#pragma once
// Game A of the collection.

#include "games/game_module.h"

class Gloamhold final : public GameModule {
 public:
  // This is also the prefix of every achievement id in gloamhold_achievements.cpp, such as
  // glh_boss1.
  std::string id() const override { return "glh"; }
  std::string title() const override { return "Gloamhold"; }
  std::string starring() const override;
  std::string year() const override;

  uint32_t rom_crc() const override { return 0x5C3E7A21; }
  uint32_t rom_size() const override { return 0x80000; }
  std::string rom_label() const override { return "the Gloamhold (USA) ROM"; }
  // Only TOBINQUILL carries the '=' prefix, so only it must match exactly; the other two names are
  // listed without it.
  std::string header_names() const override { return "=TOBINQUILL|GLOAMHOLD|ADORETOBINQUILL"; }
  // The alpha byte is 0xFF, so the accent is opaque.
  uint32_t accent_color() const override { return 0xFFB58CFF; }

  void apply_config(MegaDrive& md, const GameConfig& cfg) const override;
  bool can_apply_now(const MegaDrive& md, const GameConfig& cfg) const override;
  void before_frame(MegaDrive& md, const GameConfig& cfg) const override;
  void after_frame(MegaDrive& md, const GameConfig& cfg, WideView& view) const override;

  std::vector<CheatDef> cheats() const override;
  std::vector<LevelEntry> levels() const override;
  bool start_level(MegaDrive& md, const GameConfig& cfg, int index, int route) const override;

  std::vector<JukeboxTrack> tracks() const override;
  void jukebox_boot(MegaDrive& md) const override;
  void play_track(MegaDrive& md, int id) const override;
  void stop_sound(MegaDrive& md) const override;
  bool request_music(MegaDrive& md, int id) const override;

  std::vector<AchievementDef> achievements() const override;
  void check_achievements(const MegaDrive& md, AchievementTracker& tracker) const override;
};

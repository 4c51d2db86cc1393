#pragma once
// A module for any Mega Drive image: the game runs as supplied, without
// cheats, levels, widescreen, jukebox or achievements. Its identity comes
// from the image itself.

#include "games/game_module.h"

class RomModule final : public GameModule {
 public:
  RomModule(const std::vector<uint8_t>& image, const std::string& file_name);

  std::string id() const override { return "rom"; }
  std::string title() const override { return title_; }
  std::string starring() const override { return ""; }
  std::string year() const override { return year_; }
  int max_wide() const override { return 0; }
  // Any cartridge may read the second port; a one-player game simply ignores it.
  int max_players() const override { return 2; }

  uint32_t rom_crc() const override { return crc_; }
  uint32_t rom_size() const override { return size_; }
  std::string rom_label() const override { return "the " + title_ + " ROM"; }
  // Save states of different images must never be mistaken for each other.
  std::string save_key(const MegaDrive& md) const override;
  std::string header_names() const override { return header_names_; }
  uint32_t accent_color() const override { return 0xFF9AA5B1; }

  void apply_config(MegaDrive& md, const GameConfig& cfg) const override;
  bool can_apply_now(const MegaDrive& md, const GameConfig& cfg) const override;
  void before_frame(MegaDrive&, const GameConfig&) const override {}
  void after_frame(MegaDrive&, const GameConfig&, WideView&) const override {}

  std::vector<CheatDef> cheats() const override { return {}; }
  std::vector<LevelEntry> levels() const override { return {}; }
  bool start_level(MegaDrive&, const GameConfig&, int, int) const override { return false; }

  std::vector<JukeboxTrack> tracks() const override { return {}; }
  void jukebox_boot(MegaDrive& md) const override;
  void play_track(MegaDrive&, int) const override {}
  void stop_sound(MegaDrive&) const override {}

  std::vector<AchievementDef> achievements() const override { return {}; }
  void check_achievements(const MegaDrive&, AchievementTracker&) const override {}

 private:
  std::string title_;
  std::string year_;
  std::string header_names_;
  uint32_t crc_ = 0;
  uint32_t size_ = 0;
};

// The title a header name gives once cleaned up: printable ASCII only, runs
// of spaces made one, no spaces at either end. Empty when nothing is left.
std::string clean_header_title(const uint8_t* name, size_t length);
// The name of a file without its folders and its last extension.
std::string file_title(const std::string& path);

/*
 * Plunderwing's GameModule: its identity, ROM checks, per-frame config hooks, levels, jukebox and
 * achievements. The inline identity members describe REV 00 as the base ROM through its CRC and
 * size. rom_variants lists both revisions, and rom_label names both. The overrides declared here
 * without a body are defined elsewhere.
 */
#pragma once
// Game B of the collection. It exists in two ROM revisions; its addresses are
// written for REV 00 and translated for REV 01 (plunderwing_revision.h).

#include "games/game_module.h"

class Plunderwing final : public GameModule {
 public:
  std::string id() const override { return "plw"; }
  std::string title() const override { return "Plunderwing"; }
  std::string starring() const override;
  std::string year() const override;

  // These are REV 00's values and match the first rom_variants entry. REV 01's CRC and size appear
  // only in rom_variants.
  uint32_t rom_crc() const override { return 0x2F9B6D14; }
  uint32_t rom_size() const override { return 0x80000; }
  std::string rom_label() const override { return "the Plunderwing (World REV 00 or REV 01) ROM"; }
  std::vector<RomVariant> rom_variants() const override;
  bool can_port_patch(int from, int to) const override;
  // Paired with can_port_patch, which allows only REV 00 to REV 01.
  bool port_patch(const std::vector<PatchRecord>& changes, uint64_t from_size,
                  const std::vector<uint8_t>* from_image, std::vector<uint8_t>& to_image) const override;
  std::string save_key(const MegaDrive& md) const override;
  std::string header_names() const override { return "PLUNDERWING|ADOREWENDELBRISK"; }
  uint32_t accent_color() const override { return 0xFFFFA23A; }

  void apply_config(MegaDrive& md, const GameConfig& cfg) const override;
  bool can_apply_now(const MegaDrive& md, const GameConfig& cfg) const override;
  void before_frame(MegaDrive& md, const GameConfig& cfg) const override;
  void after_frame(MegaDrive& md, const GameConfig& cfg, WideView& view) const override;

  std::vector<CheatDef> cheats() const override;
  std::vector<LevelEntry> levels() const override;
  // route is part of the interface, and Plunderwing's start_level ignores it.
  bool start_level(MegaDrive& md, const GameConfig& cfg, int index, int route) const override;

  std::vector<JukeboxTrack> tracks() const override;
  void jukebox_boot(MegaDrive& md) const override;
  void play_track(MegaDrive& md, int id) const override;
  void stop_sound(MegaDrive& md) const override;
  bool request_music(MegaDrive& md, int id) const override;

  std::vector<AchievementDef> achievements() const override;
  void check_achievements(const MegaDrive& md, AchievementTracker& tracker) const override;
};

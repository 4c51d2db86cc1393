/*
 * Fallbacks for a game with one ROM release: a single variant with an empty revision, built from
 * rom_crc, rom_size and rom_label. No patch porting and no music request are offered, and the
 * module id serves as the save key.
 */
#include "games/game_module.h"

std::vector<RomVariant> GameModule::rom_variants() const {
  return {RomVariant{rom_crc(), rom_size(), "", rom_label()}};
}

bool GameModule::can_port_patch(int, int) const { return false; }

bool GameModule::port_patch(const std::vector<PatchRecord>&, uint64_t, const std::vector<uint8_t>*,
                            std::vector<uint8_t>&) const {
  return false;
}

std::string GameModule::save_key(const MegaDrive&) const { return id(); }

bool GameModule::request_music(MegaDrive&, int) const { return false; }

#include "games/jukebox_driver.h"

#include <cstdio>
#include <set>

#include "console/megadrive.h"

namespace {

// The cartridge byte the 68000 reads at `address`; 0xFF without a ROM.
uint8_t cartridge_byte(const MegaDrive& md, uint32_t address) {
  if (md.rom.empty()) return 0xFF;
  return md.rom[(address & 0x3FFFFF) % md.rom.size()];
}

// Whether [z80_offset, z80_offset + length) lies inside Z80 RAM.
bool fits_z80_ram(uint16_t z80_offset, uint32_t length) {
  return uint32_t(z80_offset) + length <= sizeof(MegaDrive::z80_ram);
}

}  // namespace

void queue_sound_request(MegaDrive& md, uint8_t id) {
  for (int i = 0; i < kSoundQueueLength; ++i) {
    if (md.z80_ram[kSoundQueue + i] == 0) {
      md.z80_ram[kSoundQueue + i] = id;
      return;
    }
  }
  md.z80_ram[kSoundQueue] = id;
}

void clear_sound_queue(MegaDrive& md) {
  for (int i = 0; i < kSoundQueueLength; ++i) md.z80_ram[kSoundQueue + i] = 0;
}

void boot_sound_player(MegaDrive& md, const MachineTest& driver_started, int wait_limit, int settle_frames,
                       const std::function<void(MegaDrive&)>& stop) {
  md.reset();
  wait_until(md, driver_started, wait_limit);
  run_frames(md, settle_frames);
  // With every interrupt masked nothing wakes the stopped 68000 again, so the
  // game's own code can no longer overrule the jukebox; the Z80 keeps its
  // per-frame interrupt and plays on.
  md.cpu.set_status_register(0x2700);
  md.cpu.stopped = 1;
  md.z80_bus_request = 0;
  stop(md);
  run_frames(md, 4);
}

void add_unnamed_effects(std::vector<JukeboxTrack>& tracks, int first, int last) {
  std::set<int32_t> named;
  for (const auto& track : tracks) named.insert(track.id);
  for (int id = first; id <= last; ++id) {
    if (named.count(id)) continue;
    char name[16];
    std::snprintf(name, sizeof name, "Effect %02X", unsigned(id));
    tracks.push_back(JukeboxTrack{id, name, false});
  }
}

bool z80_block_matches(const MegaDrive& md, uint16_t z80_offset, uint32_t rom_address, uint32_t length) {
  if (!fits_z80_ram(z80_offset, length)) return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (md.z80_ram[z80_offset + i] != cartridge_byte(md, rom_address + i)) return false;
  }
  return true;
}

bool sync_z80_block(MegaDrive& md, uint16_t z80_offset, uint32_t rom_address, uint32_t length) {
  if (!fits_z80_ram(z80_offset, length) || z80_block_matches(md, z80_offset, rom_address, length))
    return false;
  for (uint32_t i = 0; i < length; ++i) md.z80_ram[z80_offset + i] = cartridge_byte(md, rom_address + i);
  return true;
}

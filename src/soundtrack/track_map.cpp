#include "soundtrack/track_map.h"

#include <memory>

#include "soundtrack/player.h"

namespace {

// Remembers the last play request the driver made while armed.
struct PlayRequestRecorder {
  bool armed = false;
  uint16_t last_play = 0;

  void hear(unsigned address, uint16_t value, int size) {
    if (size != 2) return;
    if (address == kPackArmAddress) {
      armed = value == kPackArmWord;
    } else if (address == kPackCommandAddress && armed && (value >> 8 == 0x11 || value >> 8 == 0x12)) {
      last_play = value;
    }
  }
};

}  // namespace

SoundtrackTrackMap soundtrack_track_map(const GameModule& module, const std::vector<uint8_t>& rom) {
  SoundtrackTrackMap map;
  // The machine is far too large for the stack.
  auto machine = std::make_unique<MegaDrive>();
  if (!machine->load_rom(rom)) return map;
  // Listening starts before the boot: a patched driver may write its arming
  // word once while the game starts up, and missing it would make every
  // later request look unarmed.
  auto recorder = std::make_shared<PlayRequestRecorder>();
  machine->rom_write_hook = [recorder](MegaDrive&, unsigned address, unsigned short value, int size) {
    recorder->hear(address, value, size);
  };
  module.jukebox_boot(*machine);
  for (const JukeboxTrack& track : module.tracks()) {
    if (!track.music) continue;
    recorder->last_play = 0;
    if (!module.request_music(*machine, track.id)) break;
    const int number = recorder->last_play & 0xFF;
    if (number != 0) map[track.id] = PackTrackRequest{number, recorder->last_play >= 0x1200};
  }
  return map;
}

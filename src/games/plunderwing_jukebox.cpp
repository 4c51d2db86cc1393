/*
 * Lists the music and effects of the sound test, boots into a bare sound player, and sends play
 * and stop requests. One piece, 0x8C, needs its own Z80 driver, which play_track copies over part
 * of the regular sound data in Z80 RAM; any other id puts the regular data back first.
 * plunderwing_request_music goes through the game's 68000 sound routine instead. That routine's
 * address, like the driver and data blocks, comes from the loaded revision.
 */
#include "games/plunderwing_jukebox.h"

#include "console/megadrive.h"
#include "games/game_ram.h"
#include "games/jukebox_driver.h"
#include "games/plunderwing_revision.h"

namespace {

constexpr uint32_t kGameMode = 0xFFFF19;  // byte; 1 once the sound driver is running
constexpr uint32_t kRequestPending = 0xFFEE53;
constexpr uint32_t kRequestId = 0xFFEE52;

// The piece that plays on its own driver, loaded over part of the sound data.
constexpr int kOwnDriverMusic = 0x8C;
constexpr uint16_t kOwnDriverOffset = 0x0F00;
constexpr uint32_t kOwnDriverLength = 1752;
constexpr uint16_t kSoundDataOffset = 0x0DD0;
constexpr uint8_t kStop = 0xF9;

constexpr int kFirstEffect = 0xA0;
constexpr int kLastEffect = 0xE6;

const PlunderwingRevision& loaded_revision(const MegaDrive& md) {
  return plunderwing_revision(plunderwing_is_rev01(md.rom));
}

}  // namespace

// The flag is true for the music ids below 0xA0 and false for the effects from 0xA0 on.
std::vector<JukeboxTrack> plunderwing_jukebox_tracks() {
  std::vector<JukeboxTrack> tracks = {
      {0x81, "Crow's Nest", true},
      {0x90, "Title", true},
      {0x92, "Chart Room", true},
      {0x83, "Gull Cliffs", true},
      {0x8F, "Saltwind Harbour", true},
      {0x84, "Kelp Caverns", true},
      {0x8B, "Sky Galleon", true},
      {0x88, "Smugglers' Market", true},
      {0x82, "Lighthouse Keep", true},
      {0x95, "Coral Maze", true},
      {0x85, "Stormfront", true},
      {0x87, "Rum Cellar", true},
      {0x86, "Cannon Deck", true},
      {0x89, "Fogbank", true},
      {0x8E, "Treasure Vault", true},
      {0x8A, "Captain Gristle", true},
      {0x96, "Kraken Rising", true},
      {0x94, "Final Broadside", true},
      {0x93, "Invincible", true},
      {0x8C, "Shanty", true},
      {0x8D, "Island Cleared", true},
      {0x91, "Washed Ashore", true},
      {0x97, "Homeward Wind", true},
      {0x98, "Credits", true},
      {0xA0, "Flap", false},
      {0xA1, "Peck", false},
      {0xA2, "Feather", false},
      {0xA3, "Doubloon", false},
      {0xA4, "Gem", false},
      {0xA5, "Ouch", false},
      {0xA6, "Dive", false},
      {0xA8, "Cannon Shot", false},
      {0xAD, "Splash", false},
      {0xAE, "Plank Break", false},
      {0xAF, "Bell", false},
      {0xB0, "Parrot Squawk", false},
      {0xB1, "Rope Swing", false},
      {0xB2, "Barrel Roll", false},
      {0xB4, "Chest Unlock", false},
      {0xB8, "Spyglass", false},
      {0xC1, "Thunderclap", false},
      {0xC2, "Wave Crash", false},
      {0xC7, "Menu Select", false},
      {0xD5, "Anchor Drop", false},
      {0xE2, "Extra Life", false},
      {0xF0, "Fanfare", false},
  };
  add_unnamed_effects(tracks, kFirstEffect, kLastEffect);
  return tracks;
}

void plunderwing_stop_sound(MegaDrive& md) { queue_sound_request(md, kStop); }

// The player counts as ready once the mode byte reaches 1; plunderwing_stop_sound is handed over
// as the stop action.
void plunderwing_jukebox_boot(MegaDrive& md) {
  boot_sound_player(
      md, [](const MegaDrive& m) { return ram_byte(m, kGameMode) == 1; }, 3000, 60, plunderwing_stop_sound);
}

void plunderwing_play_track(MegaDrive& md, int id) {
  const PlunderwingRevision& revision = loaded_revision(md);
  if (id == kOwnDriverMusic) {
    sync_z80_block(md, kOwnDriverOffset, revision.sound_driver, kOwnDriverLength);
  } else {
    // The special driver knows nothing of effects; it has to let go of the
    // sound chips before the regular data comes back under it.
    if (id >= kFirstEffect &&
        z80_block_matches(md, kOwnDriverOffset, revision.sound_driver, kOwnDriverLength)) {
      plunderwing_stop_sound(md);
    }
    sync_z80_block(md, kSoundDataOffset, revision.sound_data, revision.sound_data_size);
  }
  queue_sound_request(md, uint8_t(id));
}

bool plunderwing_request_music(MegaDrive& md, int id) {
  // The pending byte is cleared and the id written before the game's routine runs; the result is
  // whatever call_subroutine reports.
  set_ram_byte(md, kRequestPending, 0);
  set_ram_byte(md, kRequestId, uint8_t(id));
  return md.call_subroutine(loaded_revision(md).sound_request);
}

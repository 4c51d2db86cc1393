/*
 * Gloamhold's jukebox reaches the sound driver in two ways. play_track and gloamhold_stop_sound
 * write request bytes straight into the driver's Z80 RAM. gloamhold_request_music instead runs the
 * game's own sound routine, with the number left in work RAM. Booting waits until the state word
 * reads 2 before any request is made.
 */
#include "games/gloamhold_jukebox.h"

#include "console/megadrive.h"
#include "games/game_ram.h"
#include "games/jukebox_driver.h"

namespace {

constexpr uint32_t kGameState = 0xFFF300;  // word; 2 once the sound driver is running
constexpr uint32_t kMusicArgument = 0xFFF40E;
// The instruction that reaches the sound routine; a soundtrack patch may
// point its operand at a routine of its own.
constexpr uint32_t kSoundCallSite = 0x0096A8;
constexpr uint32_t kSoundRoutine = 0x079F86;
constexpr uint16_t kJmpLong = 0x4EF9;
constexpr uint16_t kJsrLong = 0x4EB9;

// The driver's two channels of requests and its stop command.
constexpr uint16_t kMusicSlot = 0x1C0C;
constexpr uint16_t kEffectSlot = 0x1C0B;
constexpr uint16_t kCommandSlot = 0x1C0A;
constexpr uint8_t kStopAll = 0xD1;

// Assembles four bytes big-endian, and any byte past the ROM end reads as 0xFF. A call site two
// bytes before the end therefore yields its two real bytes followed by 0xFFFF.
uint32_t rom_long(const MegaDrive& md, uint32_t address) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t at = address + i;
    value = value << 8 | (at < md.rom.size() ? md.rom[at] : 0xFF);
  }
  return value;
}

}  // namespace

std::vector<JukeboxTrack> gloamhold_jukebox_tracks() {
  return {
      {0x81, "Gloamhold Gate", true},
      {0x9E, "Title", true},
      {0x82, "Lantern Row", true},
      {0x83, "Mossbarrow Cellars", true},
      {0x84, "Clockwork Spire", true},
      {0x9F, "The Long Map", true},
      {0x99, "Bellkeeper", true},
      {0x89, "Thornmere Bog", true},
      {0x87, "Ashen Kitchens", true},
      {0x88, "Lamplighter's Walk", true},
      {0x8B, "Rookery Roofs", true},
      {0x8C, "Drowned Library", true},
      {0x8E, "Gallery of Masks", true},
      {0x91, "Cinder Furnace", true},
      {0x96, "Hollow Orchard", true},
      {0x98, "Starless Chapel", true},
      {0x9A, "Moth Queen", true},
      {0x9B, "Iron Warden", true},
      {0x90, "Crypt of Echoes", true},
      {0x8A, "Silver Stairs", true},
      {0x9D, "Last Candle", true},
      {0x93, "Lord of the Gloam", true},
      {0x86, "Stage Clear", true},
      {0x94, "Secret Room", true},
      {0x85, "Lost a Life", true},
      {0x9C, "Game Over", true},
      {0x92, "Ending", true},
      {0xA0, "Jump", false},
      {0xA1, "Land", false},
      {0xA2, "Lantern Swing", false},
      {0xA3, "Lantern Hit", false},
      {0xA4, "Coin", false},
      {0xA5, "Big Coin", false},
      {0xA6, "Extra Life", false},
      {0xA7, "Hurt", false},
      {0xA8, "Door Creak", false},
      {0xA9, "Key", false},
      {0xAA, "Chest Opens", false},
      {0xAB, "Bat Wings", false},
      {0xAC, "Ghost Wail", false},
      {0xAD, "Bone Rattle", false},
      {0xAE, "Splash", false},
      {0xAF, "Crumbling Floor", false},
      {0xB0, "Spring", false},
      {0xB1, "Fireball", false},
      {0xB2, "Enemy Defeated", false},
      {0xB3, "Bell Toll", false},
      {0xB4, "Gear Turn", false},
      {0xB5, "Lever", false},
      {0xB6, "Candle Lit", false},
      {0xB7, "Candle Out", false},
      {0xB8, "Potion", false},
      {0xB9, "Shield Up", false},
      {0xBA, "Boss Hit", false},
      {0xBB, "Boss Roar", false},
      {0xBC, "Explosion", false},
      {0xBE, "Menu Move", false},
      {0xBF, "Menu Select", false},
      {0xC0, "Pause", false},
      {0xC1, "Thunder", false},
      {0xC2, "Rain Gust", false},
      {0xC3, "Chain Clank", false},
      {0xC4, "Portcullis", false},
      {0xC5, "Warp", false},
      {0xC6, "Time Warning", false},
      {0xC8, "Tally Tick", false},
  };
}

void gloamhold_stop_sound(MegaDrive& md) { md.z80_ram[kCommandSlot] = kStopAll; }

void gloamhold_jukebox_boot(MegaDrive& md) {
  boot_sound_player(
      md, [](const MegaDrive& m) { return ram_word(m, kGameState) == 2; }, 600, 10, gloamhold_stop_sound);
}

void gloamhold_play_track(MegaDrive& md, int id) {
  // Every music entry in the track list is below 0xA0 and every effect is 0xA0 or above, so this
  // split sends each listed track to its own channel. Only the low byte of id is written.
  md.z80_ram[id >= 0xA0 ? kEffectSlot : kMusicSlot] = uint8_t(id);
}

bool gloamhold_request_music(MegaDrive& md, int id) {
  const uint32_t call = rom_long(md, kSoundCallSite);
  const uint16_t opcode = uint16_t(call >> 16);
  // If the call site holds one of the two long-form opcodes, the long after the opcode word is
  // taken as the routine, so a soundtrack patch that redirected the call is followed. Anything
  // else falls back to the fixed routine address.
  const uint32_t routine =
      opcode == kJmpLong || opcode == kJsrLong ? rom_long(md, kSoundCallSite + 2) : kSoundRoutine;
  // The argument has to be in place before the call, because call_subroutine is handed only the
  // routine address.
  set_ram_byte(md, kMusicArgument, uint8_t(id));
  return md.call_subroutine(routine);
}

/*
 * Lists the stages that can be started directly and drives a freshly reset machine to one of them.
 * Each table entry names an area, an entry point and one of thirteen cumulative progress presets.
 * start_level steps through the title, menu, file select and map screens. write_progress then
 * fills the 64 flag bytes, the weapon level and the ammo from the preset, and only after that are
 * the area and entry numbers put in place.
 */
#include <array>
#include <bitset>
#include <iterator>

#include "games/game_ram.h"
#include "games/level_script.h"
#include "games/plunderwing_cheats.h"

namespace {

struct PlunderwingLevel {
  int32_t area;
  int32_t entry;   // where in the area the stage begins
  int32_t preset;  // progress a player would have by then
  const char* group;
  const char* name;
};

// The table order is the menu order, not entry order: Lighthouse Isle lists entry 8 second. Area 0
// marks the ending, which start_level handles on its own path. There are 48 entries.
constexpr PlunderwingLevel kLevels[] = {
    {1, 0, 0, "Gull Harbour", "The Docks"},
    {1, 1, 0, "Gull Harbour", "Warehouse Roofs"},
    {1, 3, 4, "Gull Harbour", "Harbour Master"},
    {2, 0, 1, "Saltmarsh", "Reed Beds"},
    {2, 1, 1, "Saltmarsh", "Sunken Road"},
    {2, 2, 3, "Saltmarsh", "Smugglers' Hut"},
    {2, 3, 3, "Saltmarsh", "Bog Lantern"},
    {3, 0, 5, "Windmill Cliffs", "Cliff Foot"},
    {3, 1, 5, "Windmill Cliffs", "Updraft"},
    {3, 2, 5, "Windmill Cliffs", "Gull Nests"},
    {3, 3, 5, "Windmill Cliffs", "Sail Loft"},
    {3, 4, 5, "Windmill Cliffs", "Gear Room"},
    {3, 5, 5, "Windmill Cliffs", "Cliff Top"},
    {3, 6, 5, "Windmill Cliffs", "Miller's Fury"},
    {4, 0, 9, "Coral Caves", "Tide Pools"},
    {4, 1, 9, "Coral Caves", "Glow Grotto"},
    {4, 2, 9, "Coral Caves", "Undertow"},
    {4, 3, 9, "Coral Caves", "Pearl Vault"},
    {4, 4, 9, "Coral Caves", "Old Eel"},
    {5, 0, 10, "Sky Galleon", "Boarding"},
    {5, 1, 10, "Sky Galleon", "Rigging"},
    {5, 2, 10, "Sky Galleon", "Gun Deck"},
    {5, 3, 10, "Sky Galleon", "Captain's Cabin"},
    {6, 0, 6, "Lighthouse Isle", "Landing"},
    {6, 8, 6, "Lighthouse Isle", "Keeper's Cottage"},
    {6, 1, 6, "Lighthouse Isle", "Rock Stairs"},
    {6, 2, 6, "Lighthouse Isle", "Cistern"},
    {6, 3, 6, "Lighthouse Isle", "Lamp Room"},
    {6, 4, 6, "Lighthouse Isle", "Storm Gallery"},
    {6, 5, 6, "Lighthouse Isle", "Foghorn"},
    {6, 6, 6, "Lighthouse Isle", "Beacon"},
    {6, 7, 6, "Lighthouse Isle", "Keeper of the Light"},
    {7, 0, 7, "Frost Fjord", "Ice Shelf"},
    {7, 1, 7, "Frost Fjord", "Frozen Falls"},
    {7, 2, 7, "Frost Fjord", "Whaler's Wreck"},
    {7, 3, 7, "Frost Fjord", "Aurora Climb"},
    {7, 4, 7, "Frost Fjord", "Glacier Heart"},
    {7, 5, 7, "Frost Fjord", "Snow Kraken"},
    {8, 0, 11, "Cloud Citadel", "Outer Bailey"},
    {8, 1, 11, "Cloud Citadel", "Wind Tunnels"},
    {8, 2, 11, "Cloud Citadel", "Treasury"},
    {8, 3, 11, "Cloud Citadel", "High Tower"},
    {8, 4, 11, "Cloud Citadel", "Sky Admiral"},
    {9, 0, 12, "Storm's Eye", "Maelstrom"},
    {9, 1, 12, "Storm's Eye", "Thunderhead"},
    {9, 2, 12, "Storm's Eye", "Eye Wall"},
    {9, 3, 12, "Storm's Eye", "The Tempest"},
    {0, 0, 0, "Ending", "Homecoming"},
};

// The entry at which each area 1-7 begins; its own area flag is still clear there.
constexpr int32_t kAreaStart[] = {-1, 0, 2, 0, 2, 0, 0, 0};

constexpr uint32_t kFlagsFirst = 0xFFEEC0;
constexpr int kFlagCount = 64;  // 0xFFEEC0-0xFFEEFF
constexpr int kPresetCount = 13;

struct ProgressPreset {
  std::bitset<kFlagCount> flags;  // bit i: byte 0xFFEEC0 + i is set
  int weapon_level = 0;
  uint16_t ammo = 0;
};

struct PresetStep {
  std::initializer_list<uint16_t> adds;
  std::initializer_list<uint16_t> removes;
  int weapon_level;
  uint16_t ammo;
};

// Each step applies on top of the state left by the previous one, so preset n holds every add of
// steps 0 to n minus any later removes; step 12 drops 0xEEF9, which step 11 added. The bit index
// is the low word minus 0xEEC0, so 0xEEF9 is bit 57, within the 64 flags.
std::array<ProgressPreset, kPresetCount> build_presets() {
  const PresetStep steps[kPresetCount] = {
      {{}, {}, 0, 0},
      {{0xEEC0}, {}, 0, 0},
      {{0xEEC1, 0xEEEF}, {}, 0, 0},
      {{0xEEE0}, {}, 0, 0},
      {{0xEEEC, 0xEEE4}, {}, 1, 0},
      {{0xEEE7, 0xEEF7}, {}, 1, 50},
      {{0xEEC2, 0xEEF0, 0xEEF1, 0xEEF3}, {}, 1, 50},
      {{0xEEC5, 0xEEF2, 0xEEEE, 0xEEE2}, {}, 1, 50},
      {{0xEEC6, 0xEEF5, 0xEEE3}, {}, 1, 50},
      {{0xEEC4, 0xEEE1}, {}, 1, 50},
      {{0xEEC3, 0xEEFC, 0xEEED}, {}, 2, 50},
      {{0xEEF9}, {}, 2, 50},
      {{0xEEF8, 0xEEE5, 0xEEFA, 0xEEFB}, {0xEEF9}, 2, 50},
  };
  std::array<ProgressPreset, kPresetCount> presets;
  ProgressPreset current;
  for (int i = 0; i < kPresetCount; ++i) {
    for (uint16_t address : steps[i].adds) current.flags.set(address - (kFlagsFirst & 0xFFFF));
    for (uint16_t address : steps[i].removes) current.flags.reset(address - (kFlagsFirst & 0xFFFF));
    current.weapon_level = steps[i].weapon_level;
    current.ammo = steps[i].ammo;
    presets[size_t(i)] = current;
  }
  return presets;
}

const std::array<ProgressPreset, kPresetCount>& presets() {
  // Built once, on first use, and shared afterwards.
  static const std::array<ProgressPreset, kPresetCount> built = build_presets();
  return built;
}

constexpr uint32_t kGameMode = 0xFFFF19;
constexpr uint32_t kAreaNumber = 0xFF8F54;
constexpr uint32_t kEntryNumber = 0xFF8F74;
constexpr uint32_t kMapReady = 0xFFA344;
constexpr uint32_t kSoundRequest = 0xFFEE52;
constexpr uint8_t kPendingJingle = 0xB4;

enum : uint8_t {
  kModeTitle = 1,
  kModeMap = 2,
  kModeAreaLoad = 3,
  kModePlay = 5,
  kModeEnding = 9,
  kModeMenu = 11,
  kModeFileSelect = 12
};

MachineTest mode_is(uint8_t wanted) {
  return [wanted](const MegaDrive& m) { return ram_byte(m, kGameMode) == wanted; };
}
uint8_t mode(const MegaDrive& md) { return ram_byte(md, kGameMode); }

// Gives the player what they would have earned before the stage.
void write_progress(MegaDrive& md, const PlunderwingLevel& level) {
  const ProgressPreset& preset = presets()[size_t(level.preset)];
  // All 64 bytes are written, so flags absent from the preset are cleared rather than kept.
  for (int i = 0; i < kFlagCount; ++i)
    set_ram_byte(md, kFlagsFirst + uint32_t(i), preset.flags[size_t(i)] ? 0xFF : 0);
  // At an area's start entry, the area's own flag byte (0xFFEEBF + area) is cleared even if the
  // preset sets it. Example: Smugglers' Hut is area 2, entry 2, which kAreaStart marks as that
  // area's start. So 0xFFEEC1 is cleared, although preset 3 sets it.
  if (level.area >= 1 && level.area <= 7 && level.entry == kAreaStart[level.area]) {
    set_ram_byte(md, 0xFFEEBF + uint32_t(level.area), 0);
  }
  // The game keeps a second copy of the item flags.
  for (uint32_t i = 0; i < 32; ++i) set_ram_byte(md, 0xFFFCA0 + i, ram_byte(md, 0xFFEEE0 + i));
  // The weapon level, display word and redraw byte are written the way set_weapon_level in the
  // cheats writes them. The ammo word is the same 0xFF8F92 that infinite ammo refills to 50.
  set_ram_byte(md, 0xFFEE48, uint8_t(preset.weapon_level));
  set_ram_word(md, 0xFFF594, plunderwing_weapon_display(preset.weapon_level));
  set_ram_byte(md, 0xFFEE02, 1);
  set_ram_word(md, 0xFF8F92, preset.ammo);
  if (preset.ammo != 0) set_ram_byte(md, 0xFFEE5B, ram_byte(md, 0xFFEE5B) | 1);
}

void drop_pending_jingle(MegaDrive& md) {
  // Only request 0xB4 is dropped; any other pending request is left to play.
  if (ram_byte(md, kSoundRequest) == kPendingJingle) set_ram_byte(md, kSoundRequest, 0);
}

}  // namespace

std::vector<LevelEntry> plunderwing_level_entries() {
  std::vector<LevelEntry> entries;
  for (const auto& level : kLevels) entries.push_back({level.group, level.name, 0});
  return entries;
}

size_t plunderwing_level_count() { return std::size(kLevels); }

// From the title through the file menu onto the area map; there the progress
// flags are written and the area number swapped in before the map starts it.
bool plunderwing_start_level(MegaDrive& md, int index) {
  const PlunderwingLevel& level = kLevels[index];
  // Each wait returns false once its limit runs out, so a stalled boot fails instead of hanging.
  // Start is tapped up to 60 times to reach the menu, and bit 7 of 0xFFFF18 must come up before
  // the next tap.
  if (!wait_until(md, mode_is(kModeTitle), 3000)) return false;
  run_frames(md, 30);
  for (int i = 0; i < 60 && mode(md) != kModeMenu; ++i) tap_start(md, 10);
  if (!wait_until(
          md, [](const MegaDrive& m) { return (ram_byte(m, 0xFFFF18) & 0x80) != 0; }, 200))
    return false;
  run_frames(md, 60);
  tap_start(md, 10);
  if (!wait_until(md, mode_is(kModeFileSelect), 300)) return false;
  for (int i = 0; i < 60 && mode(md) == kModeFileSelect; ++i) tap_start(md, 10);
  if (!wait_until(md, mode_is(kModeMap), 3000)) return false;
  if (!wait_until(
          md, [](const MegaDrive& m) { return ram_word(m, kMapReady) == 1; }, 600))
    return false;
  run_frames(md, 60);
  // Progress is written only after the map reports ready and 60 more frames have run.
  write_progress(md, level);

  if (level.area == 0) {
    // The ending has no area number: the word 0xFF8F40 gets 0x002F, and one tap must lead to mode
    // 9.
    set_ram_word(md, 0xFF8F40, 0x002F);
    tap_start(md, 2);
    return wait_until(md, mode_is(kModeEnding), 600);
  }
  set_ram_word(md, kAreaNumber, uint16_t(level.area));
  run_frames(md, 2);
  // The area number is in place before the tap that starts it. Areas 8 and 9 get no tap, and the
  // wait that follows expects the map to move on by itself.
  if (mode(md) == kModeMap && ram_word(md, kMapReady) == 1 && level.area != 8 && level.area != 9)
    tap_start(md, 1);
  if (!wait_until(md, mode_is(kModeAreaLoad), 900)) return false;
  // The entry number is first written here, once mode 3 is reached, and the area number is written
  // a second time.
  set_ram_word(md, kEntryNumber, uint16_t(level.entry));
  set_ram_word(md, kAreaNumber, uint16_t(level.area));
  if (!wait_until(md, mode_is(kModePlay), 900)) return false;
  // A non-zero entry needs a second pass. Once play is running, the entry word is set, 0x0004 is
  // written to 0xFFFF18, and play is awaited again. A pending 0xB4 request is dropped both before
  // and after.
  if (level.entry != 0) {
    drop_pending_jingle(md);
    set_ram_word(md, kEntryNumber, uint16_t(level.entry));
    set_ram_word(md, 0xFFFF18, 0x0004);
    if (!wait_until(md, mode_is(kModePlay), 900)) return false;
    drop_pending_jingle(md);
  }
  return true;
}

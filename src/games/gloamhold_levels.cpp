#include <iterator>

#include "games/game_ram.h"
#include "games/gloamhold_cheats.h"
#include "games/level_script.h"

namespace {

struct GloamholdLevel {
  int32_t stage;  // the game's own stage number
  const char* group;
  const char* name;
};

constexpr GloamholdLevel kLevels[] = {
    {0, "Hollow Vale", "Mossy Gate"},      {2, "Hollow Vale", "Lantern Path"},
    {3, "Hollow Vale", "Rootworks"},       {1, "Hollow Vale", "Old Mill"},
    {4, "Hollow Vale", "Vale Keeper"},     {5, "Ashen Mines", "Shaft One"},
    {6, "Ashen Mines", "Cinder Rails"},    {7, "Ashen Mines", "Deep Seam"},
    {8, "Ashen Mines", "Foreman"},         {9, "Drowned Abbey", "Cloister"},
    {10, "Drowned Abbey", "Flooded Nave"}, {11, "Drowned Abbey", "Bell Tower"},
    {12, "Drowned Abbey", "Abbess"},       {13, "Thornwood", "Bramble Edge"},
    {14, "Thornwood", "Hollow Oak"},       {18, "Thornwood", "Spider Glen"},
    {19, "Thornwood", "Fen Crossing"},     {20, "Thornwood", "Witch Lights"},
    {15, "Thornwood", "Canopy"},           {16, "Thornwood", "Burrows"},
    {17, "Thornwood", "Stag Clearing"},    {21, "Thornwood", "Heart of Thorns"},
    {22, "Thornwood", "Thorn King"},       {23, "Gloam Keep", "Outer Wall"},
    {24, "Gloam Keep", "Clockworks"},      {25, "Gloam Keep", "Long Stair"},
    {26, "Gloam Keep", "Throne of Dusk"},  {27, "Epilogue", "Dawn"},
};

// The game-state word and the flag that must be clear before it takes a press.
constexpr uint32_t kGameState = 0xFFF300;
constexpr uint32_t kInputBusy = 0xFFF308;
constexpr uint32_t kStageNumber = 0xFFFF42;

enum : uint16_t { kTitle = 6, kMenu = 18, kStageIntro = 10, kStarting = 12, kInPlay = 14, kCutscene = 40 };

uint16_t game_state(const MegaDrive& md) { return ram_word(md, kGameState); }

}  // namespace

size_t gloamhold_level_count() { return std::size(kLevels); }

std::vector<LevelEntry> gloamhold_level_entries() {
  std::vector<LevelEntry> entries;
  for (const auto& level : kLevels) entries.push_back({level.group, level.name, 0});
  return entries;
}

// The caller has reset the machine and put the configuration in force. The
// script walks from the title through the menu to the first stage's intro,
// swaps in the wanted stage number while the intro is up, and lets the game
// load that stage instead.
bool gloamhold_start_level(MegaDrive& md, int index) {
  const int32_t stage = kLevels[index].stage;
  const MachineTest ready = [](const MegaDrive& m) { return ram_byte(m, kInputBusy) == 0; };
  auto state_is = [](uint16_t wanted) {
    return MachineTest([wanted](const MegaDrive& m) { return game_state(m) == wanted; });
  };
  if (!wait_until(md, state_is(kTitle), 2000)) return false;
  if (!press_until(md, state_is(kMenu), ready)) return false;
  if (!press_until(
          md, [](const MegaDrive& m) { return game_state(m) != kMenu; }, ready))
    return false;
  if (!wait_until(md, state_is(kStageIntro), 300)) return false;
  run_frames(md, 2);
  set_ram_word(md, kStageNumber, uint16_t(stage));
  const MachineTest leaving_intro = [](const MegaDrive& m) {
    return game_state(m) == kStarting || game_state(m) == kCutscene;
  };
  if (!press_until(md, leaving_intro, ready)) return false;
  set_ram_word(md, kGameState, kStarting);
  return wait_until(
      md,
      [stage](const MegaDrive& m) { return game_state(m) == kInPlay && ram_word(m, kStageNumber) == stage; },
      4000);
}

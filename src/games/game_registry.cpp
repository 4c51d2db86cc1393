/*
 * Builds the fixed list of game modules, finds one by id, and flattens every module's ROM variants
 * into the ROM finder's input, optionally alongside a parallel record of where each entry came
 * from.
 */
#include "games/gloamhold.h"
#include "games/plunderwing.h"
#include "games/starwick.h"

std::vector<std::unique_ptr<GameModule>> create_game_modules() {
  std::vector<std::unique_ptr<GameModule>> modules;
  // Push order is the slot order, and indices into this vector are what KnownRomOrigin::module
  // records.
  modules.push_back(std::make_unique<Gloamhold>());
  modules.push_back(std::make_unique<Plunderwing>());
  modules.push_back(std::make_unique<Starwick>());
  return modules;
}

GameModule* find_game_module(const std::vector<std::unique_ptr<GameModule>>& modules, std::string_view id) {
  for (const auto& module : modules) {
    if (module && module->id() == id) return module.get();
  }
  return nullptr;
}

std::vector<KnownRom> known_roms(const std::vector<std::unique_ptr<GameModule>>& modules,
                                 std::vector<KnownRomOrigin>* origins) {
  std::vector<KnownRom> known;
  // Cleared first so that origins stays index-aligned with known. A skipped null module still uses
  // up its m, so the recorded module indices keep pointing at the right slots.
  if (origins) origins->clear();
  for (size_t m = 0; m < modules.size(); ++m) {
    if (!modules[m]) continue;
    const std::string pattern = modules[m]->header_names();
    const std::vector<RomVariant> variants = modules[m]->rom_variants();
    for (size_t v = 0; v < variants.size(); ++v) {
      known.push_back(KnownRom{variants[v].crc, variants[v].size, pattern});
      if (origins) origins->push_back(KnownRomOrigin{m, v});
    }
  }
  return known;
}

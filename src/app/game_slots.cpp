/*
 * Keeps a fixed array of game slots, each owning its module, the ROM matches per variant, the
 * chosen match and a preview session. create_modules fills the slots first. scan_roms then
 * refreshes every slot's matches, picks a variant per slot through select_variant and calls
 * update_previews, which relies on the chosen ROMs being set.
 */
#include "app/game_slots.h"

#include "settings/rom_folders.h"

namespace {
constexpr double kOutputRate = 48000.0;
}

void GameSlots::create_modules() {
  std::vector<std::unique_ptr<GameModule>> modules = create_game_modules();
  for (int i = 0; i < kCount; ++i) {
    slots_[i] = GameSlot{};
    // Slots past the number of modules stay without one; modules beyond kCount are destroyed along
    // with the vector.
    if (size_t(i) < modules.size()) slots_[i].module = std::move(modules[size_t(i)]);
  }
}

int GameSlots::find(const std::string& id) const {
  for (int i = 0; i < kCount; ++i) {
    if (slots_[i].module && slots_[i].module->id() == id) return i;
  }
  return -1;
}

void GameSlots::scan_roms(const Settings& settings, const std::vector<fs::path>& folders) {
  std::vector<KnownRom> known;
  // owners maps each flat entry of known back to its slot index and variant index.
  std::vector<std::pair<int, size_t>> owners;
  for (int i = 0; i < kCount; ++i) {
    if (!slots_[i].module) continue;
    const std::vector<RomVariant> variants = slots_[i].module->rom_variants();
    for (size_t v = 0; v < variants.size(); ++v) {
      known.push_back(KnownRom{variants[v].crc, variants[v].size, slots_[i].module->header_names()});
      owners.emplace_back(i, v);
    }
  }
  std::vector<RomMatch> results(known.size());
  for (size_t k = 0; k < known.size(); ++k) {
    const GameSlot& slot = slots_[owners[k].first];
    // Matches from the previous scan seed the results handed to the finder.
    if (owners[k].second < slot.candidates.size()) results[k] = slot.candidates[owners[k].second];
  }
  find_roms_in_folders(known, results, folders);

  for (int i = 0; i < kCount; ++i) {
    if (!slots_[i].module) continue;
    // Candidates are resized to the module's current variant count before they are refilled.
    slots_[i].candidates.assign(slots_[i].module->rom_variants().size(), RomMatch{});
  }
  for (size_t k = 0; k < known.size(); ++k) {
    slots_[owners[k].first].candidates[owners[k].second] = std::move(results[k]);
  }
  for (int i = 0; i < kCount; ++i) {
    if (!slots_[i].module) continue;
    int wanted = 0;
    if (slots_[i].scanned) {
      // Later scans keep the slot's own choice; only the first scan reads the saved setting.
      wanted = slots_[i].choice;
    } else {
      auto entry = settings.variant_choice.find(slots_[i].module->id());
      if (entry != settings.variant_choice.end()) wanted = entry->second;
    }
    slots_[i].scanned = true;
    select_variant(i, wanted);
  }
  update_previews(settings);
}

void GameSlots::select_variant(int index, int wanted) {
  GameSlot& slot = slots_[index];
  const int count = int(slot.candidates.size());
  // Fallback order is the first found candidate, else the first with a near_path, else 0; for
  // example, [missing, found, found] with wanted 0 picks 1.
  if (wanted < 0 || wanted >= count || !slot.candidates[size_t(wanted)].found) {
    wanted = -1;
    for (int c = 0; c < count && wanted < 0; ++c) {
      if (slot.candidates[size_t(c)].found) wanted = c;
    }
    for (int c = 0; c < count && wanted < 0; ++c) {
      if (!slot.candidates[size_t(c)].near_path.empty()) wanted = c;
    }
    if (wanted < 0) wanted = 0;
  }
  if (wanted != slot.choice) slot.preview.reset();
  slot.choice = wanted;
  // With no candidates, wanted ends as 0 and the chosen match becomes empty.
  slot.chosen = wanted < count ? slot.candidates[size_t(wanted)] : RomMatch{};
}

bool GameSlots::usable(int index) const {
  const GameSlot& slot = slots_[index];
  return slot.module && slot.chosen.found && !slot.chosen.data.empty();
}

int GameSlots::found_candidates(int index) const {
  int found = 0;
  for (const RomMatch& match : slots_[index].candidates) found += match.found ? 1 : 0;
  return found;
}

Settings GameSlots::preview_settings(const Settings& settings) {
  Settings copy = settings;
  copy.widescreen = 0;
  copy.cheats.clear();
  // Previews play at 55 percent of the volume, so 80 becomes 44.
  copy.volume = settings.volume * 55 / 100;
  return copy;
}

void GameSlots::update_previews(const Settings& settings) {
  // Cover pictures would replace previews on the cards; the launcher that
  // shows them decides that once it exists.
  for (int i = 0; i < kCount; ++i) {
    GameSlot& slot = slots_[i];
    if (!usable(i)) {
      slot.preview.reset();
      continue;
    }
    // Existing previews are kept, and select_variant resets one whenever the choice changes, so
    // only new or changed slots load here.
    if (slot.preview) continue;
    auto preview = std::make_unique<Session>();
    preview->set_output_rate(kOutputRate);
    // A failed load leaves the slot without a preview, so the next call tries again.
    if (!preview->load(slot.module.get(), slot.chosen.data)) continue;
    preview->apply_settings(preview_settings(settings));
    slot.preview = std::move(preview);
  }
}

void GameSlots::release_previews() {
  for (GameSlot& slot : slots_) slot.preview.reset();
}

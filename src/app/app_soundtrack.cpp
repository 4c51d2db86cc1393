// The App's side of soundtrack packs: the list of packs found on disk, the
// pack a game should start with, and starting it with the patched ROM and
// the pack attached, falling back to the game's own music with one notice.

#include "app/app.h"
#include "soundtrack/patch_carry_over.h"
#include "soundtrack/track_map.h"

namespace {

constexpr double kNotUsedSeconds = 4.0;
constexpr double kInUseSeconds = 3.0;
constexpr const char* kNotUsed = "Soundtrack not used: ";

}  // namespace

void App::rescan_soundtrack_packs() {
  // Each module release contributes one (game id, CRC) pair, and find_soundtrack_packs matches the
  // packs on disk against these pairs. Slots without a module add nothing.
  std::vector<KnownRomCrc> known;
  for (int i = 0; i < GameSlots::kCount; ++i) {
    const GameModule* module = slots_[i].module.get();
    if (!module) continue;
    for (const RomVariant& variant : module->rom_variants()) known.push_back({module->id(), variant.crc});
  }
  soundtrack_packs_ = find_soundtrack_packs(known);
}

RevisionImages App::revision_images(int slot) const {
  RevisionImages images;
  for (const RomMatch& match : slots_[slot].candidates) {
    // There is one entry per candidate, in candidate order, with null for a revision that wasn't
    // found or is empty, so indices line up with `candidates`.
    images.push_back(match.found && !match.data.empty() ? &match.data : nullptr);
  }
  return images;
}

const SoundtrackPack* App::chosen_pack_of(int slot) const {
  const GameModule* module = slots_[slot].module.get();
  if (!module) return nullptr;
  const auto chosen = settings_.soundtrack_choice.find(module->id());
  // No entry, or an empty name, means the game plays its own music.
  if (chosen == settings_.soundtrack_choice.end() || chosen->second.empty()) return nullptr;
  for (const SoundtrackPack& pack : soundtrack_packs_) {
    // The pack must belong to this game and carry the chosen name; a chosen pack no longer on disk
    // gives null.
    if (pack.game == module->id() && pack.name == chosen->second) return &pack;
  }
  return nullptr;
}

const SoundtrackPack* App::usable_pack_of(int slot) const {
  const SoundtrackPack* pack = chosen_pack_of(slot);
  if (!pack) return nullptr;
  const GameSlot& game = slots_[slot];
  // With fewer than two candidates there is no revision to check; with two or more, can_use_pack
  // decides for the chosen revision.
  if (game.candidates.size() >= 2 && !can_use_pack(*game.module, game.choice, revision_images(slot), *pack)) {
    return nullptr;
  }
  return pack;
}

std::string App::wanted_soundtrack_name() const {
  if (current_game_ < 0) return {};
  const SoundtrackPack* pack = usable_pack_of(current_game_);
  return pack ? pack->name : std::string();
}

bool App::load_with_soundtrack(Session& session, int slot) {
  GameSlot& game = slots_[slot];
  const GameModule& module = *game.module;
  // Cleared first, so that any path that fails leaves no pack name behind.
  soundtrack_in_use_.clear();
  // The rescan happens before the lookup, so the pack returned comes from the list just found.
  rescan_soundtrack_packs();
  const SoundtrackPack* pack = usable_pack_of(slot);

  // This flag ensures that a single load shows at most one "not used" notice.
  bool reason_shown = false;
  std::vector<uint8_t> patched;
  if (pack) {
    std::string error;
    if (!prepare_patched_rom(module, game.choice, revision_images(slot), *pack, soundtrack_track_map, patched,
                             error)) {
      notify(kNotUsed + error, kNotUsedSeconds);
      reason_shown = true;
      pack = nullptr;
    }
  }
  if (!pack && !reason_shown && game.candidates.size() >= 2 && chosen_pack_of(slot)) {
    // The pack is there for this game, but can_use_pack refused this revision.
    const std::vector<RomVariant> variants = module.rom_variants();
    // The revision text is empty when the choice lies outside the module's variant list.
    const std::string revision = game.choice >= 0 && size_t(game.choice) < variants.size()
                                     ? variants[size_t(game.choice)].revision
                                     : "";
    notify(std::string(kNotUsed) + "it has no patch for " + revision, kNotUsedSeconds);
  }
  if (pack) {
    std::string error;
    // When the patched image loads but the pack won't attach, the session is loaded again below
    // with the unpatched ROM.
    if (session.load(&module, patched) && session.attach_soundtrack(*pack, error)) {
      soundtrack_in_use_ = pack->name;
      notify("♪  Resona soundtrack: " + pack_short_name(pack->name), kInUseSeconds);
      return true;
    }
    // A patched image the machine refuses has no reason text of its own.
    notify(kNotUsed + (error.empty() ? std::string("the patched ROM doesn't load") : error), kNotUsedSeconds);
  }
  // This is the fallback in every case where no pack is in use: the chosen revision's own image.
  return session.load(&module, game.chosen.data);
}

std::vector<SoundtrackGameChoice> App::soundtrack_choices() const {
  std::vector<SoundtrackGameChoice> choices;
  for (int i = 0; i < GameSlots::kCount; ++i) {
    const GameModule* module = slots_[i].module.get();
    if (!module) continue;
    SoundtrackGameChoice choice;
    choice.game_id = module->id();
    choice.title = module->title();
    for (const SoundtrackPack& pack : soundtrack_packs_) {
      // Packs are grouped by game id; a game without packs still gets a choice, with empty name
      // lists.
      if (pack.game != choice.game_id) continue;
      choice.pack_names.push_back(pack.name);
      choice.short_names.push_back(pack_short_name(pack.name));
    }
    choices.push_back(std::move(choice));
  }
  return choices;
}

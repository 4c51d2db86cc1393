#pragma once
// The three game slots in their fixed order (Gloamhold, Plunderwing,
// Starwick): each game's module, the ROM candidates found for it, the chosen
// one, and the preview session that runs on its launcher card.

#include <memory>
#include <string>
#include <vector>

#include "console/rom_finder.h"
#include "games/game_module.h"
#include "session/session.h"
#include "settings/paths.h"
#include "settings/settings.h"

struct GameSlot {
  std::unique_ptr<GameModule> module;
  std::vector<RomMatch> candidates;  // one per rom_variants() entry
  int choice = 0;
  RomMatch chosen;  // copy of candidates[choice] for the card and start_game
  bool scanned = false;
  std::unique_ptr<Session> preview;
};

class GameSlots {
 public:
  static constexpr int kCount = 3;

  // Fills the slots with freshly created modules.
  void create_modules();
  GameSlot& operator[](int index) { return slots_[size_t(index)]; }
  const GameSlot& operator[](int index) const { return slots_[size_t(index)]; }
  // Slot of the module with this id, -1 when none.
  int find(const std::string& id) const;

  // Searches `folders` for every slot's ROMs and chooses one per slot; the
  // settings' variant choices apply to slots not scanned before.
  void scan_roms(const Settings& settings, const std::vector<fs::path>& folders);
  void select_variant(int slot, int index);
  // Whether the slot's chosen candidate is a ROM that can be started.
  bool usable(int slot) const;
  int found_candidates(int slot) const;

  // Creates previews for slots with a usable ROM and releases the others'.
  void update_previews(const Settings& settings);
  // The copy of the settings a preview runs with: no widescreen, no
  // cheats, and quieter.
  static Settings preview_settings(const Settings& settings);
  void release_previews();

 private:
  GameSlot slots_[kCount];
};

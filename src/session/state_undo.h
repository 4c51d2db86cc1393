#pragma once
// Undo for quick save and quick load. A quick load keeps the state it
// replaced, so a load made by mistake (the wrong slot, the wrong key) loses
// nothing; a quick save keeps the slot file it overwrote, in memory and on
// disk as "<slot file>.bak" beside it, so saving over a good slot asks
// nothing and can still be taken back. Each undo is offered once, for the
// last quick load and the last quick save of the running game.

#include <cstdint>
#include <string>
#include <vector>

#include "session/save_state_file.h"

class Session;

class StateUndo {
 public:
  // Quick save into `slot`, keeping the file it replaces.
  SlotOutcome save(const Session& session, const fs::path& data_folder, int slot, const std::string& extra);
  // Quick load from `slot`, keeping the running state (with `extra`, the
  // achievements marker of the moment) to go back to.
  SlotOutcome load(Session& session, const fs::path& data_folder, int slot, const std::string& extra);

  bool can_undo_load(const Session& session) const;
  bool can_undo_save(const Session& session) const;
  // Back to the moment before the last quick load; `extra` of the outcome
  // is that moment's achievements marker.
  SlotOutcome undo_load(Session& session);
  // Writes back the slot file that the last quick save replaced.
  SlotOutcome undo_save(const Session& session, const fs::path& data_folder);

  // A new game, or a reset, leaves nothing to undo.
  void clear();

  int saved_slot() const { return saved_slot_; }

 private:
  std::vector<uint8_t> before_load_;
  std::string load_key_;
  std::vector<uint8_t> overwritten_;
  std::string save_key_;
  int saved_slot_ = 0;
};

// "<slot file>.bak": the slot's previous file, kept by a quick save.
fs::path slot_backup_path(const fs::path& data_folder, const std::string& save_key, int slot);

/*
 * Keeps one undo for the last quick load and one for the last quick save. Each record is stored
 * with the running game's state tag. A save first copies the slot's current file to its ".bak"
 * path, and a load first captures the running state. The can_undo_ checks compare the stored tag
 * with the running game's, so an undo applies only to the same game, and each undo clears what it
 * used.
 */
#include "session/state_undo.h"

#include <system_error>

#include "session/session.h"
#include "settings/file_io.h"

namespace {

// As for slot files: a file far larger than a state is not one of ours.
constexpr uint64_t kMaxStateFileBytes = 1u << 20;

}  // namespace

// Appends to the whole slot file name instead of replacing its extension.
fs::path slot_backup_path(const fs::path& data_folder, const std::string& save_key, int slot) {
  fs::path path = slot_path(data_folder, save_key, slot);
  path += ".bak";
  return path;
}

SlotOutcome StateUndo::save(const Session& session, const fs::path& data_folder, int slot,
                            const std::string& extra) {
  const std::string key = session.state_tag();
  std::vector<uint8_t> previous;
  // Only a non-empty key and an in-range slot are looked up; a missing, unreadable or oversized
  // file counts as none.
  const bool had_file = !key.empty() && slot >= kFirstSlot && slot <= kLastSlot &&
                        read_file_limited(slot_path(data_folder, key, slot), previous, kMaxStateFileBytes);
  // The old save goes to disk first: if that fails the new one is not
  // written either, so nothing is lost that could not be brought back.
  if (had_file && !write_file_atomic(slot_backup_path(data_folder, key, slot), previous)) {
    return SlotOutcome{false, "Could not write save state", {}};
  }
  SlotOutcome outcome = save_to_slot(session, data_folder, slot, extra);
  if (!outcome.ok) return outcome;
  // Replaces any earlier save undo; after a save into an empty slot there is none, so
  // can_undo_save is false.
  overwritten_ = had_file ? std::move(previous) : std::vector<uint8_t>();
  save_key_ = had_file ? key : std::string();
  saved_slot_ = had_file ? slot : 0;
  return outcome;
}

SlotOutcome StateUndo::load(Session& session, const fs::path& data_folder, int slot,
                            const std::string& extra) {
  std::vector<uint8_t> before = session.save_state(extra);
  SlotOutcome outcome = load_from_slot(session, data_folder, slot);
  // A failed load, or a running state that could not be captured, keeps the previous load undo.
  if (outcome.ok && !before.empty()) {
    before_load_ = std::move(before);
    load_key_ = session.state_tag();
  }
  return outcome;
}

bool StateUndo::can_undo_load(const Session& session) const {
  return !before_load_.empty() && load_key_ == session.state_tag();
}

bool StateUndo::can_undo_save(const Session& session) const {
  return saved_slot_ != 0 && !overwritten_.empty() && save_key_ == session.state_tag();
}

SlotOutcome StateUndo::undo_load(Session& session) {
  SlotOutcome outcome;
  outcome.notice = "Nothing to undo";
  if (!can_undo_load(session)) return outcome;
  // On failure before_load_ stays, so the undo can be tried again.
  if (!session.load_state(before_load_, &outcome.extra)) {
    outcome.notice = "Save state is incompatible";
    return outcome;
  }
  before_load_.clear();
  outcome.ok = true;
  outcome.notice = "Load undone";
  return outcome;
}

SlotOutcome StateUndo::undo_save(const Session& session, const fs::path& data_folder) {
  SlotOutcome outcome;
  outcome.notice = "Nothing to undo";
  if (!can_undo_save(session)) return outcome;
  // Writes to the slot file itself; the .bak copy made by the save stays on disk.
  if (!write_file_atomic(slot_path(data_folder, save_key_, saved_slot_), overwritten_)) {
    outcome.notice = "Could not write save state";
    return outcome;
  }
  outcome.ok = true;
  outcome.notice = "Save undone: slot " + std::to_string(saved_slot_) + " has its previous state again";
  overwritten_.clear();
  saved_slot_ = 0;
  return outcome;
}

void StateUndo::clear() {
  before_load_.clear();
  load_key_.clear();
  overwritten_.clear();
  save_key_.clear();
  saved_slot_ = 0;
}

#pragma once
// Save states as byte strings and as numbered slot files.
//
// A save state is the machine blob, then a short ASCII trailer naming the
// game and the configuration it ran with, then one byte giving the trailer's
// length:
//   key "|" wide "|" flag "," flag "," ... ["|" extra ["|" soundtrack]]
// The trailer lets a state be refused before it touches a machine it was not
// made for, and lets the session restore the patches the game ran with.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "settings/paths.h"

class Session;

// The trailer's length must fit its one length byte.
constexpr size_t kMaxTrailerBytes = 255;
// Flag names are added only while key, width, flags, extra text and
// soundtrack text stay below this many characters together.
constexpr size_t kTrailerFlagBudget = 236;
// Slots offered by the pause menu.
constexpr int kFirstSlot = 1;
constexpr int kLastSlot = 5;

struct StateTrailer {
  std::string key;
  int32_t wide = 0;  // as written; the loader limits it to the module
  std::vector<std::string> flags;
  std::string extra;
  std::string soundtrack;
};

// The trailer text for these fields. Only the flags set to true are named,
// in name order, each while the budget allows; names that would break the
// grammar ("|" or "," or anything but printable ASCII) are never written.
// So that the length always fits its byte and the fields always parse back,
// an extra or soundtrack text that is not printable ASCII (or an extra text
// holding "|") is left out, and so is one that would make the trailer longer
// than 255 characters: the soundtrack text first, then the extra text.
std::string build_state_trailer(const std::string& key, int32_t wide,
                                const std::map<std::string, bool>& flags, const std::string& extra,
                                const std::string& soundtrack);

// Splits a save state into its machine blob size and its trailer. False for
// an empty string, a length byte larger than what precedes it, or a trailer
// that is not printable ASCII.
bool split_save_state(const std::vector<uint8_t>& bytes, size_t& blob_size, std::string& trailer);

// Reads the fields of a trailer. False when the width is not a decimal number
// (an absent width counts as 0); out-of-range widths saturate.
bool parse_state_trailer(const std::string& trailer, StateTrailer& out);

// "<data folder>/saves/<key>_slot<N>.state".
fs::path slot_path(const fs::path& data_folder, const std::string& save_key, int slot);

// What a quick save or quick load did, with the notice the player sees.
struct SlotOutcome {
  bool ok = false;
  std::string notice;
  std::string extra;  // a loaded state's extra text, for the achievements
};

// Saves the session's state with `extra` into slot `slot` below
// `data_folder`, creating the "saves" folder. The file is written beside the
// old one and renamed over it, so a failed write keeps the older save.
SlotOutcome save_to_slot(const Session& session, const fs::path& data_folder, int slot,
                         const std::string& extra);

// Loads slot `slot` into the session. A missing or unreadable file is an
// empty slot; a file that the session refuses leaves the game untouched.
SlotOutcome load_from_slot(Session& session, const fs::path& data_folder, int slot);

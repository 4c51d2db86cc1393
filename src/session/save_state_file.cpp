#include "session/save_state_file.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "games/game_module.h"
#include "session/cart_ram_file.h"
#include "session/session.h"
#include "settings/file_io.h"
#include "soundtrack/player.h"

namespace {

// A state is a machine blob of about 140 KB and a short trailer; a file far
// larger than that is not one of ours and is not read into memory.
constexpr uint64_t kMaxStateFileBytes = 1u << 20;

bool printable_ascii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

bool usable_flag_name(const std::string& name) {
  return !name.empty() && printable_ascii(name) && name.find_first_of("|,") == std::string::npos;
}

std::string slot_number(int slot) { return std::to_string(slot); }

}  // namespace

std::string build_state_trailer(const std::string& key, int32_t wide,
                                const std::map<std::string, bool>& flags, const std::string& extra,
                                const std::string& soundtrack) {
  std::string head = key + "|" + std::to_string(wide) + "|";
  // A key that would not leave room for the rest cannot name a game anyway;
  // shortening it keeps the length byte honest and the state unloadable.
  if (head.size() > kMaxTrailerBytes) head.resize(kMaxTrailerBytes);

  std::string kept_extra = printable_ascii(extra) && extra.find('|') == std::string::npos ? extra : "";
  std::string kept_soundtrack = printable_ascii(soundtrack) ? soundtrack : "";
  auto tail_size = [&] {
    if (!kept_soundtrack.empty()) return 2 + kept_extra.size() + kept_soundtrack.size();
    return kept_extra.empty() ? size_t(0) : 1 + kept_extra.size();
  };
  if (head.size() + tail_size() > kMaxTrailerBytes) kept_soundtrack.clear();
  if (head.size() + tail_size() > kMaxTrailerBytes) kept_extra.clear();

  std::string trailer = head;
  // std::map iterates in ascending name order, which is the order written.
  for (const auto& [name, on] : flags) {
    if (!on || !usable_flag_name(name)) continue;
    if (kept_extra.size() + trailer.size() + kept_soundtrack.size() + name.size() < kTrailerFlagBudget) {
      trailer += name;
      trailer += ',';
    }
  }
  if (!kept_extra.empty() || !kept_soundtrack.empty()) trailer += "|" + kept_extra;
  if (!kept_soundtrack.empty()) trailer += "|" + kept_soundtrack;
  return trailer;
}

bool split_save_state(const std::vector<uint8_t>& bytes, size_t& blob_size, std::string& trailer) {
  if (bytes.empty()) return false;
  const size_t length = bytes.back();
  if (bytes.size() < length + 1) return false;
  blob_size = bytes.size() - length - 1;
  trailer.assign(bytes.begin() + std::ptrdiff_t(blob_size), bytes.end() - 1);
  return printable_ascii(trailer);
}

bool parse_state_trailer(const std::string& trailer, StateTrailer& out) {
  out = StateTrailer{};
  // The first four "|" separate key, width, flags and extra; the soundtrack
  // text is everything after the fourth.
  std::string fields[5];
  size_t field = 0;
  for (char c : trailer) {
    if (c == '|' && field < 4) {
      ++field;
    } else {
      fields[field] += c;
    }
  }
  out.key = fields[0];

  const std::string& wide = fields[1];
  size_t at = 0;
  const bool negative = !wide.empty() && wide[0] == '-';
  if (negative) ++at;
  if (negative && at == wide.size()) return false;
  int64_t value = 0;
  for (; at < wide.size(); ++at) {
    if (wide[at] < '0' || wide[at] > '9') return false;
    // Saturate rather than overflow; the loader limits the width anyway.
    value = std::min<int64_t>(value * 10 + (wide[at] - '0'), std::numeric_limits<int32_t>::max());
  }
  out.wide = int32_t(negative ? -value : value);

  const std::string& flags = fields[2];
  size_t start = 0;
  while (start <= flags.size()) {
    const size_t comma = std::min(flags.find(',', start), flags.size());
    if (comma > start) out.flags.push_back(flags.substr(start, comma - start));
    start = comma + 1;
  }
  out.extra = fields[3];
  out.soundtrack = fields[4];
  return true;
}

std::vector<uint8_t> Session::save_state(const std::string& extra) const {
  if (!loaded_) return {};
  std::vector<uint8_t> bytes = machine->save_state();
  const std::string playback = soundtrack ? soundtrack->state_text() : std::string();
  const std::string trailer = build_state_trailer(state_tag(), applied.wide, applied.flags, extra, playback);
  bytes.insert(bytes.end(), trailer.begin(), trailer.end());
  bytes.push_back(uint8_t(trailer.size()));
  append_cart_ram_state(machine->cart_ram, bytes);
  return bytes;
}

bool Session::load_state(const std::vector<uint8_t>& state, std::string* extra) {
  if (!loaded_ || !module) return false;
  // Cartridge RAM rides after the trailer; the rest is laid out as always.
  CartRamSection ram;
  if (!split_cart_ram_state(state, ram)) return false;
  // A machine without cartridge RAM (its owner did not map it) takes the
  // rest; RAM of another size means another cartridge.
  if (ram.has_ram && machine->cart_ram.present() && ram.ram_size != machine->cart_ram.data.size())
    return false;
  const std::vector<uint8_t> rest_copy =
      ram.has_ram ? std::vector<uint8_t>(state.begin(), state.begin() + std::ptrdiff_t(ram.rest_size))
                  : std::vector<uint8_t>();
  const std::vector<uint8_t>& bytes = ram.has_ram ? rest_copy : state;
  size_t blob_size = 0;
  std::string trailer;
  StateTrailer fields;
  // Everything that can be checked is checked before the machine changes.
  if (!split_save_state(bytes, blob_size, trailer) || !parse_state_trailer(trailer, fields)) return false;
  if (fields.key != state_tag()) return false;
  if (!machine->load_state(bytes.data(), blob_size)) return false;
  if (ram.has_ram && machine->cart_ram.present()) {
    CartRam& cart = machine->cart_ram;
    const auto saved = state.begin() + std::ptrdiff_t(ram.ram_offset);
    // The battery RAM now holds what the state says, and the file follows
    // when that differs (rewinding loads states many times a second).
    if (!std::equal(saved, saved + std::ptrdiff_t(ram.ram_size), cart.data.begin())) {
      std::copy_n(saved, ram.ram_size, cart.data.begin());
      cart.dirty = true;
    }
    cart.mapping = ram.mapping;
    machine->remap_cart_ram();
  }

  GameConfig saved;
  saved.wide = std::clamp(fields.wide, 0, std::min(std::max(0, module->max_wide()), Vdp::kMaxWide));
  saved.hud_anchor = config.hud_anchor;
  for (const std::string& name : fields.flags) saved.flags[name] = true;
  // The game continues with the patches it was saved with; the wanted ones
  // follow as soon as the module allows a change.
  apply_config(saved);
  reconfigure_live();
  clear_audio();
  // A state without a soundtrack text (or with one naming a track that is
  // gone) leaves the pack silent until the game's next command.
  if (soundtrack) soundtrack->restore(fields.soundtrack);
  if (extra) *extra = fields.extra;
  return true;
}

fs::path slot_path(const fs::path& data_folder, const std::string& save_key, int slot) {
  return join(join(data_folder, "saves"), save_key + "_slot" + slot_number(slot) + ".state");
}

SlotOutcome save_to_slot(const Session& session, const fs::path& data_folder, int slot,
                         const std::string& extra) {
  SlotOutcome outcome;
  outcome.notice = "Could not write save state";
  const std::string key = session.state_tag();
  if (!session.loaded() || key.empty() || slot < kFirstSlot || slot > kLastSlot) return outcome;
  const std::vector<uint8_t> bytes = session.save_state(extra);
  if (bytes.empty()) return outcome;
  std::error_code error;
  fs::create_directories(join(data_folder, "saves"), error);
  if (error || !write_file_atomic(slot_path(data_folder, key, slot), bytes)) return outcome;
  outcome.ok = true;
  outcome.notice = "State saved to slot " + slot_number(slot);
  return outcome;
}

SlotOutcome load_from_slot(Session& session, const fs::path& data_folder, int slot) {
  SlotOutcome outcome;
  outcome.notice = "Slot " + slot_number(slot) + " is empty";
  const std::string key = session.state_tag();
  if (key.empty() || slot < kFirstSlot || slot > kLastSlot) return outcome;
  const fs::path path = slot_path(data_folder, key, slot);
  std::vector<uint8_t> bytes;
  if (!read_file_limited(path, bytes, kMaxStateFileBytes)) {
    std::error_code error;
    // A file that is there but far too large is no save state of ours.
    if (fs::is_regular_file(path, error) && fs::file_size(path, error) > kMaxStateFileBytes) {
      outcome.notice = "Save state is incompatible";
    }
    return outcome;
  }
  if (!session.load_state(bytes, &outcome.extra)) {
    outcome.notice = "Save state is incompatible";
    return outcome;
  }
  outcome.ok = true;
  outcome.notice = "State loaded from slot " + slot_number(slot);
  return outcome;
}

// Writes the slot file fuzz seeds into the folder given as the only argument:
// for each session of slot_sessions.h (the first byte picks it), real states
// with and without the achievements marker, the soundtrack text, every cheat
// flag and the widest picture, and damaged copies of them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "session/save_state_file.h"
#include "slot_sessions.h"

namespace {

// Prefixes the byte the slot fuzz target uses to pick a session. uint8_t(pick) keeps only the low
// byte, which is enough for the four sessions.
bool write_seed(const std::filesystem::path& path, size_t pick, const std::vector<uint8_t>& state) {
  std::vector<uint8_t> bytes = {uint8_t(pick)};
  bytes.insert(bytes.end(), state.begin(), state.end());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// The machine blob of `state` followed by `trailer` as written text.
std::vector<uint8_t> with_trailer(const std::vector<uint8_t>& state, const std::string& trailer) {
  // The state's last byte is the length of the text trailer that precedes it. Dropping that byte
  // and that many before it leaves the machine blob. For example, a state ending in "k|0|"
  // followed by 4 loses 5 bytes. The new trailer's length is stored in one byte, so a trailer
  // longer than 255 would wrap.
  std::vector<uint8_t> out(state.begin(), state.end() - 1 - state.back());
  out.insert(out.end(), trailer.begin(), trailer.end());
  out.push_back(uint8_t(trailer.size()));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_slot_seeds OUTPUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  SlotSessions sessions;
  // Starts false unless all four sessions loaded, so a short set fails the run even when every
  // write succeeds, just as the fuzz target aborts on it.
  bool ok = sessions.sessions.size() == 4;
  for (size_t pick = 0; pick < sessions.sessions.size(); ++pick) {
    Session& session = *sessions.sessions[pick];
    const std::string key = session.state_tag();
    const std::string name = std::to_string(pick) + "_" + key;
    const std::vector<uint8_t>& base = sessions.baselines[pick];
    std::map<std::string, bool> flags;
    // Every cheat the module offers is switched on.
    for (const CheatDef& cheat : sessions.modules[pick]->cheats()) flags[cheat.id] = true;
    const int widest = sessions.modules[pick]->max_wide();

    // The marker seed is the baseline as saved with an achievements marker, and plain is saved
    // with no extra text. The next seven replace the trailer with written text, and the last three
    // damage the length byte or the ends of the file.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {
        {"marker", base},
        {"plain", session.save_state("")},
        {"soundtrack", with_trailer(base, build_state_trailer(key, 0, {}, "", "t3,120,1,255"))},
        {"cheats_widest", with_trailer(base, build_state_trailer(key, widest, flags, "a0.00000000", ""))},
        {"too_wide", with_trailer(base, key + "|99999999999|")},
        {"width_letters", with_trailer(base, key + "|wide|")},
        {"other_key", with_trailer(base, "zzz|0|")},
        {"no_separator", with_trailer(base, key)},
        {"unknown_flags", with_trailer(base, key + "|0|no_such_flag,,x,|a1.ffffffff|t99,-5,7,999")},
        {"length_too_long",
         [&] {
           std::vector<uint8_t> s = base;
           // A length byte of 255 claims a 255-byte trailer whatever text actually precedes it.
           s.back() = 255;
           return s;
         }()},
        {"cut", std::vector<uint8_t>(base.begin(), base.end() - 1)},
        {"blob_cut", std::vector<uint8_t>(base.begin() + 1, base.end())},
    };
    for (const auto& [what, state] : seeds)
      ok = write_seed(folder / (name + "_" + what + ".state"), pick, state) && ok;
    // Single-field damage inside the machine blob.
    const size_t trailer = size_t(base.back()) + 1;
    const std::vector<state_fixture::Corruption>& damage = state_fixture::corruptions();
    // Only every seventh corruption is used: n = 0, 7, 14 and so on.
    for (size_t n = 0; n < damage.size(); n += 7) {
      std::vector<uint8_t> blob(base.begin(), base.end() - long(trailer));
      // Corruptions that would reach past the end of this session's blob are skipped.
      if (damage[n].offset + size_t(damage[n].size) > blob.size()) continue;
      state_fixture::apply(blob, damage[n]);
      // The original trailer goes back on unchanged, so only the blob field is damaged.
      blob.insert(blob.end(), base.end() - long(trailer), base.end());
      ok = write_seed(folder / (name + "_damaged_" + std::to_string(n) + ".state"), pick, blob) && ok;
    }
  }
  if (!ok) {
    std::fprintf(stderr, "make_slot_seeds: could not make every seed in %s\n", folder.string().c_str());
    return 1;
  }
  return 0;
}

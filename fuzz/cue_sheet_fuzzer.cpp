// Feeds arbitrary text to the cue sheet reader and the names derived from
// it. Besides crashes it checks what every caller relies on: sample
// positions are never negative and every listed track gets a non-empty name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "soundtrack/soundtrack_pack.h"

namespace {
bool every_file_exists(const fs::path&) { return true; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<CueTrack> tracks = parse_cue(text, "/pack");
  for (const CueTrack& track : tracks) {
    if (track.start < 0 || track.loop < 0) __builtin_trap();
  }
  for (const auto& [number, name] : cue_track_names(tracks, every_file_exists)) {
    if (name.empty()) __builtin_trap();
  }
  const std::string line(text.substr(0, text.find('\n')));
  track_name_from_file(line);
  if (pack_short_name(line).size() > 35) __builtin_trap();
  return 0;
}

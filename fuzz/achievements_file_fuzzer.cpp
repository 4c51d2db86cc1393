// achievements.ini: any text loads, and what is written from it reads back
// to the very same store and text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "achievements/achievement_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AchievementStore store;
  parse_achievements_file(std::string_view(reinterpret_cast<const char*>(data), size), store);
  for (const auto& [id, value] : store.progress) {
    if (value < 0) std::abort();
  }
  const std::string written = format_achievements_file(store);
  AchievementStore reread;
  parse_achievements_file(written, reread);
  // Keys and values come from single trimmed lines, so every one of them
  // survives a line of its own.
  if (format_achievements_file(reread) != written || reread.unlocked != store.unlocked ||
      reread.progress != store.progress) {
    std::abort();
  }
  return 0;
}

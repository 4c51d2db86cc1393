/*
 * Reads and writes the achievements file as text in three sections: [unlocked] id=date lines,
 * [progress] id=count lines and a [general] notice_shown flag. format_achievements_file and
 * parse_achievements_file are the two directions of that text. AchievementStore::load and save
 * connect them to the file on disk, and shown_unlock_date reads the parsed map for the pages.
 */
#include "achievements/achievement_store.h"

#include <cstdint>
#include <vector>

#include "settings/file_io.h"

namespace {

std::string_view trim(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n";
  const size_t first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kBlank);
  return text.substr(first, last - first + 1);
}

// The leading decimal digits, 0 when there are none. Values beyond the
// largest signed 32-bit number are held there, so that nothing read from the
// file can become negative or overflow later counting.
int32_t leading_number(std::string_view text) {
  // The sum is held in 64 bits and checked after every digit, so it stops at the first value past
  // INT32_MAX long before it could overflow. For example "123abc" gives 123, "-5" gives 0 because
  // the minus sign ends the digits at once, and "99999999999" gives INT32_MAX.
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value > INT32_MAX) return INT32_MAX;
  }
  return int32_t(value);
}

}  // namespace

std::string format_achievements_file(const AchievementStore& store) {
  std::string text =
      "; Quillmoor Collection - achievements earned (delete this file to start again)\n\n[unlocked]\n";
  // std::map iterates in key order, so the lines come out sorted by id whatever order the
  // achievements were unlocked in.
  for (const auto& [id, date] : store.unlocked) text += id + "=" + date + "\n";
  text += "\n[progress]\n";
  // Progress never goes below zero, so its unsigned form is its decimal form.
  for (const auto& [id, value] : store.progress) text += id + "=" + std::to_string(uint32_t(value)) + "\n";
  text += "\n[general]\nnotice_shown=";
  text += store.notice_shown ? "1\n" : "0\n";
  return text;
}

void parse_achievements_file(std::string_view text, AchievementStore& store) {
  std::string_view section;
  bool in_section = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    // The last line needs no trailing newline: when no '\n' is left, the whole rest is taken and
    // the view is emptied, which ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);

    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::string_view inner = line.substr(1);
      // A header with no closing ']' takes the rest of the line as its name.
      section = trim(inner.substr(0, inner.find(']')));
      in_section = true;
      continue;
    }
    const size_t equals = line.find('=');
    // Lines before the first header belong to no section and are dropped; a key repeated later in
    // the file overwrites the earlier value.
    if (equals == std::string_view::npos || !in_section) continue;
    const std::string key(trim(line.substr(0, equals)));
    const std::string_view value = trim(line.substr(equals + 1));
    if (section == "unlocked") {
      store.unlocked[key] = std::string(value);
    } else if (section == "progress") {
      store.progress[key] = leading_number(value);
    } else if (section == "general" && key == "notice_shown") {
      store.notice_shown = leading_number(value) != 0;
    }
  }
}

void AchievementStore::load(const fs::path& file) {
  path = file;
  unlocked.clear();
  progress.clear();
  std::vector<uint8_t> bytes;
  loaded = load_kept_file(file, bytes, kMaxAchievementsFileBytes);
  // A file that could not be kept for writing leaves path empty, which makes every later save()
  // return false.
  if (!loaded.writable) path.clear();
  parse_achievements_file(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), *this);
}

bool AchievementStore::save() const {
  if (path.empty()) return false;
  return write_file_atomic(path, format_achievements_file(*this));
}

std::string shown_unlock_date(const AchievementStore& store, const std::string& id) {
  const auto found = store.unlocked.find(id);
  if (found == store.unlocked.end()) return {};
  return found->second.empty() ? std::string(kUnknownUnlockDate) : found->second;
}

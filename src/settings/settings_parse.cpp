#include <algorithm>
#include <climits>
#include <cstdint>

#include "settings/settings_fields.h"
#include "settings/settings_file.h"

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";
// A section no key belongs to (a blank name cannot survive trimming).
constexpr std::string_view kUnknownSection = " ";

std::string_view trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The leading decimal number, 0 when there is none; saturates instead of
// overflowing.
int leading_int(std::string_view text) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  int64_t value = 0;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = std::min<int64_t>(value * 10 + (text[pos] - '0'), int64_t(INT_MAX) + 1);
  }
  if (negative) value = -value;
  return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

bool leading_bool(std::string_view text) { return leading_int(text) != 0; }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// A pad mask in C notation: "0x" hexadecimal, a leading "0" octal, otherwise
// decimal. Values past 32 bits saturate.
uint32_t leading_mask(std::string_view text) {
  size_t pos = 0;
  if (pos < text.size() && text[pos] == '+') ++pos;
  int base = 10;
  if (text.substr(pos, 2) == "0x" || text.substr(pos, 2) == "0X") {
    base = 16;
    pos += 2;
    if (pos >= text.size() || digit_value(text[pos]) >= 16) return 0;
  } else if (pos < text.size() && text[pos] == '0') {
    base = 8;
  }
  uint64_t value = 0;
  for (; pos < text.size() && digit_value(text[pos]) < base; ++pos) {
    value = std::min<uint64_t>(value * uint64_t(base) + uint64_t(digit_value(text[pos])), UINT32_MAX);
  }
  return uint32_t(value);
}

// A key code outside the keyboard tables is not a key the user chose; the
// default binding stands in for it.
int key_code(std::string_view text, int fallback) {
  const int value = leading_int(text);
  if (value < 0) return 0;
  return value > kMaxKeyCode ? fallback : value;
}

bool apply_field(Settings& s, std::string_view section, std::string_view key, std::string_view value) {
  for (const SettingsField& field : kSettingsFields) {
    if (field.section != section || field.key != key) continue;
    if (auto flag = std::get_if<bool Settings::*>(&field.target)) {
      s.** flag = leading_bool(value);
    } else if (auto range = std::get_if<IntRange>(&field.target)) {
      s.*(range->field) = std::clamp(leading_int(value), range->min, range->max);
    } else if (auto text = std::get_if<std::string Settings::*>(&field.target)) {
      s.** text = std::string(value);
    }
    return true;
  }
  return false;
}

bool apply_binding(Settings& s, int player, std::string_view key, std::string_view value) {
  const bool is_key = starts_with(key, "key_");
  for (int b = 0; b < kButtons; ++b) {
    if (!is_key && !starts_with(key, "pad_")) break;
    if (key.substr(4) != kButtonNames[b]) continue;
    if (is_key) {
      s.keys[player][b] = key_code(value, kDefaultKeys[player][b]);
    } else {
      s.pads[player][b] = leading_mask(value);
    }
    return true;
  }
  if (key == "pad_index") {
    s.pad_index[player] = std::clamp(leading_int(value), kPadIndexMin, kPadIndexMax);
    return true;
  }
  if (key == "pad_type") {
    s.pad_type[player] = std::clamp(leading_int(value), 0, 1);
    return true;
  }
  for (int b = 0; b < kExtraButtons; ++b) {
    if (key.size() < 4 || key.substr(4) != kExtraButtonNames[b]) continue;
    if (starts_with(key, "key_")) {
      s.extra_keys[player][b] = key_code(value, kDefaultExtraKeys[player][b]);
      return true;
    }
    if (starts_with(key, "pad_")) {
      s.extra_pads[player][b] = leading_mask(value);
      return true;
    }
  }
  return false;
}

bool apply_hotkey(Settings& s, std::string_view key, std::string_view value) {
  for (int h = 0; h < kHotkeys; ++h) {
    if (key.size() < 4 || key.substr(4) != kHotkeyNames[h]) continue;
    if (starts_with(key, "key_")) {
      s.hotkey_keys[h] = key_code(value, kDefaultHotkeyKeys[h]);
      return true;
    }
    if (starts_with(key, "pad_")) {
      s.hotkey_pads[h] = leading_mask(value);
      return true;
    }
  }
  return false;
}

void apply_line(Settings& s, std::string_view section, std::string_view key, std::string_view value) {
  if (section == "input1" || section == "input2") {
    const int player = section == "input1" ? 0 : 1;
    if (apply_binding(s, player, key, value)) return;
    // The shared input options and the hotkeys live in player 1's section only.
    if (player == 0 && !apply_hotkey(s, key, value)) apply_field(s, section, key, value);
    return;
  }
  if (section.size() > kCheatsPrefix.size() && starts_with(section, kCheatsPrefix)) {
    if (!key.empty())
      s.cheats[std::string(section.substr(kCheatsPrefix.size()))][std::string(key)] = leading_bool(value);
    return;
  }
  if (apply_field(s, section, key, value)) return;
  if (section == "recent" && key.size() > kRecentPrefix.size() && starts_with(key, kRecentPrefix)) {
    // "rom1" is the newest; numbers out of range and repeats are dropped.
    const std::string_view digits = key.substr(kRecentPrefix.size());
    const bool numeric = digits.find_first_not_of("0123456789") == std::string_view::npos;
    const int number = numeric && digits.size() <= 2 ? leading_int(digits) : 0;
    if (number >= 1 && number <= kRecentRoms && !value.empty()) {
      if (s.recent_roms.size() < size_t(number)) s.recent_roms.resize(size_t(number));
      s.recent_roms[size_t(number - 1)] = std::string(value);
    }
    return;
  }
  if (section == "audio" && key.size() > kSoundtrackPrefix.size() && starts_with(key, kSoundtrackPrefix)) {
    s.soundtrack_choice[std::string(key.substr(kSoundtrackPrefix.size()))] = std::string(value);
  } else if (section == "launcher" && key.size() > kVariantPrefix.size() &&
             starts_with(key, kVariantPrefix)) {
    s.variant_choice[std::string(key.substr(kVariantPrefix.size()))] =
        std::clamp(leading_int(value), 0, kVariantMax);
  }
}

}  // namespace

void parse_settings(std::string_view text, Settings& settings) {
  settings = Settings{};
  std::string_view section;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // Text holds no NUL bytes: a line with one is damage (or the file was
    // saved as UTF-16, where every line has them). A damaged header still
    // ends the section before it, so its keys land nowhere.
    const bool damaged = line.find('\0') != std::string_view::npos;
    if (line[0] == '[') {
      const size_t close = line.find(']');
      section = trim(close == std::string_view::npos ? line.substr(1) : line.substr(1, close - 1));
      if (damaged) section = kUnknownSection;
      // A section of its own keeps a game's cheat list even when it is empty.
      if (section.size() > kCheatsPrefix.size() && starts_with(section, kCheatsPrefix))
        settings.cheats[std::string(section.substr(kCheatsPrefix.size()))];
      continue;
    }
    const size_t equals = line.find('=');
    if (damaged || equals == std::string_view::npos) continue;
    apply_line(settings, section, trim(line.substr(0, equals)), trim(line.substr(equals + 1)));
  }
  // Gaps left by missing numbers close up; a file listed twice keeps its newer place.
  std::vector<std::string> recent;
  for (std::string& path : settings.recent_roms) {
    if (!path.empty() && std::find(recent.begin(), recent.end(), path) == recent.end()) {
      recent.push_back(std::move(path));
    }
  }
  settings.recent_roms = std::move(recent);
}

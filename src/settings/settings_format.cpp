/*
 * Builds the settings text in a fixed section order: video, audio with soundtrack choices, input1,
 * input2, one cheats section per game, general, launcher with variant choices, recent, updates.
 * IniWriter only appends lines to one string. The helpers decide what may go into it and drop map
 * entries whose names or values the parser would read back differently. Plain options come from
 * the shared field table and bindings from the name arrays, so each key written is one the parser
 * looks for.
 */
#include <cstdint>
#include <cstdio>

#include "settings/settings_fields.h"
#include "settings/settings_file.h"

namespace {

// Tab counts as a control here, so it too becomes a space.
bool is_control(char c) { return uint8_t(c) < 0x20 || c == 0x7F; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Line breaks would split the value into lines of their own (a stray
// "[section]" among them); controls become spaces and the blanks the loader
// trims are trimmed here too.
std::string storable_value(const std::string& value) {
  std::string out = value;
  for (char& c : out) {
    if (is_control(c)) c = ' ';
  }
  // A value of "  dir\n" becomes "  dir " after the control pass and "dir" after trimming. An
  // all-blank value yields an empty string.
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// A name the loader would read back as the same key: one line, no "=",
// nothing it trims, not a comment or a section header.
bool storable_key(const std::string& name) {
  // A key is refused if the parser would trim, skip or split it: blank ends, a comment or header
  // start, a control character, or "=", which would end the key early.
  if (name.empty() || is_blank(name.front()) || is_blank(name.back())) return false;
  if (name[0] == ';' || name[0] == '#' || name[0] == '[') return false;
  for (char c : name) {
    if (is_control(c) || c == '=') return false;
  }
  return true;
}

// A per-game key that would read back as one of the section's own options
// ("soundtrack_" + "volume") cannot be stored.
bool is_option_key(std::string_view section, std::string_view key) {
  // A linear scan of the whole table, done once for each soundtrack or variant entry.
  for (const SettingsField& field : kSettingsFields) {
    if (field.section == section && field.key == key) return true;
  }
  return false;
}

// A cheats section name may not hold "]", which would end the header early, nor blanks at its
// ends, which the parser trims away.
bool storable_section_id(const std::string& id) {
  if (id.empty() || is_blank(id.front()) || is_blank(id.back())) return false;
  for (char c : id) {
    if (is_control(c) || c == ']') return false;
  }
  return true;
}

class IniWriter {
 public:
  void comment(const char* text) { line("; ", text); }
  void section(const std::string& name) {
    // A blank line separates sections but none comes before the first. The opening comment already
    // makes out_ non-empty, so [video] gets one.
    if (!out_.empty()) out_ += '\n';
    line("[" + name + "]", "");
  }
  void text(std::string_view key, const std::string& value) { line(std::string(key) + "=", value); }
  void number(std::string_view key, int value) { text(key, std::to_string(value)); }
  void flag(std::string_view key, bool value) { text(key, value ? "1" : "0"); }
  void mask(std::string_view key, uint32_t value) {
    char hex[16];
    // "0x%x" of a 32-bit value needs at most ten characters plus the terminator, so 16 bytes
    // suffice. The parser's leading_mask reads this form back as hexadecimal.
    std::snprintf(hex, sizeof hex, "0x%x", unsigned(value));
    text(key, hex);
  }
  // Moves the text out, leaving the buffer valid but unspecified, so it is called once, at the
  // end.
  std::string take() { return std::move(out_); }

 private:
  void line(const std::string& head, const std::string& tail) {
    out_ += head;
    out_ += tail;
    out_ += '\n';
  }

  std::string out_;
};

// String fields go through storable_value; flags and numbers are written as stored, with no
// clamping.
void write_fields(IniWriter& out, const Settings& s, std::string_view section) {
  for (const SettingsField& field : kSettingsFields) {
    if (field.section != section) continue;
    if (auto flag = std::get_if<bool Settings::*>(&field.target)) {
      out.flag(field.key, s.**flag);
    } else if (auto range = std::get_if<IntRange>(&field.target)) {
      out.number(field.key, s.*(range->field));
    } else if (auto text = std::get_if<std::string Settings::*>(&field.target)) {
      out.text(field.key, storable_value(s.**text));
    }
  }
}

void write_player(IniWriter& out, const Settings& s, int player) {
  out.section("input" + std::to_string(player + 1));
  for (int b = 0; b < kButtons; ++b) out.number(std::string("key_") + kButtonNames[b], s.keys[player][b]);
  for (int b = 0; b < kButtons; ++b) out.mask(std::string("pad_") + kButtonNames[b], s.pads[player][b]);
  out.number("pad_index", s.pad_index[player]);
  // Hotkeys and the shared input options are written only under [input1], and the parser accepts
  // them only there.
  if (player == 0) {
    write_fields(out, s, "input1");
    for (int h = 0; h < kHotkeys; ++h) {
      out.number(std::string("key_") + kHotkeyNames[h], s.hotkey_keys[h]);
      out.mask(std::string("pad_") + kHotkeyNames[h], s.hotkey_pads[h]);
    }
  }
  out.number("pad_type", s.pad_type[player]);
  for (int b = 0; b < kExtraButtons; ++b) {
    out.number(std::string("key_") + kExtraButtonNames[b], s.extra_keys[player][b]);
    out.mask(std::string("pad_") + kExtraButtonNames[b], s.extra_pads[player][b]);
  }
}

}  // namespace

std::string format_settings(const Settings& s) {
  IniWriter out;
  out.comment("Arbolet Classics - settings");
  out.section("video");
  write_fields(out, s, "video");

  out.section("audio");
  write_fields(out, s, "audio");
  for (const auto& [id, pack] : s.soundtrack_choice) {
    const std::string name = storable_value(pack);
    const std::string key = std::string(kSoundtrackPrefix) + id;
    // A pack name left blank after cleaning is skipped. So is an id that would form a key such as
    // soundtrack_volume, which the parser would take as the audio option instead.
    if (!name.empty() && storable_key(id) && !is_option_key("audio", key)) out.text(key, name);
  }

  write_player(out, s, 0);
  write_player(out, s, 1);

  for (const auto& [id, options] : s.cheats) {
    // A cheats section is written even when it has no options, and the parser keeps such an empty
    // list.
    if (!storable_section_id(id)) continue;
    out.section(std::string(kCheatsPrefix) + id);
    for (const auto& [name, on] : options) {
      if (storable_key(name)) out.flag(name, on);
    }
  }

  out.section("general");
  write_fields(out, s, "general");

  out.section("launcher");
  write_fields(out, s, "launcher");
  for (const auto& [id, choice] : s.variant_choice) {
    const std::string key = std::string(kVariantPrefix) + id;
    // The choice is written as stored; the parser clamps it into 0..kVariantMax on reading.
    if (storable_key(id) && !is_option_key("launcher", key)) out.number(key, choice);
  }

  out.section("recent");
  write_fields(out, s, "recent");
  int number = 0;
  for (const std::string& path : s.recent_roms) {
    const std::string value = storable_value(path);
    // Only written entries are counted, so a blank path leaves no gap: paths {"a", "", "b"} give
    // rom1=a and rom2=b. At most kRecentRoms lines are written.
    if (value.empty() || number >= kRecentRoms) continue;
    out.text(std::string(kRecentPrefix) + std::to_string(++number), value);
  }

  out.section("updates");
  write_fields(out, s, "updates");
  return out.take();
}

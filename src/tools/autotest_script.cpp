/*
 * Turns script text into events: each line is split into a decimal tick, a command word and an
 * optional argument word. Key commands become key-down or key-up events carrying a key code, other
 * known commands keep their argument text, and the result is stably sorted by tick. The key-name
 * lookup, output-name check and "set" option parser that command handlers share also live here.
 */
#include "tools/autotest_script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "settings/file_io.h"

namespace {

// Scripts are a few hundred lines; anything this large is not one.
constexpr uint64_t kMaxScriptBytes = 16u << 20;
// Word limits for next_word; a word longer than its limit is cut, and the rest is read as the
// following word.
constexpr size_t kMaxCommandChars = 31;
constexpr size_t kMaxArgumentChars = 127;

struct NamedKey {
  std::string_view name;
  int code;
};
constexpr NamedKey kNamedKeys[] = {
    {"up", 38}, {"down", 40}, {"left", 37}, {"right", 39}, {"enter", 13}, {"esc", 27},  {"space", 32},
    {"tab", 9}, {"back", 8},  {"f5", 116},  {"f9", 120},   {"pgup", 33},  {"pgdn", 34},
};

struct NamedCommand {
  std::string_view name;
  int type;
};
// "tap" is handled apart: it becomes two events.
constexpr NamedCommand kCommands[] = {
    {"down", kScriptKeyDown},
    {"up", kScriptKeyUp},
    {"shot", kScriptShot},
    {"quit", kScriptQuit},
    {"realtime", kScriptRealtime},
    {"mark", kScriptMark},
    {"record", kScriptRecord},
    {"stoprec", kScriptStopRecord},
    {"loadstate", kScriptLoadState},
    {"pads", kScriptPads},
    {"set", kScriptSet},
    {"award", kScriptAward},
    {"welcome", kScriptWelcome},
    {"click", kScriptClick},
    {"rclick", kScriptRightClick},
    {"wheel", kScriptWheel},
    {"drop", kScriptDrop},
    {"state", kScriptState},
};

// The cast to unsigned char keeps bytes above 0x7F from reaching isspace as negative values.
bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The next run of non-blank characters, at most `limit` of them, as a
// "%Ns" conversion reads it; empty at the end of the line.
std::string_view next_word(std::string_view line, size_t& at, size_t limit) {
  while (at < line.size() && is_blank(line[at])) ++at;
  // Stops after `limit` characters even inside a word, so a 40-character command yields 31
  // characters and the other 9 become the argument.
  size_t start = at;
  while (at < line.size() && !is_blank(line[at]) && at - start < limit) ++at;
  return line.substr(start, at - start);
}

// The leading decimal tick; false when there is none or it does not fit an int.
bool read_tick(std::string_view line, size_t& at, int& tick) {
  // strtol needs a terminated string, so the line is copied; strtol skips leading blanks and takes
  // a sign, and `at` becomes the offset just past the digits.
  std::string text(line);
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  long value = std::strtol(begin, &end, 10);
  // Where long is 64 bits a value can pass strtol yet not fit an int, hence the range check
  // besides ERANGE.
  if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  tick = int(value);
  at = size_t(end - begin);
  return true;
}

void parse_line(std::string_view line, std::vector<ScriptEvent>& events) {
  // Only a '#' in the first column marks a comment; a line of blanks then '#' fails the tick read
  // and is skipped as well.
  if (line.empty() || line.front() == '#') return;
  size_t at = 0;
  int tick = 0;
  if (!read_tick(line, at, tick)) return;
  std::string_view command = next_word(line, at, kMaxCommandChars);
  if (command.empty()) return;
  std::string argument(next_word(line, at, kMaxArgumentChars));

  // "10 tap enter" gives key-down 13 at tick 10 and key-up 13 at tick 13; "down" and "up" give one
  // event each, and an unknown key drops the whole line.
  if (command == "tap" || command == "down" || command == "up") {
    int key = script_key_code(argument);
    if (key < 0) return;
    if (command != "up") events.push_back({tick, key, kScriptKeyDown, argument});
    if (command == "tap") {
      // A tap far at the end of the tick range must not wrap around.
      int release = tick > INT_MAX - kTapTicks ? INT_MAX : tick + kTapTicks;
      events.push_back({release, key, kScriptKeyUp, argument});
    }
    if (command == "up") events.push_back({tick, key, kScriptKeyUp, argument});
    return;
  }
  // Any other command is matched by exact name and gets value 0; an unmatched word adds nothing.
  for (const NamedCommand& known : kCommands) {
    if (known.name == command) {
      events.push_back({tick, 0, known.type, argument});
      return;
    }
  }
}

}  // namespace

std::vector<ScriptEvent> parse_script_text(std::string_view text) {
  std::vector<ScriptEvent> events;
  size_t start = 0;
  while (start < text.size()) {
    // A trailing '\r' from CRLF stays in the line, but is_blank treats it as a separator, so it
    // never joins a word.
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    parse_line(text.substr(start, end - start), events);
    start = end + 1;
  }
  // Stable, so events sharing a tick keep file order: a "down" listed before a "shot" at tick 5
  // still comes first.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.tick < b.tick; });
  return events;
}

bool parse_script(const fs::path& path, std::vector<ScriptEvent>& events) {
  std::vector<uint8_t> bytes;
  // On failure `events` is left as it was.
  if (!read_file_limited(path, bytes, kMaxScriptBytes)) return false;
  events = parse_script_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return true;
}

int script_key_code(const std::string& argument) {
  // Named keys are tried first, so "up" is 38 rather than a character or a number.
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == argument) return key.code;
  }
  long code = 0;
  if (argument.size() == 1) {
    // A single character maps to its upper-case code: "a" and "A" both give 65.
    code = std::toupper(static_cast<unsigned char>(argument[0]));
  } else {
    errno = 0;
    // Base 0 reads C notation: "0x41" is 65 and "010" is octal 8.
    code = std::strtol(argument.c_str(), nullptr, 0);
    if (errno == ERANGE) return -1;
  }
  return code >= 0 && code <= kMaxKeyCode ? int(code) : -1;
}

bool safe_output_name(std::string_view name) {
  // "run1.png" passes; ".hidden", "a/b", "a\\b" and "x..y" fail.
  if (name.empty() || name.front() == '.') return false;
  if (name.find_first_of("/\\") != std::string_view::npos) return false;
  if (name.find('\0') != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

ScriptSetResult apply_script_set(const std::string& argument, Settings& settings) {
  ScriptSetResult result;
  size_t equals = argument.find('=');
  if (equals == std::string::npos) return result;
  const std::string key = argument.substr(0, equals);
  const std::string text = argument.substr(equals + 1);
  errno = 0;
  long number = std::strtol(text.c_str(), nullptr, 10);
  // Saturates on overflow before clamping, so "color=99999999999999999999" becomes INT_MAX and
  // then 7.
  if (errno == ERANGE) number = number < 0 ? INT_MIN : INT_MAX;
  // Narrows a long that may be wider than int into int range.
  const int value = int(std::clamp<long>(number, INT_MIN, INT_MAX));

  // Set up front and cleared only in the final branch, so only an unknown key reports false.
  result.applied = true;
  if (key == "widescreen") {
    settings.widescreen = std::clamp(value, 0, 4);
  } else if (key == "color") {
    settings.color = std::clamp(value, 0, 7);
  } else if (key == "filter") {
    settings.filter = std::clamp(value, 0, 4);
  } else if (key == "hud_anchor") {
    settings.hud_anchor = value != 0;
  } else if (key == "black_frames") {
    settings.black_frames = value != 0;
  } else if (key == "high_frame_rate") {
    settings.high_frame_rate = value != 0;
  } else if (key == "slang_preset") {
    // Takes the raw text after '=', not the parsed number.
    settings.slang_preset = text;
  } else if (key == "run_ahead") {
    settings.run_ahead = std::clamp(value, 0, 2);
  } else if (key == "timing") {
    settings.timing = std::clamp(value, 0, 1);
  } else if (key == "resume") {
    settings.resume = value != 0;
  } else if (key == "pad_type1" || key == "pad_type2") {
    // 1 or 6 asks for a six-button pad, 0 or 3 for the three-button one.
    settings.pad_type[key.back() == '1' ? 0 : 1] = value == 1 || value == 6 ? 1 : 0;
  } else if (key == "present_delay") {
    result.present_delay_ms = std::clamp(value, 0, 200);
  } else if (key == "refresh") {
    result.refresh_changed = true;
    // Not clamped: the integer goes to the override as given, so "refresh=0" passes on 0.
    result.refresh_hz = value;
  } else {
    result.applied = false;
  }
  return result;
}

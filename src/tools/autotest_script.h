#pragma once
// Autotest scripts: text lines "tick command [argument]" turned into a list
// of events sorted by tick, and the small readers the commands share (key
// arguments, option changes, output names).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/paths.h"
#include "settings/settings.h"

enum ScriptEventType : int {
  kScriptKeyUp = 0,
  kScriptKeyDown = 1,
  kScriptShot = 2,
  kScriptQuit = 3,
  kScriptRealtime = 4,
  kScriptMark = 5,
  kScriptRecord = 6,
  kScriptStopRecord = 7,
  kScriptLoadState = 8,
  kScriptPads = 9,
  kScriptSet = 10,
  kScriptAward = 11,
  kScriptWelcome = 12,
  kScriptClick = 13,
  kScriptRightClick = 14,
  kScriptWheel = 15,
  kScriptDrop = 16,
  kScriptState = 17,
};

struct ScriptEvent {
  int tick = 0;
  int value = 0;  // the key code of key events, else 0
  int type = kScriptQuit;
  std::string argument;
  friend bool operator==(const ScriptEvent&, const ScriptEvent&) = default;
};

// A tap holds its key for this many ticks.
constexpr int kTapTicks = 3;

// Every line of `text`; unknown commands and lines without a command are
// skipped. Sorted by tick, file order kept among equal ticks.
std::vector<ScriptEvent> parse_script_text(std::string_view text);
// False when the file cannot be read (or is too large to be a script).
bool parse_script(const fs::path& path, std::vector<ScriptEvent>& events);

// Key argument: a named key, a single character (upper-cased), or a number
// in C notation. Keyboard tables hold 256 keys, so anything outside 0..255
// gives -1 and the event is dropped.
int script_key_code(const std::string& argument);

// Whether a script-supplied name may become a file name in the output
// folder: not empty, no path separator, no "..", no leading dot.
bool safe_output_name(std::string_view name);

// What a "set" command changed beyond the settings record.
struct ScriptSetResult {
  bool applied = false;          // a known key was given
  bool refresh_changed = false;  // `refresh_hz` holds the new override
  double refresh_hz = 0.0;
  // "present_delay": milliseconds every present is made to last, standing
  // in for a slow graphics driver (-1 when not given).
  int present_delay_ms = -1;
};
// "key=value" applied to `settings`; the value is a decimal integer except
// for slang_preset. Unknown keys and text without "=" change nothing.
ScriptSetResult apply_script_set(const std::string& argument, Settings& settings);

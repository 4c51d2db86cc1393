/*
 * Steps through a script's events in tick order and hands each one to an AutotestHost. Between
 * ticks it keeps the state the host reads back: the realtime flag, a pending screenshot name and a
 * list of recorded controller words. Names that events give for files are joined to the output
 * folder only after safe_output_name accepts them. State and pad files larger than 64 MiB are
 * refused. Mark lines are appended to marks.txt, and state text goes to its own file.
 */
#include "tools/autotest_runner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "settings/file_io.h"

namespace {

// States are a few hundred KiB and pad recordings a few MiB at most; larger
// files are refused unread.
constexpr uint64_t kMaxStateBytes = 64u << 20;
constexpr uint64_t kMaxPadBytes = 64u << 20;

// Seconds since the steady clock's epoch; only differences between readings mean anything.
double steady_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// "x,y" as fractions of the client size; false unless both are numbers.
bool read_click(const std::string& argument, float& x, float& y) {
  // "0.5,0.25" gives x 0.5 and y 0.25. "0.5" fails for lack of a comma, and "0.5," fails because
  // no number follows it.
  const char* text = argument.c_str();
  char* end = nullptr;
  x = std::strtof(text, &end);
  if (end == text || *end != ',') return false;
  const char* second = end + 1;
  y = std::strtof(second, &end);
  if (end == second) return false;
  // A click must land on the window; NaN fails both comparisons.
  if (!(x >= 0.0f && x <= 1.0f) || !(y >= 0.0f && y <= 1.0f)) return false;
  return true;
}

}  // namespace

std::string format_mark_line(const std::string& text, double clock_seconds, const MarkProbe& probe) {
  char figures[256];
  // For text "boss" at 12.5 s the line starts "boss 12.500000 loop …", with the RAM hash as eight
  // hex digits.
  std::snprintf(figures, sizeof figures, " %.6f loop %d runs %llu pops %llu ram %08x pick %d/%d\n",
                clock_seconds, probe.tick, static_cast<unsigned long long>(probe.frames_run),
                static_cast<unsigned long long>(probe.states_popped), probe.ram_hash, probe.hfr_phase,
                probe.hfr_factor);
  return text + figures;
}

AutotestRunner::AutotestRunner(std::vector<ScriptEvent> events, fs::path output_folder)
    : events_(std::move(events)), output_folder_(std::move(output_folder)) {
  // Tests may replace this; write_mark uses 0 when it is null.
  clock = steady_seconds;
}

void AutotestRunner::run_due_events(int tick, AutotestHost& host) {
  // Stops at the first event that is not yet due, so events must be listed in tick order. With
  // ticks 0, 0, 5 and a call for tick 3, two events run and next_ stops at the third.
  while (next_ < events_.size() && events_[next_].tick <= tick) {
    // Copied: an event may not outlive a change to the list, and a quit
    // must still let the rest of this tick's events run in order.
    const ScriptEvent event = events_[next_++];
    run_event(event, host);
  }
}

void AutotestRunner::run_event(const ScriptEvent& event, AutotestHost& host) {
  // Event types with no case of their own end the run, as quit does.
  switch (event.type) {
    case kScriptKeyDown:
    case kScriptKeyUp:
      host.script_key(event.value, event.type == kScriptKeyDown);
      break;
    case kScriptShot:
      // A second shot in the same tick replaces the earlier name.
      if (safe_output_name(event.argument)) pending_shot_ = event.argument;
      break;
    case kScriptRealtime:
      // Any argument other than "0" turns realtime on, including an empty one.
      realtime_ = event.argument != "0";
      break;
    case kScriptMark:
      write_mark(event.argument, host);
      break;
    case kScriptRecord:
      if (safe_output_name(event.argument)) host.script_record(join(output_folder_, event.argument));
      break;
    case kScriptStopRecord:
      host.script_stop_record();
      break;
    case kScriptLoadState: {
      if (!safe_output_name(event.argument)) break;
      std::vector<uint8_t> bytes;
      // An empty state file is ignored, as is a file that is unreadable or too large.
      if (read_file_limited(join(output_folder_, event.argument + ".state"), bytes, kMaxStateBytes) &&
          !bytes.empty()) {
        host.script_load_state(bytes);
      }
      break;
    }
    case kScriptPads:
      if (safe_output_name(event.argument)) load_pads(event.argument);
      break;
    case kScriptSet:
      // A set without '=' is dropped without notice.
      if (event.argument.find('=') != std::string::npos) host.script_set(event.argument);
      break;
    case kScriptAward:
      host.script_award(event.argument);
      break;
    case kScriptWelcome:
      host.script_welcome();
      break;
    case kScriptDrop:
      // The path as given (one word), as the window would hand over a dropped file.
      if (!event.argument.empty()) host.script_drop(event.argument);
      break;
    case kScriptState:
      if (safe_output_name(event.argument)) write_state(event.argument, host.script_state());
      break;
    case kScriptClick: {
      float x = 0, y = 0;
      if (read_click(event.argument, x, y)) host.script_click(x, y);
      break;
    }
    case kScriptRightClick:
      host.script_right_click();
      break;
    case kScriptWheel: {
      const char* text = event.argument.c_str();
      char* end = nullptr;
      float steps = std::strtof(text, &end);
      // steps == steps is false only for NaN, so a NaN wheel step is never sent.
      if (end != text && steps == steps) host.script_wheel(steps);
      break;
    }
    case kScriptQuit:
    default:
      host.script_quit();
      break;
  }
}

void AutotestRunner::write_state(const std::string& name, const std::string& text) {
  // Overwrites any earlier file of the same name; if it cannot be opened, nothing is written and
  // nothing is reported.
  FilePtr file = open_file(join(output_folder_, name + ".txt"), "wb");
  if (!file) return;
  std::fwrite(text.data(), 1, text.size(), file.get());
}

void AutotestRunner::write_mark(const std::string& text, AutotestHost& host) {
  const std::string line = format_mark_line(text, clock ? clock() : 0.0, host.script_probe());
  // Opened for appending, so marks from every event and every run pile up in one file.
  FilePtr file = open_file(join(output_folder_, "marks.txt"), "ab");
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file.get());
}

void AutotestRunner::load_pads(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!read_file_limited(join(output_folder_, name + ".pads"), bytes, kMaxPadBytes)) return;
  // Cleared only after a successful read, so a failed load keeps the earlier recording. Words are
  // little-endian; 10 bytes give 2 words, and the last 2 bytes are ignored.
  pad_words_.clear();
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    pad_words_.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                         uint32_t(bytes[i + 3]) << 24);
  }
  pad_position_ = 0;
}

uint32_t AutotestRunner::next_pad_word() {
  // Once the recording is used up, every call returns 0, which means no buttons for either player.
  if (pad_position_ >= pad_words_.size()) return 0;
  return pad_words_[pad_position_++];
}

std::optional<std::string> AutotestRunner::take_pending_shot() {
  // Moving alone may leave the optional engaged, so the reset makes a second call return nothing.
  std::optional<std::string> name = std::move(pending_shot_);
  pending_shot_.reset();
  return name;
}

fs::path AutotestRunner::shot_path(const std::string& name) const {
  return join(output_folder_, name + ".png");
}

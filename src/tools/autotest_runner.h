#pragma once
// Runs a parsed autotest script against the program, one tick at a time. The
// program is reached only through AutotestHost, so the runner can be driven
// by tests without a window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/fnv1a.h"
#include "settings/paths.h"
#include "tools/autotest_script.h"

// The figures a "mark" line reports.
struct MarkProbe {
  int tick = 0;
  uint64_t frames_run = 0;
  uint64_t states_popped = 0;
  uint32_t ram_hash = 0;
  int hfr_phase = 0;
  int hfr_factor = 1;
};

class AutotestHost {
 public:
  virtual ~AutotestHost() = default;
  virtual void script_key(int vk, bool down) = 0;
  virtual void script_quit() = 0;
  virtual MarkProbe script_probe() = 0;
  // A save state's bytes for the running session; true when it loaded.
  virtual bool script_load_state(const std::vector<uint8_t>& bytes) = 0;
  // The settings were changed by a "set" command (and perhaps the refresh override).
  virtual void script_set(const std::string& argument) = 0;
  virtual void script_click(float x, float y) = 0;
  virtual void script_right_click() = 0;
  virtual void script_wheel(float steps) = 0;
  // Commands whose subsystems may be absent do nothing unless overridden.
  virtual void script_record(const fs::path& base) { (void)base; }
  virtual void script_stop_record() {}
  virtual void script_award(const std::string& id) { (void)id; }
  virtual void script_welcome() {}
  // A file dropped on the window (the "drop" command's path).
  virtual void script_drop(const std::string& path) { (void)path; }
  // The "state" command's text: the settings as the program holds them and
  // what the window and renderer made of them, for checks of options that
  // change nothing a picture of a fixed-size hidden window would show.
  virtual std::string script_state() { return {}; }
};

// The probe line written for a "mark" event, "\n" included.
std::string format_mark_line(const std::string& text, double clock_seconds, const MarkProbe& probe);

class AutotestRunner {
 public:
  AutotestRunner(std::vector<ScriptEvent> events, fs::path output_folder);

  // Runs every event due at `tick`, in order; called once per tick before
  // the tick counter moves on.
  void run_due_events(int tick, AutotestHost& host);
  bool finished() const { return next_ >= events_.size(); }

  bool realtime() const { return realtime_; }
  // Whether the script gives exactly this `set` argument at tick 0: options
  // that matter before the first tick (resuming the game given on the
  // command line) are taken from it at start-up.
  bool sets_at_start(const std::string& argument) const {
    for (const ScriptEvent& event : events_) {
      if (event.tick == 0 && event.type == kScriptSet && event.argument == argument) return true;
    }
    return false;
  }
  const fs::path& output_folder() const { return output_folder_; }
  // The name a "shot" asked for, taken by the end of the tick.
  std::optional<std::string> take_pending_shot();
  const std::optional<std::string>& pending_shot() const { return pending_shot_; }
  // Full path of the picture for a shot name.
  fs::path shot_path(const std::string& name) const;

  // Recorded controller words: whether any are left, and the next one
  // (low half player 1, high half player 2; 0 once they run out).
  bool pad_words_left() const { return pad_position_ < pad_words_.size(); }
  uint32_t next_pad_word();
  bool has_pad_words() const { return !pad_words_.empty(); }

  // Test hook: the clock mark lines read (monotonic seconds).
  double (*clock)() = nullptr;

 private:
  void run_event(const ScriptEvent& event, AutotestHost& host);
  void write_mark(const std::string& text, AutotestHost& host);
  void write_state(const std::string& name, const std::string& text);
  void load_pads(const std::string& name);

  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  fs::path output_folder_;
  bool realtime_ = false;
  std::optional<std::string> pending_shot_;
  std::vector<uint32_t> pad_words_;
  size_t pad_position_ = 0;
};

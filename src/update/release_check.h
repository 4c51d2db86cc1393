#pragma once
// The once-a-day look-up of the newest release, and on request. The request
// runs on one worker thread at a time; it shares only an atomic state word
// and the result text with the application thread, which does everything
// else (settings, notices, the badge) when its tick polls.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "settings/settings.h"

inline constexpr const char* kLatestVersionLabel = "Latest Version";
inline constexpr const char* kCheckForUpdatesLabel = "Check for Updates";
inline constexpr const char* kCheckingForUpdates = "Checking for updates…";
inline constexpr double kCheckingForUpdatesSeconds = 2.0;

// What the check needs from its owner. Every hook is called on the
// application thread except `fetch`, which runs on the worker.
struct ReleaseCheckHooks {
  Settings* settings = nullptr;  // update_check, checked_on, latest
  std::string current_version;   // this program's version, e.g. "1.3.1"
  std::function<bool()> autotest_active;
  std::function<void(const std::string& text, double seconds)> notify;
  std::function<void()> save_settings;
  std::function<bool(const std::string& url)> open_page;
  std::function<std::string()> today;  // local date, "%Y-%m-%d"
  std::function<std::string()> fetch;  // the tag of the latest release, "" on failure
};

enum ReleaseCheckState : int { kCheckIdle = 0, kCheckRunning = 1, kCheckResultReady = 2 };

class ReleaseCheck {
 public:
  explicit ReleaseCheck(ReleaseCheckHooks hooks);
  ReleaseCheck(const ReleaseCheck&) = delete;
  ReleaseCheck& operator=(const ReleaseCheck&) = delete;
  // Waits for a request in flight (bounded by its time-outs).
  ~ReleaseCheck();

  // Once per tick: starts the first automatic check, collects a finished one.
  void poll();
  // Begins a check, or uses today's stored answer when not forced.
  void start(bool forced);
  // Recomputes the newer version from a tag and announces it once per run.
  void apply_latest(const std::string& tag);
  // Opens the newer release's page (not during autotest runs).
  void open_release_page();

  // The "Check for Updates" row storing a value.
  void set_update_check(bool on);
  // The "Latest Version" row chosen.
  void latest_version_chosen();
  // The "Latest Version" row's value text.
  std::string latest_version_value() const;

  const std::string& newer_version() const { return newer_version_; }
  int state() const { return check_state_.load(); }
  bool running() const { return state() == kCheckRunning; }
  // Blocks until the worker (if any) has finished; for tests and shutdown.
  void wait_for_worker();

 private:
  bool autotest() const { return hooks_.autotest_active && hooks_.autotest_active(); }
  void notify(const std::string& text, double seconds) const;
  std::string today() const;

  ReleaseCheckHooks hooks_;
  std::thread check_worker_;
  std::atomic<int> check_state_{kCheckIdle};
  std::string check_result_;  // written by the worker before the state becomes 2
  std::string newer_version_;
  bool check_forced_ = false;
  bool check_started_ = false;
  bool announced_ = false;
};

// Today's local date as "%Y-%m-%d".
std::string local_date_today();

/*
 * Runs the update check. start either reuses today's stored tag or launches a worker thread that
 * calls the fetch hook. poll runs on the application thread: once the atomic state reaches ready,
 * it joins the worker, stores the tag in settings and passes it to apply_latest. apply_latest sets
 * newer_version_ and announces it once. A forced check ignores the update_check setting and also
 * reports failure or being up to date.
 */
#include "update/release_check.h"

#include <ctime>

#include "update/release_fetch.h"
#include "update/release_version.h"

namespace {

constexpr double kResultNoticeSeconds = 4.0;
constexpr double kAvailableNoticeSeconds = 6.0;
constexpr double kOpenedNoticeSeconds = 2.2;

}  // namespace

std::string local_date_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // An empty date never equals the stored one, so a non-forced start will fetch.
  if (!localtime_r(&now, &local)) return {};
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return std::string(text, length);
}

ReleaseCheck::ReleaseCheck(ReleaseCheckHooks hooks) : hooks_(std::move(hooks)) {
  if (!hooks_.today) hooks_.today = local_date_today;
  if (!hooks_.fetch) hooks_.fetch = [] { return fetch_latest_tag(); };
}

ReleaseCheck::~ReleaseCheck() { wait_for_worker(); }

void ReleaseCheck::wait_for_worker() {
  // Joining from the worker's own thread would throw, so that case is skipped.
  if (check_worker_.joinable() && check_worker_.get_id() != std::this_thread::get_id()) check_worker_.join();
}

void ReleaseCheck::notify(const std::string& text, double seconds) const {
  if (hooks_.notify) hooks_.notify(text, seconds);
}

std::string ReleaseCheck::today() const { return hooks_.today(); }

void ReleaseCheck::poll() {
  // The first poll starts the automatic check, once for the object's lifetime.
  if (!check_started_) {
    check_started_ = true;
    start(false);
  }
  // The acquire load pairs with the worker's acq_rel exchange, so check_result_ is fully written
  // before it is read below.
  if (check_state_.load(std::memory_order_acquire) != kCheckResultReady) return;
  wait_for_worker();
  const std::string tag = check_result_;
  // The state returns to idle before the result is handled, so running() reports false from here
  // on.
  check_state_.exchange(kCheckIdle);
  Settings& settings = *hooks_.settings;
  // An empty tag means the fetch failed. checked_on is not updated, so a later non-forced start
  // fetches again.
  if (!tag.empty()) {
    settings.checked_on = today();
    settings.latest = tag;
    if (!autotest() && hooks_.save_settings) hooks_.save_settings();
    if (check_forced_) {
      // Clearing announced_ lets a forced check announce a newer version again, even if this run
      // already showed it.
      announced_ = false;
      apply_latest(tag);
      if (newer_version_.empty()) {
        notify("You have the latest version (" + hooks_.current_version + ")", kResultNoticeSeconds);
      }
    } else {
      apply_latest(tag);
    }
  } else if (check_forced_) {
    notify("Couldn't reach GitHub to check for updates", kResultNoticeSeconds);
  }
  check_forced_ = false;
}

void ReleaseCheck::start(bool forced) {
  Settings& settings = *hooks_.settings;
  // In autotest runs nothing is fetched; the stored tag counts only while the setting is on.
  if (autotest()) {
    apply_latest(settings.update_check ? settings.latest : std::string());
    return;
  }
  if (!forced) {
    if (!settings.update_check) return;
    // If a check already ran today, the stored tag is used and no request is made.
    if (settings.checked_on == today()) {
      apply_latest(settings.latest);
      return;
    }
  }
  check_forced_ = forced;
  if (check_state_.load() == kCheckRunning) return;
  // A finished worker not yet collected has already stored its result; the
  // new check replaces it.
  wait_for_worker();
  // The result is cleared and the state set to running before the thread starts, so poll cannot
  // pick up an old result.
  check_result_.clear();
  check_state_.exchange(kCheckRunning);
  check_worker_ = std::thread([this] {
    std::string tag = hooks_.fetch();
    check_result_ = std::move(tag);
    check_state_.exchange(kCheckResultReady, std::memory_order_acq_rel);
  });
}

void ReleaseCheck::apply_latest(const std::string& tag) {
  const Settings& settings = *hooks_.settings;
  const bool wanted = settings.update_check || check_forced_;
  // Example: tag "v1.4.0" against current "1.3.1" sets newer_version_ and shows "Version 1.4.0 is
  // available…".
  if (!tag.empty() && is_newer(tag, hooks_.current_version) && wanted) {
    newer_version_ = tag;
  } else {
    newer_version_.clear();
  }
  if (!newer_version_.empty() && !announced_) {
    announced_ = true;
    notify(
        "Version " + display_version(newer_version_) + " is available - see the badge, or Options > Updates",
        kAvailableNoticeSeconds);
  }
}

void ReleaseCheck::open_release_page() {
  if (newer_version_.empty() || autotest()) return;
  // A missing open_page hook counts as the browser failing to open.
  const bool opened = hooks_.open_page && hooks_.open_page(release_page_url(newer_version_));
  if (opened) {
    notify("Opened the version " + display_version(newer_version_) + " page in your browser",
           kOpenedNoticeSeconds);
  } else {
    notify("Couldn't open your browser", kOpenedNoticeSeconds);
  }
}

void ReleaseCheck::set_update_check(bool on) {
  hooks_.settings->update_check = on;
  // Turning the setting off clears the newer version at once. Turning it on may fetch if no check
  // has run today.
  apply_latest(hooks_.settings->latest);
  if (on) start(false);
}

void ReleaseCheck::latest_version_chosen() {
  if (!newer_version_.empty()) {
    open_release_page();
  } else if (!running()) {
    start(true);
    notify(kCheckingForUpdates, kCheckingForUpdatesSeconds);
  }
}

std::string ReleaseCheck::latest_version_value() const {
  if (running()) return "Checking…";
  // Appending: a literal prefix trips a false -Wrestrict in GCC 12.
  if (!newer_version_.empty())
    return std::string("v").append(display_version(newer_version_)).append(" available - open its page");
  return "This is v" + hooks_.current_version + " - Check Now";
}

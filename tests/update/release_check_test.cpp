// The check's state machine with a fetch function that the test controls;
// no request leaves the process.

#include "update/release_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Holds one notice the check asked to show, with how long it should stay.
struct Notice {
  std::string text;
  double seconds;
};

// Owns the settings and everything the check reports; each request waits
// until the test releases its answer.
class CheckRig {
 public:
  // The update check starts switched on, so the first poll() of a fresh check begins the automatic
  // request.
  CheckRig() { settings.update_check = true; }

  std::unique_ptr<ReleaseCheck> make() {
    ReleaseCheckHooks hooks;
    hooks.settings = &settings;
    hooks.current_version = "1.3.1";
    // Every hook captures `this`, so the rig must outlive any ReleaseCheck it makes.
    hooks.autotest_active = [this] { return autotest; };
    hooks.notify = [this](const std::string& text, double seconds) { notices.push_back({text, seconds}); };
    hooks.save_settings = [this] { ++saves; };
    hooks.open_page = [this](const std::string& url) {
      opened.push_back(url);
      return open_works;
    };
    hooks.today = [this] { return date; };
    // fetch blocks until release() supplies a tag and consumes it, so each release answers exactly
    // one request. `fetches` is atomic because it is read from the test's thread.
    hooks.fetch = [this] {
      ++fetches;
      std::unique_lock lock(mutex);
      ready.wait(lock, [this] { return pending.has_value(); });
      std::string tag = std::move(*pending);
      pending.reset();
      return tag;
    };
    return std::make_unique<ReleaseCheck>(std::move(hooks));
  }

  // Lets the worker return `tag` and waits until its result is ready.
  void release(const std::string& tag) {
    {
      std::lock_guard lock(mutex);
      pending = tag;
    }
    ready.notify_all();
  }

  // Waits up to about 5 s in 1 ms steps for the worker's result. The result is only applied on a
  // later poll(), which is why the tests call poll() after answer().
  void answer(ReleaseCheck& check, const std::string& tag) {
    release(tag);
    for (int i = 0; i < 5000 && check.state() != kCheckResultReady; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(check.state(), kCheckResultReady);
  }

  std::vector<std::string> notice_texts() const {
    std::vector<std::string> texts;
    for (const Notice& n : notices) texts.push_back(n.text);
    return texts;
  }

  Settings settings;
  bool autotest = false;
  bool open_works = true;
  std::string date = "2024-05-06";
  std::vector<Notice> notices;
  std::vector<std::string> opened;
  std::atomic<int> fetches{0};
  int saves = 0;
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<std::string> pending;
};

const std::string kAvailable14 = "Version 1.4 is available - see the badge, or Options > Updates";

TEST(ReleaseCheck, FirstTickChecksAndANewerTagShowsTheBadgeOnce) {
  CheckRig rig;
  auto check = rig.make();
  EXPECT_EQ(check->state(), kCheckIdle);
  check->poll();
  EXPECT_EQ(check->state(), kCheckRunning);
  EXPECT_EQ(check->latest_version_value(), "Checking…");
  // The second poll finds a check already running and starts no second worker; `fetches` stays 1.
  check->poll();  // still running: nothing happens, no second worker
  rig.answer(*check, "v1.4");
  check->poll();
  EXPECT_EQ(check->state(), kCheckIdle);
  EXPECT_EQ(rig.fetches, 1);
  EXPECT_EQ(check->newer_version(), "v1.4");
  EXPECT_EQ(rig.settings.latest, "v1.4");
  EXPECT_EQ(rig.settings.checked_on, "2024-05-06");
  EXPECT_EQ(rig.saves, 1);
  ASSERT_EQ(rig.notices.size(), 1u);
  EXPECT_EQ(rig.notices[0].text, kAvailable14);
  EXPECT_EQ(rig.notices[0].seconds, 6.0);
  EXPECT_EQ(check->latest_version_value(), "v1.4 available - open its page");

  // Applying the same tag again keeps newer_version() but does not notify a second time in the
  // same run.
  check->apply_latest("v1.4");  // again: the badge stays, the notice does not repeat
  EXPECT_EQ(rig.notices.size(), 1u);
  check->poll();  // the automatic check starts only once per run
  EXPECT_EQ(check->state(), kCheckIdle);
}

TEST(ReleaseCheck, SameDayStartUsesTheStoredTagWithoutARequest) {
  CheckRig rig;
  // The stored date equals today, so the stored tag is used with no request, and the newer tag is
  // still announced.
  rig.settings.checked_on = rig.date;
  rig.settings.latest = "v1.4";
  auto check = rig.make();
  check->poll();
  EXPECT_EQ(check->state(), kCheckIdle);
  EXPECT_EQ(rig.fetches, 0);
  EXPECT_EQ(check->newer_version(), "v1.4");
  EXPECT_EQ(rig.notice_texts(), std::vector<std::string>{kAvailable14});
}

TEST(ReleaseCheck, AutomaticFailureIsSilentAndLeavesTheDate) {
  CheckRig rig;
  rig.settings.checked_on = "2024-05-05";
  rig.settings.latest = "v1.2";
  auto check = rig.make();
  check->poll();
  // An empty tag stands for a failed request. The automatic check stays silent and leaves the
  // stored date, tag and save count untouched.
  rig.answer(*check, "");
  check->poll();
  EXPECT_EQ(check->state(), kCheckIdle);
  EXPECT_TRUE(rig.notices.empty());
  EXPECT_EQ(rig.settings.checked_on, "2024-05-05");
  EXPECT_EQ(rig.settings.latest, "v1.2");
  EXPECT_EQ(rig.saves, 0);
  EXPECT_TRUE(check->newer_version().empty());
}

TEST(ReleaseCheck, OlderTagIsStoredWithTodaysDateButShowsNothing) {
  CheckRig rig;
  auto check = rig.make();
  check->poll();
  // A tag equal to the current version is stored with today's date, but gives no badge and no
  // notice.
  rig.answer(*check, "v1.3.1");
  check->poll();
  EXPECT_EQ(rig.settings.latest, "v1.3.1");
  EXPECT_EQ(rig.settings.checked_on, rig.date);
  EXPECT_TRUE(check->newer_version().empty());
  EXPECT_TRUE(rig.notices.empty());
  EXPECT_EQ(check->latest_version_value(), "This is v1.3.1 - Check Now");
}

TEST(ReleaseCheck, ForcedChecksReportEveryOutcome) {
  struct Case {
    const char* tag;
    std::vector<std::string> notices;  // after "Checking for updates…"
    const char* newer;
  };
  // Each case starts with the switch off, so only latest_version_chosen() triggers the request.
  // "1.3.1", without a "v", still counts as the current version.
  const Case cases[] = {
      {"", {"Couldn't reach GitHub to check for updates"}, ""},
      {"1.3.1", {"You have the latest version (1.3.1)"}, ""},
      {"v1.4", {kAvailable14}, "v1.4"},
  };
  for (const Case& c : cases) {
    CheckRig rig;
    rig.settings.update_check = false;
    auto check = rig.make();
    check->poll();  // switched off: no request at start
    EXPECT_EQ(rig.fetches, 0);
    check->latest_version_chosen();
    EXPECT_EQ(check->state(), kCheckRunning);
    check->latest_version_chosen();  // a check is running: nothing
    rig.answer(*check, c.tag);
    check->poll();
    std::vector<std::string> expected = {kCheckingForUpdates};
    expected.insert(expected.end(), c.notices.begin(), c.notices.end());
    EXPECT_EQ(rig.notice_texts(), expected) << c.tag;
    EXPECT_EQ(rig.notices[0].seconds, 2.0);
    // "Checking" lasts 2 s, a failure or "latest" notice 4 s, and a newer-version notice 6 s.
    EXPECT_EQ(rig.notices.back().seconds, std::string(c.tag) == "v1.4" ? 6.0 : 4.0);
    EXPECT_EQ(check->newer_version(), c.newer) << c.tag;
    EXPECT_EQ(rig.fetches, 1);
  }
}

TEST(ReleaseCheck, ForcedFindWhileSwitchedOffLastsUntilTheNextPlainApply) {
  CheckRig rig;
  rig.settings.update_check = false;
  auto check = rig.make();
  check->poll();
  check->latest_version_chosen();
  rig.answer(*check, "v1.4");
  check->poll();
  EXPECT_EQ(check->newer_version(), "v1.4");
  // With the switch off, a plain apply of the stored tag clears the badge that the forced check
  // found.
  check->apply_latest(rig.settings.latest);
  EXPECT_TRUE(check->newer_version().empty());
}

TEST(ReleaseCheck, ForcedCheckAnnouncesAgainWithinTheRun) {
  CheckRig rig;
  auto check = rig.make();
  check->poll();
  rig.answer(*check, "v1.4");
  check->poll();
  // A forced start(true) after the run's first announcement announces the same newer tag again.
  check->start(true);
  rig.answer(*check, "v1.4");
  check->poll();
  EXPECT_EQ(rig.notice_texts(), (std::vector<std::string>{kAvailable14, kAvailable14}));
}

TEST(ReleaseCheck, ToggleHidesTheBadgeAndChecksWhenSwitchedOn) {
  CheckRig rig;
  rig.settings.checked_on = rig.date;
  rig.settings.latest = "v2.0";
  auto check = rig.make();
  check->poll();
  EXPECT_EQ(check->newer_version(), "v2.0");
  check->set_update_check(false);
  EXPECT_FALSE(rig.settings.update_check);
  EXPECT_TRUE(check->newer_version().empty());
  // Back-dating the stored check makes switching on start a fresh request as well as showing the
  // stored tag.
  rig.settings.checked_on = "2024-05-01";
  check->set_update_check(true);
  EXPECT_EQ(check->newer_version(), "v2.0");  // the stored tag, at once
  EXPECT_EQ(check->state(), kCheckRunning);   // and a fresh look, as the date is old
  rig.answer(*check, "v2.1");
  check->poll();
  EXPECT_EQ(check->newer_version(), "v2.1");
  EXPECT_EQ(rig.notices.size(), 1u);  // announced once per run
}

TEST(ReleaseCheck, AutotestRunsNeverRequestNorOpenAndSaveNothing) {
  CheckRig rig;
  // With autotest active, neither a forced start nor the menu choice issues a request or opens a
  // page, and nothing is saved.
  rig.autotest = true;
  rig.settings.latest = "v1.9";
  auto check = rig.make();
  check->poll();
  check->start(true);
  check->latest_version_chosen();
  EXPECT_EQ(rig.fetches, 0);
  EXPECT_EQ(check->state(), kCheckIdle);
  EXPECT_EQ(check->newer_version(), "v1.9");
  EXPECT_TRUE(rig.opened.empty());
  // With the switch off, a plain start(false) hides the stored tag.
  rig.settings.update_check = false;
  check->start(false);
  EXPECT_TRUE(check->newer_version().empty());
  EXPECT_EQ(rig.saves, 0);
}

TEST(ReleaseCheck, OpeningThePageReportsWhetherTheBrowserStarted) {
  for (const bool works : {true, false}) {
    CheckRig rig;
    rig.open_works = works;
    rig.settings.checked_on = rig.date;
    // The stored tag starts with a capital "V". The expected page path keeps it
    // ("/releases/tag/V1.10.0", 21 characters), while the notice shows "1.10.0".
    rig.settings.latest = "V1.10.0";
    auto check = rig.make();
    check->open_release_page();  // nothing newer known yet: nothing opens
    EXPECT_TRUE(rig.opened.empty());
    check->poll();
    // A newer tag is known here, so the menu choice is expected to open its page, with no fetch.
    check->latest_version_chosen();
    ASSERT_EQ(rig.opened.size(), 1u);
    EXPECT_EQ(rig.opened[0].substr(rig.opened[0].size() - 21), "/releases/tag/V1.10.0");
    EXPECT_EQ(rig.notices.back().text,
              works ? "Opened the version 1.10.0 page in your browser" : "Couldn't open your browser");
    EXPECT_EQ(rig.notices.back().seconds, 2.2);
    EXPECT_EQ(rig.fetches, 0);
  }
}

// The worker is blocked in fetch when reset() runs, and the release comes 50 ms later. The
// destructor is expected to wait for it, so the rig must still be alive when the worker returns.
TEST(ReleaseCheck, DestroyingWaitsForTheWorkerInFlight) {
  CheckRig rig;
  auto check = rig.make();
  check->poll();
  std::thread release([&rig] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rig.release("v1.4");
  });
  check.reset();  // joins; the worker's write lands before the object goes
  release.join();
  EXPECT_EQ(rig.fetches, 1);
}

}  // namespace

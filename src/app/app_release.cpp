// The release check's place in the App: what it may reach (the settings, the
// notices, the settings file, the desktop's browser) and when it is quiet
// (autotest runs make no request and open nothing).

#include "app/app.h"
#include "platform/process.h"
#include "ui/launcher_cards.h"

ReleaseCheckHooks App::release_check_hooks() {
  ReleaseCheckHooks hooks;
  hooks.settings = &settings_;
  hooks.current_version = kProgramVersion;
  hooks.autotest_active = [this] { return autotest_ != nullptr; };
  hooks.notify = [this](const std::string& text, double seconds) { notify(text, seconds); };
  hooks.save_settings = [this] { save_settings_now(); };
  hooks.open_page = [](const std::string& url) { return platform::open_in_desktop(url); };
  return hooks;
}

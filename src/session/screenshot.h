#pragma once
// Screenshots: the console's own picture at its native size (widescreen
// columns and side bars included, before scaling, filters and overlays) as
// a PNG file in the "screenshots" folder, named after the local time.

#include <ctime>
#include <string>

#include "settings/paths.h"

class Session;

// "20240131_235959.png"; later shots of the same second get "_2", "_3", ...
// (`copy` 1 is the plain name).
std::string screenshot_file_name(const std::tm& local, int copy = 1);

// The first name for that second that no file in `folder` has yet; empty
// when an absurd number of them are taken.
fs::path free_screenshot_path(const fs::path& folder, const std::tm& local);

// The local time now.
std::tm local_time_now();

struct ScreenshotOutcome {
  bool taken = false;  // false: there was no picture and nothing is shown
  bool ok = false;
  std::string notice;
  fs::path path;  // the file written
};

// Saves the session's picture below `data_folder`/screenshots, creating the
// folder. A null or empty session does nothing. Existing files are never
// replaced, and a failed write leaves no partial file.
ScreenshotOutcome take_screenshot(Session* session, const fs::path& data_folder, const std::tm& local);

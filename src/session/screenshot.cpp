/*
 * Builds time-stamped PNG names and saves the session's frame picture under the first unused one.
 * take_screenshot takes picture 0, encodes it, creates the folder, asks free_screenshot_path for a
 * name, and writes the file atomically. free_screenshot_path tries screenshot_file_name with copy
 * numbers 1 to 1000, stopping at the first name with no file.
 */
#include "session/screenshot.h"

#include <cstdio>
#include <system_error>

#include "session/png_writer.h"
#include "session/session.h"
#include "settings/file_io.h"

namespace {

// Far more shots than a held key gives in one second.
constexpr int kMaxCopiesPerSecond = 1000;

}  // namespace

std::string screenshot_file_name(const std::tm& local, int copy) {
  char name[80];
  // snprintf reports the length it wanted, so a negative or too-long result falls back to a fixed
  // name. For example, 23:59:59 on 31 January 2024 gives length 15, and copy 2 makes
  // "20240131_235959_2".
  const int length =
      std::snprintf(name, sizeof name, "%04d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                    local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  if (length < 0 || size_t(length) >= sizeof name) return "screenshot.png";
  if (copy > 1) std::snprintf(name + length, sizeof name - size_t(length), "_%d", copy);
  return std::string(name) + ".png";
}

fs::path free_screenshot_path(const fs::path& folder, const std::tm& local) {
  for (int copy = 1; copy <= kMaxCopiesPerSecond; ++copy) {
    fs::path path = join(folder, screenshot_file_name(local, copy));
    std::error_code error;
    // A name whose state cannot be learned counts as taken.
    if (fs::symlink_status(path, error).type() == fs::file_type::not_found) return path;
  }
  return {};
}

std::tm local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // Both fill the caller's struct rather than a shared static one; the Windows call takes its
  // arguments in the other order.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

ScreenshotOutcome take_screenshot(Session* session, const fs::path& data_folder, const std::tm& local) {
  ScreenshotOutcome outcome;
  if (!session || !session->loaded()) return outcome;
  const SessionPicture picture = session->frame_picture(0);
  if (!picture.pixels || picture.width <= 0 || picture.height <= 0) return outcome;
  // Set before any writing, so a failure from here on still shows its notice.
  outcome.taken = true;
  outcome.notice = "Could not write screenshot";

  const std::vector<uint8_t> file = encode_png(picture.pixels, picture.width, picture.height);
  const fs::path folder = join(data_folder, "screenshots");
  std::error_code error;
  fs::create_directories(folder, error);
  if (file.empty() || error) return outcome;
  outcome.path = free_screenshot_path(folder, local);
  // Written beside and renamed into place, so a full disk leaves no
  // half-written picture under the chosen name.
  if (outcome.path.empty() || !write_file_atomic(outcome.path, file)) {
    // Cleared so that `path` only ever names a file that was written.
    outcome.path.clear();
    return outcome;
  }
  outcome.ok = true;
  outcome.notice = "Screenshot saved";
  return outcome;
}

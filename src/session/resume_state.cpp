/*
 * Writes and reads one automatic state per game at saves/<state tag>_resume.state. Writing
 * serialises the session with the extra marker and replaces the file atomically. Resuming tells a
 * missing file apart from one that cannot be read or loaded.
 */
#include "session/resume_state.h"

#include <system_error>
#include <vector>

#include "session/save_state_file.h"
#include "session/session.h"
#include "settings/file_io.h"

namespace {

// A state with its backup RAM is a few hundred KiB; anything far larger is
// not one of ours and is not read.
constexpr uint64_t kMaxResumeBytes = 4u << 20;

}  // namespace

fs::path resume_path(const fs::path& data_folder, const std::string& save_key) {
  return join(join(data_folder, "saves"), save_key + "_resume.state");
}

bool write_resume_state(const Session& session, const fs::path& data_folder, const std::string& extra) {
  const std::string key = session.state_tag();
  // An empty tag would give every game the same file name.
  if (!session.loaded() || key.empty()) return false;
  const std::vector<uint8_t> bytes = session.save_state(extra);
  if (bytes.empty()) return false;
  std::error_code error;
  fs::create_directories(join(data_folder, "saves"), error);
  // create_directories leaves no error when the folder already exists.
  return !error && write_file_atomic(resume_path(data_folder, key), bytes);
}

ResumeResult resume_session(Session& session, const fs::path& data_folder, std::string* extra) {
  const std::string key = session.state_tag();
  if (!session.loaded() || key.empty()) return ResumeResult::kNone;
  const fs::path path = resume_path(data_folder, key);
  std::error_code error;
  if (!fs::exists(path, error)) return ResumeResult::kNone;
  std::vector<uint8_t> bytes;
  // A file above 4 MiB, or one that cannot be read, counts as refused, not absent.
  if (!read_file_limited(path, bytes, kMaxResumeBytes)) return ResumeResult::kRefused;
  return session.load_state(bytes, extra) ? ResumeResult::kResumed : ResumeResult::kRefused;
}

/*
 * Chooses the data folder and the ROM search folders, and lists folder contents. data_folder
 * computes its choice once through choose_data_folder. search_folders hands the program and
 * current folders to make_search_folders, which uses comparable to drop a second spelling of a
 * folder already listed. Paths convert to and from UTF-8 unchanged, since the native narrow form
 * is used as is.
 */
#include "settings/paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "settings/utf8.h"

namespace {

constexpr const char* kUserFolderName = "Quillmoor Collection";
constexpr size_t kMaxUserBaseLength = 260;

// Two spellings of one folder (symbolic links, "..", a trailing "/") count
// as the same folder.
fs::path comparable(const fs::path& folder) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(folder, error);
  // When canonicalising fails, the lexical form still removes "." and ".." parts.
  return error ? folder.lexically_normal() : canonical;
}

}  // namespace

fs::path program_folder() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  // /proc/self/exe is the Linux link to the running executable; without it the result is ".".
  if (error || !exe.has_parent_path()) return ".";
  return exe.parent_path();
}

bool folder_is_writable(const fs::path& folder) {
  const fs::path probe = folder / ".write_test";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

fs::path choose_data_folder(const fs::path& program, const char* xdg_data_home, const char* home) {
  // A writable program folder wins over any environment value.
  if (folder_is_writable(program)) return program;
  fs::path base;
  // Relative values are invalid by the desktop conventions and are ignored.
  if (xdg_data_home && xdg_data_home[0] == '/') {
    base = xdg_data_home;
  } else if (home && home[0] == '/') {
    // Example: HOME "/home/u" with XDG_DATA_HOME unset gives the base "/home/u/.local/share".
    base = fs::path(home) / ".local" / "share";
  } else {
    return program;
  }
  // The per-user folder is only taken from a value of sane length, measured
  // in UTF-16 units as the other platform measures it; a longer one counts
  // as unset.
  if (to_utf16(base.string()).size() >= kMaxUserBaseLength) return program;
  const fs::path folder = base / kUserFolderName;
  std::error_code error;
  // A failure to create it is ignored: the folder is returned regardless.
  fs::create_directories(folder, error);
  return folder;
}

fs::path data_folder() {
  // A function-local static is initialised once, also under threads, so every call returns the
  // same choice.
  static const fs::path folder =
      choose_data_folder(program_folder(), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  return folder;
}

std::vector<fs::path> make_search_folders(const fs::path& program, const fs::path& current) {
  std::vector<fs::path> folders;
  std::vector<fs::path> seen;
  for (const fs::path& folder : {program, program / "roms", current, current / "roms"}) {
    const fs::path key = comparable(folder);
    // The first spelling of a folder is kept; started from the program folder, for example,
    // current equals program and only two folders remain.
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    folders.push_back(folder);
  }
  return folders;
}

std::vector<fs::path> search_folders() {
  std::error_code error;
  fs::path current = fs::current_path(error);
  if (error) current = ".";
  return make_search_folders(program_folder(), current);
}

fs::path join(const fs::path& folder, const std::string& name) { return folder / utf8_to_path(name); }

std::string file_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string path_to_utf8(const fs::path& path) { return path.string(); }

fs::path utf8_to_path(const std::string& utf8) { return fs::path(utf8); }

std::optional<std::vector<DirEntry>> try_list_folder(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return std::nullopt;
  std::vector<DirEntry> entries;
  // An error partway through ends the loop, and the whole listing becomes nullopt, never a partial
  // list.
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    DirEntry entry;
    entry.name = path_to_utf8(it->path().filename());
    std::error_code ignored;
    entry.is_directory = it->is_directory(ignored);
    if (!entry.is_directory) {
      const uintmax_t size = it->file_size(ignored);
      // Directories, and files whose size cannot be read, keep size 0; write_time stays 0 when it
      // is unknown.
      entry.size = ignored ? 0 : uint64_t(size);
    }
    const auto written = it->last_write_time(ignored);
    if (!ignored) entry.write_time = uint64_t(written.time_since_epoch().count());
    entries.push_back(std::move(entry));
  }
  if (error) return std::nullopt;
  // Sorted by the bytes of the UTF-8 names, so the order does not depend on the file system.
  std::sort(entries.begin(), entries.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return entries;
}

std::vector<DirEntry> list_folder(const fs::path& folder) {
  std::optional<std::vector<DirEntry>> entries = try_list_folder(folder);
  return entries ? std::move(*entries) : std::vector<DirEntry>{};
}

#include "settings/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>

#include "settings/utf8.h"

namespace {

// Owns the descriptor and closes it on destruction; copying is deleted so it is closed exactly
// once. The size is fixed when the source is made.
class FileByteSource : public ByteSource {
 public:
  FileByteSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileByteSource() override { ::close(fd_); }
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  uint64_t size() const override { return size_; }

  bool read_at(uint64_t offset, uint8_t* out, size_t length) override {
    // Written as length > size_ - offset so that offset + length cannot overflow; a range ending
    // exactly at the size, such as offset 10 and length 6 of 16 bytes, passes.
    if (offset > size_ || length > size_ - offset) return false;
    while (length > 0) {
      const ssize_t got = ::pread(fd_, out, length, off_t(offset));
      if (got < 0 && errno == EINTR) continue;
      // A zero return means the file ended before the requested range, which counts as a failed
      // read instead of looping forever.
      if (got <= 0) return false;
      out += got;
      offset += uint64_t(got);
      length -= size_t(got);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
};

bool write_all(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= size_t(put);
  }
  return true;
}

std::vector<uint8_t> as_bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The file a write to `path` lands in: symbolic links followed (a relative
// target counts from the link's own folder), so that the temporary file is
// made beside the real file and the rename replaces it instead of the link.
// Empty for a chain of links that never ends.
fs::path write_target(const fs::path& path) {
  fs::path target = path;
  // More than 40 links in a row are treated as a chain that never ends.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(target, error))) return target;
    const fs::path next = fs::read_symlink(target, error);
    if (error) return {};
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return {};
}

// Makes a rename in `folder` durable. Some file systems cannot sync a folder;
// the file itself is already synced, so that is no failure.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

constexpr std::string_view kTempMarker = ".tmp";

// "<file>.tmp<pid>-<n>": the pid, or 0 when `name` is not such a name.
long temporary_file_pid(const std::string& name) {
  const size_t marker = name.rfind(kTempMarker);
  // A name that starts with the marker has no file part and is not one of ours.
  if (marker == std::string::npos || marker == 0) return 0;
  const std::string rest = name.substr(marker + kTempMarker.size());
  const size_t dash = rest.find('-');
  // Example: "settings.ini.tmp812-3" gives rest "812-3" with the dash at 3 and returns 812;
  // "x.tmp-3" and "x.tmp812-" give 0.
  if (dash == 0 || dash == std::string::npos || dash + 1 == rest.size()) return 0;
  if (rest.find_first_not_of("0123456789-") != std::string::npos ||
      rest.find('-', dash + 1) != std::string::npos) {
    return 0;
  }
  // More than nine digits are refused, so std::stol cannot overflow.
  if (dash > 9) return 0;
  return std::stol(rest.substr(0, dash));
}

bool is_text(const std::vector<uint8_t>& bytes) {
  for (const uint8_t b : bytes) {
    // NUL is checked on its own because it is valid UTF-8.
    if (b == 0) return false;
  }
  return is_valid_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string local_date_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // Year-month-day, the form used in the names of files set aside.
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace

std::unique_ptr<ByteSource> open_file_source(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // Only regular files are accepted: a folder or device at the path yields null.
  return std::make_unique<FileByteSource>(fd, uint64_t(info.st_size));
}

bool read_file_limited(const fs::path& path, std::vector<uint8_t>& bytes, uint64_t max_bytes) {
  bytes.clear();
  std::unique_ptr<ByteSource> file = open_file_source(path);
  // Checked before any allocation, so an oversized file costs no memory.
  if (!file || file->size() > max_bytes) return false;
  bytes.resize(size_t(file->size()));
  if (!file->read_at(0, bytes.data(), bytes.size())) {
    bytes.clear();
    return false;
  }
  return true;
}

bool read_file(const fs::path& path, std::vector<uint8_t>& bytes) {
  return read_file_limited(path, bytes, std::numeric_limits<size_t>::max());
}

bool write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = write_all(fd, bytes.data(), bytes.size());
  // close is called even when a write failed, and its own failure also counts.
  return ::close(fd) == 0 && written;
}

bool write_file(const fs::path& path, const std::string& text) { return write_file(path, as_bytes(text)); }

bool write_file_atomic(const fs::path& path, const std::vector<uint8_t>& bytes) {
  static std::atomic<unsigned> counter{0};
  const fs::path target = write_target(path);
  if (target.empty()) return false;
  // The new file keeps the permissions the player gave the old one.
  struct stat old_info {};
  const bool replaces = ::stat(target.c_str(), &old_info) == 0 && S_ISREG(old_info.st_mode);
  // A name no other writer uses: this process, and a count within it.
  fs::path temp;
  int fd = -1;
  // Only a name collision (EEXIST) is retried, with the next count; O_EXCL also keeps an existing
  // file or link at the temporary name from being written through.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = target;
    temp += std::string(kTempMarker) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes.data(), bytes.size());
  if (ok && replaces) ::fchmod(fd, old_info.st_mode & 07777);
  ok = ok && ::fsync(fd) == 0;
  // The descriptor is closed whatever happened before, and a failed close fails the write.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  sync_folder(target.parent_path());
  return true;
}

int remove_stale_temporary_files(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return 0;
  int removed = 0;
  for (const fs::directory_entry& entry : entries) {
    const long pid = temporary_file_pid(entry.path().filename().string());
    // Only regular files that are not links are removed; a name without a valid pid is skipped.
    if (pid <= 0 || !entry.is_regular_file(error) || entry.is_symlink(error)) continue;
    // A process that still runs (or that we may not signal) may be writing it.
    if (pid == long(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    // Reached only when kill failed with ESRCH, so no process has that pid.
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

int remove_stale_data_temporaries(const fs::path& data) {
  int removed = 0;
  for (const char* folder :
       {"", "saves", "screenshots", "achievements export", "achievements export/icons"}) {
    removed += remove_stale_temporary_files(*folder ? data / folder : data);
  }
  return removed;
}

fs::path set_aside_unreadable(const fs::path& path, const std::string& date) {
  // Example: for "settings.ini" and n = 2 the name is "settings.ini.<date>-2.unreadable"; up to 99
  // names are tried before giving up with an empty path.
  for (int n = 1; n < 100; ++n) {
    fs::path aside = path;
    aside += "." + date + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".unreadable";
    // Never over an earlier copy: that one may hold data too.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      sync_folder(path.parent_path());
      return aside;
    }
    if (errno == EEXIST) continue;
    // Any error other than lack of support for the no-replace flag is a failure.
    if (errno != EINVAL && errno != ENOSYS) return {};
    // A file system without the no-replace rename: look first.
    std::error_code error;
    // A taken name, or a dangling link at it, moves on to the next number.
    if (fs::exists(fs::symlink_status(aside, error))) continue;
    if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
    return {};
  }
  return {};
}

KeptFileLoad load_kept_file(const fs::path& path, std::vector<uint8_t>& bytes, uint64_t max_bytes) {
  KeptFileLoad load;
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Only a missing path counts as kMissing; any other open error, such as no permission, is
  // handled as unreadable below.
  if (fd < 0 && errno == ENOENT) {
    // Also a link that leads nowhere: writing creates the file it names.
    return load;
  }
  bool readable = false;
  if (fd >= 0) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_size) <= max_bytes) {
      // source takes over fd and closes it; the else branch closes it itself.
      FileByteSource source(fd, uint64_t(info.st_size));
      bytes.resize(size_t(info.st_size));
      readable = source.read_at(0, bytes.data(), bytes.size());
      if (!readable) bytes.clear();
    } else {
      ::close(fd);
    }
  }
  // A file read in full but not text keeps its bytes in bytes and is still moved aside.
  const bool text = readable && is_text(bytes);
  load.outcome = text ? KeptFileRead::kRead : KeptFileRead::kUnreadable;
  if (text) return load;
  load.set_aside = set_aside_unreadable(path, local_date_text());
  // Writable only once the file is out of the way; otherwise the caller must not save over it.
  load.writable = !load.set_aside.empty();
  return load;
}

std::string unreadable_file_notice(const fs::path& path, const KeptFileLoad& load) {
  if (load.outcome != KeptFileRead::kUnreadable) return {};
  const std::string name = path_to_utf8(path.filename());
  if (!load.set_aside.empty()) {
    return name + " could not be read - it is kept as " + path_to_utf8(load.set_aside.filename());
  }
  return name + " could not be read and is left untouched - changes will not be saved";
}

bool write_file_atomic(const fs::path& path, const std::string& text) {
  return write_file_atomic(path, as_bytes(text));
}

FilePtr open_file(const fs::path& path, const char* mode) { return FilePtr(std::fopen(path.c_str(), mode)); }

#include "settings/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <limits>

namespace {

class FileByteSource : public ByteSource {
 public:
  FileByteSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileByteSource() override { ::close(fd_); }
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  uint64_t size() const override { return size_; }

  bool read_at(uint64_t offset, uint8_t* out, size_t length) override {
    if (offset > size_ || length > size_ - offset) return false;
    while (length > 0) {
      const ssize_t got = ::pread(fd_, out, length, off_t(offset));
      if (got < 0 && errno == EINTR) continue;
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

}  // namespace

std::unique_ptr<ByteSource> open_file_source(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FileByteSource>(fd, uint64_t(info.st_size));
}

bool read_file_limited(const fs::path& path, std::vector<uint8_t>& bytes, uint64_t max_bytes) {
  bytes.clear();
  std::unique_ptr<ByteSource> file = open_file_source(path);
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
  return ::close(fd) == 0 && written;
}

bool write_file(const fs::path& path, const std::string& text) { return write_file(path, as_bytes(text)); }

bool write_file_atomic(const fs::path& path, const std::vector<uint8_t>& bytes) {
  static std::atomic<unsigned> counter{0};
  // A name no other writer uses: this process, and a count within it.
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = path;
    temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes.data(), bytes.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool write_file_atomic(const fs::path& path, const std::string& text) {
  return write_file_atomic(path, as_bytes(text));
}

FilePtr open_file(const fs::path& path, const char* mode) { return FilePtr(std::fopen(path.c_str(), mode)); }

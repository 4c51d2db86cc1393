#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {
namespace {

constexpr int kWantedPipeBytes = 4 << 20;

// posix_spawn wants mutable C strings; they point into `argv`, which must
// outlive the call.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// The child starts with SIGPIPE at its default even though we ignore it.
struct SpawnAttributes {
  posix_spawnattr_t attr;
  SpawnAttributes() {
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int wait_for(pid_t pid) {
  int status = 0;
  pid_t result;
  do {
    result = waitpid(pid, &status, 0);
  } while (result < 0 && errno == EINTR);
  if (result != pid) return -1;
  return exit_code_of(status);
}

// Polls for the child's end until `seconds` have passed, then kills it.
int wait_for_at_most(pid_t pid, double seconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    if (result == pid) return exit_code_of(status);
    if (result < 0 && errno != EINTR) return -1;
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGKILL);
  return wait_for(pid);
}

int grow_pipe(int fd) {
  // The system refuses sizes above its limit for unprivileged processes;
  // halve until it accepts, and keep whatever it had when it accepts none.
  for (int bytes = kWantedPipeBytes; bytes >= 65536; bytes /= 2) {
    if (fcntl(fd, F_SETPIPE_SZ, bytes) >= 0) break;
  }
  int capacity = fcntl(fd, F_GETPIPE_SZ);
  return capacity > 0 ? capacity : 0;
}

}  // namespace

bool open_in_desktop(const std::string& url_or_path, const std::string& opener) {
  if (url_or_path.empty() || opener.empty()) return false;
  std::vector<std::string> argv = {opener, url_or_path};
  std::vector<char*> pointers = c_argv(argv);
  SpawnAttributes attributes;
  pid_t pid = -1;
  if (posix_spawnp(&pid, opener.c_str(), nullptr, &attributes.attr, pointers.data(), environ) != 0)
    return false;
  // Reap it without making the caller wait for the desktop.
  std::thread([pid] { wait_for(pid); }).detach();
  return true;
}

std::unique_ptr<PipedChild> spawn_with_stdin_pipe(const std::vector<std::string>& argv, std::string* error) {
  auto fail = [error](const std::string& reason) {
    if (error != nullptr) *error = reason;
    return std::unique_ptr<PipedChild>();
  };
  if (argv.empty() || argv[0].empty()) return fail("no program");
  signal(SIGPIPE, SIG_IGN);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  int capacity = grow_pipe(fds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 onto 0 clears close-on-exec for the child's copy only.
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  SpawnAttributes attributes;
  std::vector<char*> pointers = c_argv(argv);
  pid_t pid = -1;
  int result = posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes.attr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (result != 0) {
    close(fds[1]);
    return fail(argv[0] + ": " + std::strerror(result));
  }
  std::unique_ptr<PipedChild> child(new PipedChild());
  child->pid_ = pid;
  child->input_fd_ = fds[1];
  child->pipe_capacity_ = capacity;
  return child;
}

PipedChild::~PipedChild() { wait(); }

bool PipedChild::write(const void* data, size_t size) {
  if (input_fd_ < 0 || broken_) return false;
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::write(input_fd_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && stall_limit_ms_ > 0) {
        // Non-blocking pipe full: wait for the child to take some of it.
        pollfd ready{input_fd_, POLLOUT, 0};
        int result;
        do {
          result = poll(&ready, 1, stall_limit_ms_);
        } while (result < 0 && errno == EINTR);
        if (result > 0) continue;  // room again, or an error the next write reports
        broken_ = true;            // the child is alive but has stopped reading
        return false;
      }
      broken_ = true;  // EPIPE: the child closed its input or died
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void PipedChild::set_stall_limit(int milliseconds) {
  stall_limit_ms_ = std::max(milliseconds, 0);
  if (input_fd_ < 0) return;
  // Writes have to come back to poll's time-out instead of blocking inside
  // the kernel until the whole buffer is taken.
  const int flags = fcntl(input_fd_, F_GETFL);
  if (flags < 0) return;
  fcntl(input_fd_, F_SETFL, stall_limit_ms_ > 0 ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

void PipedChild::close_input() {
  if (input_fd_ >= 0) close(input_fd_);
  input_fd_ = -1;
}

int PipedChild::wait() {
  close_input();
  if (!waited_ && pid_ > 0) exit_code_ = wait_for(pid_);
  waited_ = true;
  return exit_code_;
}

int PipedChild::wait_at_most(double seconds) {
  close_input();
  if (!waited_ && pid_ > 0) exit_code_ = wait_for_at_most(pid_, seconds);
  waited_ = true;
  return exit_code_;
}

}  // namespace platform

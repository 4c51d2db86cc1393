#pragma once
// Child processes, always started from an argument vector: no text from
// outside ever reaches a shell.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Hands a web address or a folder to the desktop ("xdg-open target"). True
// when the opener could be started; what it then does is its own business
// (it is reaped in the background). `opener` is a program name looked up on
// PATH or a path; tests point it at a recorder.
bool open_in_desktop(const std::string& url_or_path, const std::string& opener = "xdg-open");

// A child whose standard input is the write end of a pipe (video capture
// feeds an encoder this way). Standard output and error are inherited.
class PipedChild {
 public:
  PipedChild(const PipedChild&) = delete;
  PipedChild& operator=(const PipedChild&) = delete;
  // Closes the pipe and waits for the child.
  ~PipedChild();

  // Writes everything or fails; a child that has gone away makes this (and
  // every later write) return false instead of killing the program.
  bool write(const void* data, size_t size);
  // End of input for the child; further writes fail.
  void close_input();
  // Closes the input and waits for the child to end. Its exit code, 128 +
  // the signal number when a signal ended it, -1 when it cannot be known.
  // Later calls return the same value.
  int wait();
  // Like wait(), but a child still running after `seconds` is killed (and
  // then reaped), so a hung child cannot hold the caller for longer.
  int wait_at_most(double seconds);

  // A write that makes no progress for this long (the child is alive but
  // no longer reads) fails and breaks the pipe like a dead child would.
  // 0, the default, lets writes block for as long as the child needs.
  void set_stall_limit(int milliseconds);

  pid_t pid() const { return pid_; }
  // Bytes the pipe can hold, as the system granted it.
  int pipe_capacity() const { return pipe_capacity_; }
  bool broken() const { return broken_; }

 private:
  friend std::unique_ptr<PipedChild> spawn_with_stdin_pipe(const std::vector<std::string>&, std::string*);
  PipedChild() = default;

  pid_t pid_ = -1;
  int input_fd_ = -1;
  int pipe_capacity_ = 0;
  bool broken_ = false;
  int stall_limit_ms_ = 0;
  bool waited_ = false;
  int exit_code_ = -1;
};

// Starts argv[0] (looked up on PATH when it has no slash) with argv. The pipe
// is asked to hold 4 MiB (less when the system allows less), and SIGPIPE is
// ignored by this process from now on so that a dead child only fails
// writes. Null, with the reason in *error, when the child cannot start.
std::unique_ptr<PipedChild> spawn_with_stdin_pipe(const std::vector<std::string>& argv,
                                                  std::string* error = nullptr);

}  // namespace platform

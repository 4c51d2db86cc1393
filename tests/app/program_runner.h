#pragma once
// Runs the real program as a child process under SDL's offscreen video
// driver and the silent audio driver, in a temporary program folder of its
// own (a copy of the executable), so that its settings and ROM search stay
// inside the test.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const fs::path& path() const { return path_; }
  fs::path program() const { return path_ / "ArboletClassics"; }
  bool ok() const { return ok_; }

 private:
  fs::path path_;
  bool ok_ = false;
};

// "NAME=value" entries that replace the child's inherited ones (the SDL
// drivers above included).
using Environment = std::vector<std::string>;

// Starts the program with `args` in `folder` and waits for it; its exit
// code, or -1 when it had to be killed after `timeout_seconds`.
int run_program(const ProgramFolder& folder, const std::vector<std::string>& args, int timeout_seconds = 300,
                const Environment& env = {});
// Starts it and returns at once (the caller ends it and waits).
pid_t start_program(const ProgramFolder& folder, const std::vector<std::string>& args,
                    const Environment& env = {});
int wait_program(pid_t pid, int timeout_seconds);
// Starts it with its standard output and error written into those files (an
// empty path leaves that stream as it is).
pid_t start_program_into(const ProgramFolder& folder, const std::vector<std::string>& args,
                         const Environment& env, const fs::path& out_file, const fs::path& err_file);

struct ProgramOutput {
  int exit_code = -1;
  std::string out;
  std::string err;
};
// Runs it to the end and collects what it printed.
ProgramOutput run_program_output(const ProgramFolder& folder, const std::vector<std::string>& args,
                                 const Environment& env = {});

struct MarkLine {
  std::string text;
  double clock = 0;
  int loop = 0;
  uint64_t runs = 0;
  uint64_t pops = 0;
  std::string ram;
  std::string pick;
};
// Every line of a marks file; a line that does not parse gives text "?".
std::vector<MarkLine> read_marks(const fs::path& path);

// Width and height from a PNG file's header; 0 x 0 when it is not one.
bool png_size(const fs::path& path, int& width, int& height);
std::vector<uint8_t> file_bytes(const fs::path& path);
bool write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes);

struct ScriptRun {
  int exit_code = -1;
  fs::path out;
  std::vector<MarkLine> marks;
};
// Writes `script` beside the program and runs it in autotest mode with the
// output folder `out_name` and `extra_args` after the autotest ones.
ScriptRun run_script(const ProgramFolder& folder, const std::string& script,
                     const std::vector<std::string>& extra_args, const std::string& out_name = "out",
                     const Environment& env = {});

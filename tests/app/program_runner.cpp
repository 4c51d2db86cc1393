/*
 * Starts the program under test as a child process and reads back what it leaves behind.
 * ProgramFolder makes a fresh temporary folder with a copy of the executable and deletes it on
 * destruction. start_program_into prepares argv and the environment, forks, and the child changes
 * into that folder before executing. wait_program polls the child until it exits or a deadline
 * passes. run_script adds the autotest arguments, runs the program and parses the marks file. The
 * remaining helpers read and write whole files and take a PNG's size from its header.
 */
#include "program_runner.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

ProgramFolder::ProgramFolder() {
  // mkdtemp replaces the XXXXXX in place, so it needs the string's writable buffer; when it fails,
  // path_ stays empty and ok_ stays false.
  std::string pattern = (fs::temp_directory_path() / "qc-program-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return;
  path_ = pattern;
  std::error_code error;
  // The error_code overload does not throw, so ok_ is true only when the copy succeeded.
  fs::copy_file(QC_PROGRAM_PATH, program(), error);
  ok_ = !error;
}

ProgramFolder::~ProgramFolder() {
  std::error_code ignored;
  // An empty path_ means mkdtemp failed and there is nothing to delete; the non-throwing overload
  // keeps the destructor from throwing.
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

namespace {

// Everything before the first '='; an entry without '=' gives the whole entry, because find
// returns npos.
std::string variable_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

pid_t start_program(const ProgramFolder& folder, const std::vector<std::string>& args,
                    const Environment& env) {
  return start_program_into(folder, args, env, {}, {});
}

pid_t start_program_into(const ProgramFolder& folder, const std::vector<std::string>& args,
                         const Environment& env, const fs::path& out_file, const fs::path& err_file) {
  std::vector<std::string> argv_text = {folder.program().string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  // Everything the child needs is prepared before the fork, so that it only
  // changes folder and executes.
  std::vector<std::string> env_text;
  for (char** entry = environ; *entry != nullptr; ++entry) env_text.push_back(*entry);
  // Removes every inherited entry with the same name before appending, so a later call wins: an
  // env entry "SDL_VIDEODRIVER=x11" replaces the offscreen default set just below.
  auto set_variable = [&env_text](const std::string& entry) {
    std::erase_if(env_text,
                  [&](const std::string& old) { return variable_name(old) == variable_name(entry); });
    env_text.push_back(entry);
  };
  set_variable("SDL_VIDEODRIVER=offscreen");
  set_variable("SDL_AUDIODRIVER=dummy");
  for (const std::string& entry : env) set_variable(entry);
  // These pointers point into argv_text and env_text, which must not change from here on; execve
  // needs both lists to end in nullptr.
  std::vector<char*> argv, envp;
  for (std::string& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);
  for (std::string& text : env_text) envp.push_back(text.data());
  envp.push_back(nullptr);
  const std::string folder_text = folder.path().string();
  const std::string out_text = out_file.string();
  const std::string err_text = err_file.string();
  const pid_t pid = fork();
  // The parent gets the child's pid, or -1 when fork failed; wait_program treats a negative pid as
  // a failed start.
  if (pid != 0) return pid;
  // 126 marks a setup failure and 127 a failed execve, so the two can be told apart; _exit skips
  // the atexit handlers and stdio buffers copied from the parent.
  if (chdir(folder_text.c_str()) != 0) _exit(126);
  if (!out_text.empty() && !freopen(out_text.c_str(), "w", stdout)) _exit(126);
  if (!err_text.empty() && !freopen(err_text.c_str(), "w", stderr)) _exit(126);
  // argv[0] is a full path, so there is no PATH search; execve returns only on failure.
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

int wait_program(pid_t pid, int timeout_seconds) {
  if (pid < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  for (;;) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // A child ended by a signal gives 128 plus its number, as shells report it; SIGTERM (15)
      // gives 143.
      return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    // The blocking waitpid after SIGKILL reaps the child, so no zombie is left behind; a timeout
    // reports -1, the same as a failed start.
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

int run_program(const ProgramFolder& folder, const std::vector<std::string>& args, int timeout_seconds,
                const Environment& env) {
  return wait_program(start_program(folder, args, env), timeout_seconds);
}

ProgramOutput run_program_output(const ProgramFolder& folder, const std::vector<std::string>& args,
                                 const Environment& env) {
  ProgramOutput output;
  const fs::path out_file = folder.path() / "stdout.txt";
  const fs::path err_file = folder.path() / "stderr.txt";
  output.exit_code = wait_program(start_program_into(folder, args, env, out_file, err_file), 120);
  // A stream that was never redirected, because the child failed earlier, leaves no file, and
  // file_bytes then gives an empty string.
  const auto out = file_bytes(out_file);
  const auto err = file_bytes(err_file);
  output.out.assign(out.begin(), out.end());
  output.err.assign(err.begin(), err.end());
  return output;
}

ScriptRun run_script(const ProgramFolder& folder, const std::string& script,
                     const std::vector<std::string>& extra_args, const std::string& out_name,
                     const Environment& env) {
  ScriptRun run;
  // With the default out_name "out", the script is "out.txt" and the output folder is "out", so
  // several runs in one folder do not overwrite each other.
  const fs::path script_path = folder.path() / (out_name + ".txt");
  write_bytes(script_path, std::vector<uint8_t>(script.begin(), script.end()));
  run.out = folder.path() / out_name;
  std::vector<std::string> args = {"--autotest", run.out.string(), script_path.string()};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  run.exit_code = run_program(folder, args, 300, env);
  // A missing marks file opens as a failed stream and gives an empty list.
  run.marks = read_marks(run.out / "marks.txt");
  return run;
}

std::vector<MarkLine> read_marks(const fs::path& path) {
  std::vector<MarkLine> marks;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream in(line);
    MarkLine mark;
    // A line has the form: text, clock, then the pairs "loop" n, "runs" n, "pops" n, "ram" hash
    // and "pick" value; each label is checked below.
    std::string loop, runs, pops, ram, pick;
    in >> mark.text >> mark.clock >> loop >> mark.loop >> runs >> mark.runs >> pops >> mark.pops >> ram >>
        mark.ram >> pick >> mark.pick;
    // A short line or a wrong label turns the entry into "?", so the list still has one entry per
    // line.
    if (!in || loop != "loop" || runs != "runs" || pops != "pops" || ram != "ram" || pick != "pick") {
      mark = MarkLine{};
      mark.text.push_back('?');
    }
    marks.push_back(mark);
  }
  return marks;
}

std::vector<uint8_t> file_bytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A missing file gives an empty vector, because the stream reads nothing.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

bool write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // False when the file could not be opened or the write failed.
  return bool(file);
}

bool png_size(const fs::path& path, int& width, int& height) {
  width = height = 0;
  const std::vector<uint8_t> bytes = file_bytes(path);
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The width and height are the first two fields of the first chunk, at offsets 16 and 20: 8
  // bytes of signature, 4 of length and 4 of chunk type come first, so 24 bytes are needed.
  if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return false;
  // PNG stores integers big-endian.
  auto be32 = [&](size_t at) {
    return int(uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               bytes[at + 3]);
  };
  width = be32(16);
  height = be32(20);
  return true;
}

#pragma once
// The program's options: "--autotest <folder> <script>", "--capture-size
// WxH", "--game <id>", "--rom <file>", "--help" and "--version". Matched
// exactly; anything else (or an option without its argument) is an error
// that prints the usage.

#include <string>
#include <vector>

#include "platform/window.h"

struct CommandLine {
  bool autotest = false;  // both autotest arguments were given
  std::string autotest_folder;
  std::string autotest_script;
  platform::Size capture;  // 0 x 0 when none (or not usable)
  std::string game_id;
  std::string rom_path;
  bool help = false;
  bool version = false;
  // The first argument that is no option or lacks its value; empty when all were understood.
  std::string error;
};

// `args` are the arguments after the program name.
CommandLine parse_command_line(const std::vector<std::string>& args);

// "WxH" with two positive decimal numbers, each side limited to what the
// renderer's frame target can hold; 0 x 0 for anything else.
platform::Size parse_capture_size(const std::string& text);

// Every option on a line of its own, for --help and after a mistake.
std::string usage_text(const std::string& program);
// "<program name> <version>\n".
std::string version_text();

// What the command line asks before any window opens: prints the usage or
// the version (standard output, exit code 0) or the error with the usage
// (standard error, exit code 2). True when the program must end with
// `*exit_code`; false when it starts normally.
bool answer_without_window(const CommandLine& line, const std::string& program, int* exit_code);

#pragma once
// The program's options: "--autotest <folder> <script>", "--capture-size
// WxH", "--game <id>" and "--rom <file>". Matched exactly; anything else is
// ignored.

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
};

// `args` are the arguments after the program name.
CommandLine parse_command_line(const std::vector<std::string>& args);

// "WxH" with two positive decimal numbers, each side limited to what the
// renderer's frame target can hold; 0 x 0 for anything else.
platform::Size parse_capture_size(const std::string& text);

/*
 * Turns the argument list into a CommandLine and then decides whether the program answers before
 * any window opens. parse_command_line reads the arguments left to right, each option taking the
 * values that follow it; `fail` keeps only the first bad argument, so later mistakes never replace
 * it. answer_without_window checks the error first, then help, then version, so "--help --bogus"
 * prints the error text and exits with 2.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "ui/launcher_cards.h"

#include "video/renderer.h"

namespace {

// A run of decimal digits at `at`; false when there is none. Values past
// the limit saturate instead of overflowing.
bool read_number(const std::string& text, size_t& at, long& value) {
  size_t start = at;
  value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    // The clamp at 1<<30 on every digit keeps `value * 10` far from overflowing a long: a 20-digit
    // width stops at 1<<30 and is later cut to kMaxPictureSide.
    value = std::min<long>(value * 10 + (text[at] - '0'), 1L << 30);
    ++at;
  }
  return at > start;
}

}  // namespace

platform::Size parse_capture_size(const std::string& text) {
  size_t at = 0;
  long width = 0, height = 0;
  // The width's digits must be followed directly by a lower-case 'x': "640x480" gives 640 by 480,
  // while "640X480", " 640x480" or "x480" give 0 x 0.
  if (!read_number(text, at, width) || at >= text.size() || text[at] != 'x') return {};
  ++at;
  if (!read_number(text, at, height)) return {};
  // Zero sides, as in "0x480", are refused too.
  if (width <= 0 || height <= 0) return {};
  const long limit = Renderer::kMaxPictureSide;
  return {int(std::min(width, limit)), int(std::min(height, limit))};
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  auto fail = [&line](const std::string& argument) {
    if (line.error.empty()) line.error = argument;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--autotest") {
      // --autotest needs both of its values; with fewer left it becomes the error and the scan
      // stops, because there is nothing more to read.
      if (i + 2 >= args.size()) {
        fail(option);
        break;
      }
      line.autotest = true;
      line.autotest_folder = args[i + 1];
      line.autotest_script = args[i + 2];
      i += 2;
    } else if (option == "--capture-size" || option == "--game" || option == "--rom") {
      if (i + 1 >= args.size()) {
        fail(option);
        break;
      }
      // The next argument is taken whatever it looks like, so "--rom --help" asks for a file named
      // "--help" and sets no help flag.
      const std::string& value = args[++i];
      if (option == "--capture-size") {
        line.capture = parse_capture_size(value);
      } else if (option == "--game") {
        line.game_id = value;
      } else {
        line.rom_path = value;
      }
    } else if (option == "--help" || option == "-h") {
      line.help = true;
    } else if (option == "--version") {
      line.version = true;
    } else {
      // An unknown argument is only recorded, and the scan goes on, so later options are still
      // read.
      fail(option);
    }
  }
  return line;
}

std::string usage_text(const std::string& program) {
  return "Usage: " + program +
         " [options]\n"
         "Plays Gloamhold, Plunderwing and Starwick from your own ROM files, and any other Mega Drive ROM.\n"
         "\n"
         "  --rom FILE                 play any Mega Drive / Genesis ROM (.bin, .md, .gen, .smd or .zip)\n"
         "  --game glh|plw|stk         start Gloamhold, Plunderwing or Starwick at once\n"
         "  --autotest FOLDER SCRIPT   run a test script without a window, writing into FOLDER\n"
         "  --capture-size WxH         fixed picture size for --autotest runs\n"
         "  --help                     show this help and exit\n"
         "  --version                  show the version and exit\n";
}

std::string version_text() { return std::string("ArboletClassics ") + kProgramVersion + "\n"; }

bool answer_without_window(const CommandLine& line, const std::string& program, int* exit_code) {
  if (!line.error.empty()) {
    // These four names can only be the error when their value was missing, because a matched
    // option is never passed to `fail` in any other case.
    const bool known = line.error == "--autotest" || line.error == "--capture-size" ||
                       line.error == "--game" || line.error == "--rom";
    std::fprintf(stderr, "%s: %s '%s'\n\n%s", program.c_str(),
                 known ? "missing value after" : "unknown argument", line.error.c_str(),
                 usage_text(program).c_str());
    *exit_code = 2;
    return true;
  }
  if (line.help) {
    std::fputs(usage_text(program).c_str(), stdout);
    *exit_code = 0;
    return true;
  }
  if (line.version) {
    std::fputs(version_text().c_str(), stdout);
    *exit_code = 0;
    return true;
  }
  return false;
}

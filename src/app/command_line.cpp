#include "app/command_line.h"

#include <algorithm>
#include <cctype>

#include "video/renderer.h"

namespace {

// A run of decimal digits at `at`; false when there is none. Values past
// the limit saturate instead of overflowing.
bool read_number(const std::string& text, size_t& at, long& value) {
  size_t start = at;
  value = 0;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = std::min<long>(value * 10 + (text[at] - '0'), 1L << 30);
    ++at;
  }
  return at > start;
}

}  // namespace

platform::Size parse_capture_size(const std::string& text) {
  size_t at = 0;
  long width = 0, height = 0;
  if (!read_number(text, at, width) || at >= text.size() || text[at] != 'x') return {};
  ++at;
  if (!read_number(text, at, height)) return {};
  if (width <= 0 || height <= 0) return {};
  const long limit = Renderer::kMaxPictureSide;
  return {int(std::min(width, limit)), int(std::min(height, limit))};
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--autotest" && i + 2 < args.size()) {
      line.autotest = true;
      line.autotest_folder = args[i + 1];
      line.autotest_script = args[i + 2];
      i += 2;
    } else if (option == "--capture-size" && i + 1 < args.size()) {
      line.capture = parse_capture_size(args[++i]);
    } else if (option == "--game" && i + 1 < args.size()) {
      line.game_id = args[++i];
    } else if (option == "--rom" && i + 1 < args.size()) {
      line.rom_path = args[++i];
    }
  }
  return line;
}

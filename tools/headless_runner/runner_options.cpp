/*
 * Parses the runner's arguments in one pass into RunnerOptions. Options that take a value consume
 * the next argument through the value lambda, and a later repeat of an option overwrites the
 * earlier one. The first argument not starting with '-' is the ROM, and a second such argument is
 * an error. Any error sets error and returns nullopt, and a ROM and --frames are both required at
 * the end.
 */
#include "runner_options.h"

#include <cstdlib>

std::optional<RunnerOptions> parse_runner_options(const std::vector<std::string>& args, std::string& error) {
  RunnerOptions options;
  bool have_frames = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // value moves i onto the consumed value, so the loop's own ++i continues with the argument
    // after it; as the last argument, the option reports that its value is missing.
    auto value = [&](const char* name) -> const std::string* {
      if (i + 1 >= args.size()) {
        error = std::string(name) + " needs a value";
        return nullptr;
      }
      return &args[++i];
    };
    if (arg == "--frames") {
      const std::string* v = value("--frames");
      if (!v) return std::nullopt;
      char* end = nullptr;
      const long frames = std::strtol(v->c_str(), &end, 10);
      // end must reach the string's end, so "12x" and "" are rejected, as are values outside 0 to
      // 100000000.
      if (v->empty() || *end != '\0' || frames < 0 || frames > 100000000) {
        error = "--frames takes a whole number of frames";
        return std::nullopt;
      }
      options.frames = frames;
      have_frames = true;
    } else if (arg == "--pads" || arg == "--png" || arg == "--wav") {
      const std::string* v = value(arg.c_str());
      if (!v) return std::nullopt;
      std::string& target = arg == "--pads" ? options.pads_path : arg == "--png" ? options.png_path : options.wav_path;
      target = *v;
    } else if (arg == "--state-in" || arg == "--state-out") {
      const std::string* v = value(arg.c_str());
      if (!v) return std::nullopt;
      (arg == "--state-in" ? options.state_in_path : options.state_out_path) = *v;
    } else if (arg == "--soundtrack") {
      const std::string* v = value("--soundtrack");
      if (!v) return std::nullopt;
      options.soundtrack_cue = *v;
      // A soundtrack cue only runs in session mode, so it turns that mode on.
      options.session = true;
    } else if (arg == "--timing") {
      const std::string* v = value("--timing");
      if (!v) return std::nullopt;
      if (*v == "original") {
        options.timing = TimingProfile::Original;
      } else if (*v == "hardware") {
        options.timing = TimingProfile::Hardware;
      } else {
        error = "--timing takes original or hardware";
        return std::nullopt;
      }
    } else if (arg == "--session") {
      options.session = true;
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + arg;
      return std::nullopt;
    } else if (options.rom_path.empty()) {
      options.rom_path = arg;
    } else {
      error = "only one ROM file can be given";
      return std::nullopt;
    }
  }
  if (options.rom_path.empty() || !have_frames) {
    error =
        "usage: headless_runner ROM --frames N [--pads FILE] [--png OUT] [--wav OUT] [--state-in FILE] "
        "[--state-out FILE] [--session] [--soundtrack CUE] [--timing original|hardware]";
    return std::nullopt;
  }
  return options;
}

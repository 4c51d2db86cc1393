#pragma once
// Command line of the headless runner.

#include <optional>
#include <string>

#include "console/timing_profile.h"
#include <vector>

struct RunnerOptions {
  std::string rom_path;
  long frames = 0;
  std::string pads_path;
  std::string png_path;
  std::string wav_path;
  // Machine state loaded before the frames run / written after them.
  std::string state_in_path;
  std::string state_out_path;
  bool session = false;  // run inside a Session: 32-bit picture, 48 kHz audio
  // A soundtrack pack's cue sheet to attach (implies --session).
  std::string soundtrack_cue;
  // --timing original|hardware; without it, the collection's own games run
  // with the original timing and any other ROM with the hardware timing.
  std::optional<TimingProfile> timing;
};

// Parses argv; on failure returns nothing and sets `error` to a one-line reason.
std::optional<RunnerOptions> parse_runner_options(const std::vector<std::string>& args, std::string& error);

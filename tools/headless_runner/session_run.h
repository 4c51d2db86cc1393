#pragma once
// The runner's --session mode: the ROM runs inside a Session with the module
// for any ROM image, so pictures come out through the session's colour table
// and audio through its resampler, as the program would show and play them.

#include <cstdint>
#include <vector>

#include "runner_options.h"

// Runs the frames, writes --png and --wav if asked, prints the RAM hash and
// the speed; returns the process exit code.
int run_session(const RunnerOptions& options, const std::vector<uint8_t>& rom_bytes,
                const std::vector<uint32_t>& pad_words);

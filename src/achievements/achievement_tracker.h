#pragma once
// What the achievement engine keeps for the run being played, and what the
// game checks report to it during one frame. The game checks own `scratch`
// and `run_state`; the engine only zeroes them when a run starts afresh.

#include <array>
#include <cstdint>
#include <vector>

// "This achievement's progress is at least `value`."
struct ProgressReport {
  int32_t index = 0;
  int32_t value = 0;
};

// "Thing number `bit` of this achievement has been done."
struct BitReport {
  int32_t index = 0;
  int32_t bit = 0;
};

struct AchievementTracker {
  static constexpr size_t kScratchBytes = 128;
  static constexpr size_t kRamBytes = 0x10000;

  bool active = false;  // the current play counts
  uint8_t resumed = 0;  // 1: the stage was entered by a level-select start just now
  int32_t epoch = 1;
  uint32_t run_state = 0;  // kept for the whole run, carried inside save states
  std::array<uint8_t, kScratchBytes> scratch{};
  // Work RAM after the previous handled frame; the checks compare only when
  // it holds exactly kRamBytes.
  std::vector<uint8_t> prev_ram;

  // Filled by a game check during one frame, emptied by the engine after it.
  // Indices refer to the module's achievements() list.
  std::vector<int32_t> unlocks;
  std::vector<ProgressReport> progress_max;
  std::vector<int32_t> increments;
  std::vector<BitReport> bit_sets;

  bool has_reports() const {
    return !unlocks.empty() || !progress_max.empty() || !increments.empty() || !bit_sets.empty();
  }
  void clear_reports() {
    unlocks.clear();
    progress_max.clear();
    increments.clear();
    bit_sets.clear();
  }
};

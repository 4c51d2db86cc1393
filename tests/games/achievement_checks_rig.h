#pragma once
// Drives a game module's achievement check the way the engine does, over
// work RAM that a test writes frame by frame: the check runs, its reports are
// collected, and the RAM is copied for the next frame's comparison.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "achievements/achievement_tracker.h"
#include "console/megadrive.h"
#include "games/game_module.h"
#include "games/game_ram.h"

// One RAM write: `bytes` is 1, 2 or 4.
struct Poke {
  uint32_t address = 0;
  uint32_t value = 0;
  int bytes = 1;
};
inline Poke B(uint32_t address, uint32_t value) { return {address, value, 1}; }
inline Poke W(uint32_t address, uint32_t value) { return {address, value, 2}; }
inline Poke L(uint32_t address, uint32_t value) { return {address, value, 4}; }

// Writes applied before `frames` frames; `unlocks` are the unlocks those
// frames must file, in order.
struct Step {
  Step(std::vector<Poke> pokes_, std::vector<int32_t> unlocks_ = {}, int frames_ = 1)
      : pokes(std::move(pokes_)), unlocks(std::move(unlocks_)), frames(frames_) {}
  std::vector<Poke> pokes;
  std::vector<int32_t> unlocks;
  int frames = 1;
};

struct ScriptCase {
  const char* name;
  std::vector<Step> steps;
};

class CheckRig {
 public:
  explicit CheckRig(const GameModule& module) : module_(module), md_(std::make_unique<MegaDrive>()) {
    tracker.active = true;
    tracker.prev_ram.assign(md_->ram, md_->ram + AchievementTracker::kRamBytes);
  }

  void poke(const Poke& p) {
    if (p.bytes == 1) set_ram_byte(*md_, p.address, uint8_t(p.value));
    if (p.bytes == 2) set_ram_word(*md_, p.address, uint16_t(p.value));
    if (p.bytes == 4) set_ram_long(*md_, p.address, p.value);
  }

  // One handled frame: the check, then the engine's copy of the RAM.
  void frame() {
    module_.check_achievements(*md_, tracker);
    unlocks.insert(unlocks.end(), tracker.unlocks.begin(), tracker.unlocks.end());
    progress.insert(progress.end(), tracker.progress_max.begin(), tracker.progress_max.end());
    increments.insert(increments.end(), tracker.increments.begin(), tracker.increments.end());
    bits.insert(bits.end(), tracker.bit_sets.begin(), tracker.bit_sets.end());
    tracker.clear_reports();
    tracker.prev_ram.assign(md_->ram, md_->ram + AchievementTracker::kRamBytes);
  }

  // Runs the steps and checks each step's unlocks.
  void run(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      for (const Poke& p : steps[i].pokes) poke(p);
      const size_t first = unlocks.size();
      for (int f = 0; f < steps[i].frames; ++f) frame();
      const std::vector<int32_t> filed(unlocks.begin() + std::ptrdiff_t(first), unlocks.end());
      EXPECT_EQ(filed, steps[i].unlocks) << "step " << i;
    }
  }

  MegaDrive& md() { return *md_; }

  AchievementTracker tracker;
  std::vector<int32_t> unlocks;
  std::vector<ProgressReport> progress;
  std::vector<int32_t> increments;
  std::vector<BitReport> bits;

 private:
  const GameModule& module_;
  std::unique_ptr<MegaDrive> md_;
};

// Joins step lists so that cases can share their openings.
inline std::vector<Step> then(std::vector<Step> first, const std::vector<Step>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

inline bool operator==(const ProgressReport& a, const ProgressReport& b) {
  return a.index == b.index && a.value == b.value;
}
inline bool operator==(const BitReport& a, const BitReport& b) {
  return a.index == b.index && a.bit == b.bit;
}

#pragma once
// What the three games' achievement checks share: reading work RAM as it is
// now and as it was after the previous handled frame, keeping a check's own
// record inside the tracker's scratch bytes, and filing each unlock only once
// per run.

#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "achievements/achievement_tracker.h"
#include "console/megadrive.h"

// One 64 KiB snapshot of work RAM, read by 68000 address with the 68000's
// byte order. Only the low 16 bits of an address pick the byte.
class RamView {
 public:
  explicit RamView(const uint8_t* bytes) : bytes_(bytes) {}
  uint8_t byte(uint32_t address) const { return bytes_[address & 0xFFFF]; }
  uint16_t word(uint32_t address) const { return uint16_t(byte(address) << 8 | byte(address + 1)); }
  uint32_t long_word(uint32_t address) const { return uint32_t(word(address)) << 16 | word(address + 2); }

 private:
  const uint8_t* bytes_;
};

struct RamFrames {
  RamView cur;
  RamView prev;
};

// Nothing to compare with until the engine holds a full copy of the RAM.
inline std::optional<RamFrames> ram_frames(const MegaDrive& md, const AchievementTracker& tracker) {
  if (tracker.prev_ram.size() != AchievementTracker::kRamBytes) return std::nullopt;
  return RamFrames{RamView(md.ram), RamView(tracker.prev_ram.data())};
}

// A check's record lives in the scratch bytes, which the engine zeroes when
// a run restarts; copying in and out keeps clear of alignment and aliasing
// trouble.
template <typename Record>
Record load_scratch(const AchievementTracker& tracker) {
  static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) <= AchievementTracker::kScratchBytes);
  Record record{};
  std::memcpy(&record, tracker.scratch.data(), sizeof(Record));
  return record;
}

template <typename Record>
void store_scratch(AchievementTracker& tracker, const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) <= AchievementTracker::kScratchBytes);
  std::memcpy(tracker.scratch.data(), &record, sizeof(Record));
}

// Files an unlock unless this run already filed it; `reported` holds one bit
// per achievement index (every game has fewer than 32).
inline void unlock_once(AchievementTracker& tracker, uint32_t& reported, int32_t index) {
  const uint32_t bit = uint32_t{1} << index;
  if (reported & bit) return;
  reported |= bit;
  tracker.unlocks.push_back(index);
}

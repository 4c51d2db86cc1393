// Carrying a soundtrack patch made for Plunderwing REV 00 over to REV 01.
// REV 01 keeps the sound-related stretches of REV 00 byte for byte, each at a
// fixed displacement; the code around them moved in ways no table covers, so
// only changes inside those stretches (and a block appended past the end of
// the ROM) can be carried over.

#include <algorithm>
#include <optional>
#include <utility>

#include "games/plunderwing.h"

namespace {

constexpr uint32_t kRev00Size = 0x80000;
constexpr uint32_t kRev01Size = 0x140000;
constexpr uint32_t kCellCount = 0x100000;  // the REV 00 offsets a patch may reach
constexpr uint32_t kChecksumOffset = 0x18E;
constexpr uint32_t kRunGap = 8;  // unchanged offsets that end a run of changes

// The displacement from a REV 00 offset to the same byte in REV 01.
std::optional<uint32_t> rev01_displacement(uint32_t offset) {
  if (offset >= 0x77000 && offset <= 0x7A0C3) return 0xC0000;
  if (offset >= 0x7A0C4 && offset <= 0x7AFFA) return 0xC0006;
  if (offset >= 0x7FD44 && offset <= 0xFFFFF) return 0xC0000;
  return std::nullopt;
}

uint16_t read16(const std::vector<uint8_t>& bytes, size_t at) {
  return uint16_t(bytes[at] << 8 | bytes[at + 1]);
}

uint32_t read32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(read16(bytes, at)) << 16 | read16(bytes, at + 2);
}

void write32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (24 - 8 * i));
}

// Points the absolute calls, jumps and address loads of a block of REV 00
// code at their REV 01 targets. `block` starts at an even offset. False when
// one of them aims at REV 00 code that REV 01 does not have.
bool relocate(std::vector<uint8_t>& block) {
  size_t at = 0;
  while (at + 6 <= block.size()) {
    const uint16_t opcode = read16(block, at);
    const bool absolute_long = opcode == 0x4EB9 || opcode == 0x4EF9 || (opcode & 0xF1FF) == 0x41F9;
    const uint32_t target = absolute_long ? read32(block, at + 2) : 0;
    if (absolute_long && target >= 0x70000 && target <= 0xFFFFF) {
      const auto displacement = rev01_displacement(target);
      if (!displacement) return false;
      write32(block, at + 2, target + *displacement);
      at += 6;
    } else {
      at += 2;
    }
  }
  return true;
}

struct ChangeTable {
  std::vector<uint8_t> value = std::vector<uint8_t>(kCellCount);
  std::vector<uint8_t> changed = std::vector<uint8_t>(kCellCount);
};

}  // namespace

bool Plunderwing::port_patch(const std::vector<PatchRecord>& changes, uint64_t from_size,
                             const std::vector<uint8_t>* from_image, std::vector<uint8_t>& to_image) const {
  if (from_size != kRev00Size || to_image.size() != kRev01Size) return false;
  if (from_image && from_image->size() != kRev00Size) return false;

  ChangeTable table;
  for (const PatchRecord& change : changes) {
    if (change.offset > kCellCount || change.bytes.size() > kCellCount - change.offset) return false;
    for (size_t i = 0; i < change.bytes.size(); ++i) {
      table.value[change.offset + i] = change.bytes[i];
      table.changed[change.offset + i] = 1;
    }
  }
  // The header checksum follows whatever else changed; REV 01 keeps its own.
  table.changed[kChecksumOffset] = table.changed[kChecksumOffset + 1] = 0;

  std::vector<uint8_t> result = to_image;
  uint32_t i = 0;
  while (i < kRev00Size) {
    if (!table.changed[i]) {
      ++i;
      continue;
    }
    uint32_t end = i + 1;  // one past the last changed offset of the run
    for (uint32_t probe = end; probe < kRev00Size && probe < end + kRunGap; ++probe) {
      if (table.changed[probe]) end = probe + 1;
    }
    const uint32_t start = i < 2 ? 0 : (i & ~1u) - 2;
    const auto displacement = rev01_displacement(start);
    const auto last_displacement = rev01_displacement(end - 1);
    if (!displacement || !last_displacement || *displacement != *last_displacement) return false;
    const uint32_t d = *displacement;
    if (from_image) {
      for (uint32_t p = start; p < end; ++p) {
        if (to_image[p + d] != (*from_image)[p]) return false;
      }
    } else if (start < 0x7FD44 || d != 0xC0000) {
      return false;
    }
    std::vector<uint8_t> block(to_image.begin() + (start + d), to_image.begin() + (end + d));
    for (uint32_t p = start; p < end; ++p) {
      if (table.changed[p]) block[p - start] = table.value[p];
    }
    if (!relocate(block)) return false;
    std::copy(block.begin(), block.end(), result.begin() + (start + d));
    i = end;
  }

  // A patch that grows the ROM: everything from the old end up to the last
  // byte it sets to something other than erased space.
  uint32_t grown_end = kRev00Size;
  for (uint32_t p = kRev00Size; p < kCellCount; ++p) {
    if (table.changed[p] && table.value[p] != 0xFF) grown_end = p + 1;
  }
  if (grown_end > kRev00Size) {
    std::vector<uint8_t> block(grown_end - kRev00Size, 0xFF);
    for (uint32_t p = kRev00Size; p < grown_end; ++p) {
      if (table.changed[p]) block[p - kRev00Size] = table.value[p];
    }
    if (!relocate(block)) return false;
    result.resize(0xC0000 + grown_end);
    std::copy(block.begin(), block.end(), result.begin() + kRev01Size);
  }

  to_image = std::move(result);
  return true;
}

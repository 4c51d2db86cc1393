#pragma once
// Where each part of the machine sits in the state blob. Save files and the
// rewind history depend on these numbers; they never move within a version.

#include <cstddef>
#include <cstdint>

namespace state_layout {

constexpr size_t kBlobBytes = 140834;
constexpr uint32_t kMagic = 0x54535651;  // "QVST"
constexpr uint32_t kVersion = 2;

// Sections, in blob order.
constexpr size_t kMachineOffset = 8;  // Z80 control, I/O, clocks, frame count, module words
constexpr size_t kM68kOffset = 96;
constexpr size_t kZ80Offset = 184;
constexpr size_t kVdpOffset = 228;
constexpr size_t kYmOffset = 66084;
constexpr size_t kYmBytes = 968;
constexpr size_t kPsgOffset = 67052;
constexpr size_t kPsgBytes = 54;
constexpr size_t kRamOffset = 67106;
constexpr size_t kZ80RamOffset = 132642;

// Inside the YM2612 record: its global part, and the two bytes at the start
// of that part which carry the port latch (see ym_state.cpp).
constexpr size_t kYmGlobalsOffset = 912;
constexpr size_t kYmLatchOffset = kYmGlobalsOffset;

static_assert(kYmOffset + kYmBytes == kPsgOffset);
static_assert(kPsgOffset + kPsgBytes == kRamOffset);
static_assert(kRamOffset + 0x10000 == kZ80RamOffset);
static_assert(kZ80RamOffset + 0x2000 == kBlobBytes);

}  // namespace state_layout

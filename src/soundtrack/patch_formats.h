#pragma once
// The two ROM patch formats of soundtrack packs, BPS and IPS, and the change
// records that carry a patch from one ROM revision to another. Patch files
// are outside input: every size, offset and length in them is checked, the
// output never exceeds 16 MiB, and a failure leaves `out` untouched and fills
// `error` with the text the user sees after "Soundtrack not used: ".

#include <cstdint>
#include <string>
#include <vector>

#include "games/game_records.h"
#include "settings/paths.h"

inline constexpr uint64_t kMaxPatchedRomBytes = 0x1000000;

bool apply_patch(const std::vector<uint8_t>& rom, const fs::path& patch_path, std::vector<uint8_t>& out,
                 std::string& error);
// The same over a patch already in memory.
bool apply_patch_bytes(const std::vector<uint8_t>& rom, const std::vector<uint8_t>& patch,
                       std::vector<uint8_t>& out, std::string& error);

// Reads a BPS patch made only of SourceRead and TargetRead actions into the
// bytes it writes; false for any other patch. `source_size` is the size of
// the ROM it was made for.
bool bps_records(const fs::path& patch_path, std::vector<PatchRecord>& records, uint64_t& source_size);
bool bps_records_bytes(const std::vector<uint8_t>& patch, std::vector<PatchRecord>& records,
                       uint64_t& source_size);
// Whether that patch is records-only; worked out once per path and run.
bool patch_is_records_only(const fs::path& patch_path);

// The stretches where `patched` differs from `original`; changes closer than
// eight bytes share one record, and growth past the original's end (without
// trailing 0xFF filler) is one more record.
std::vector<PatchRecord> diff_records(const std::vector<uint8_t>& original,
                                      const std::vector<uint8_t>& patched);

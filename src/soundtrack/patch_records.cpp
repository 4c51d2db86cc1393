// Change records: what a patch writes, as (offset, bytes) stretches, so that
// a game module can move them onto another revision of its ROM.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "settings/file_io.h"
#include "soundtrack/bps_reader.h"
#include "soundtrack/patch_formats.h"

namespace {

constexpr uint64_t kMaxPatchFileBytes = 2 * kMaxPatchedRomBytes;
// Equal bytes that end a record; closer changes merge into one.
constexpr size_t kRecordGap = 8;

}  // namespace

// Only SourceRead and TargetRead actions are allowed; each TargetRead becomes one record at the
// current output offset holding its literal bytes, and SourceRead only advances. CRCs are not
// checked. SourceRead 16 then TargetRead 4 give one record at offset 16 with 4 bytes; `records`
// and `source_size` change only on success.
bool bps_records_bytes(const std::vector<uint8_t>& patch, std::vector<PatchRecord>& records,
                       uint64_t& source_size) {
  if (patch.size() < BpsReader::kMinimumBytes ||
      std::string_view(reinterpret_cast<const char*>(patch.data()), 4) != "BPS1") {
    return false;
  }
  BpsReader reader(patch);
  uint64_t source = 0, target_size = 0, metadata_size = 0;
  // Both sizes are capped at kMaxPatchedRomBytes before any action is read.
  if (!reader.number(source) || !reader.number(target_size) || source > kMaxPatchedRomBytes ||
      target_size > kMaxPatchedRomBytes || !reader.number(metadata_size) || !reader.skip(metadata_size)) {
    return false;
  }
  std::vector<PatchRecord> found;
  uint64_t output = 0;
  while (!reader.at_footer()) {
    uint64_t command = 0;
    if (!reader.number(command)) return false;
    const uint64_t length = (command >> 2) + 1;
    if (length > target_size - output) return false;
    const BpsAction action = BpsAction(command & 3);
    if (action == BpsAction::kTargetRead) {
      const size_t from = reader.position();
      if (!reader.skip(length)) return false;
      found.push_back({output, std::vector<uint8_t>(patch.begin() + ptrdiff_t(from),
                                                    patch.begin() + ptrdiff_t(from + length))});
    } else if (action != BpsAction::kSourceRead) {
      return false;
    }
    output += length;
  }
  if (output != target_size) return false;
  records = std::move(found);
  source_size = source;
  return true;
}

bool bps_records(const fs::path& patch_path, std::vector<PatchRecord>& records, uint64_t& source_size) {
  std::vector<uint8_t> patch;
  return read_file_limited(patch_path, patch, kMaxPatchFileBytes) &&
         bps_records_bytes(patch, records, source_size);
}

bool patch_is_records_only(const fs::path& patch_path) {
  static std::map<std::string, bool> cache;
  // Keyed by the path text for the life of the process, so a file changed after its first check
  // keeps its first answer; a failed read is cached as false too.
  const auto [entry, added] = cache.try_emplace(patch_path.string(), false);
  if (added) {
    std::vector<PatchRecord> records;
    uint64_t source_size = 0;
    entry->second = bps_records(patch_path, records, source_size);
  }
  return entry->second;
}

// A record starts at a differing byte and runs until eight equal bytes in a row or the end of the
// shared length, then drops the equal bytes at its end; equal bytes between changes are copied
// too. With differences at 10 and 14 only, one record covers offsets 10 to 14, five bytes. Bytes
// lost when `patched` is shorter are not recorded.
std::vector<PatchRecord> diff_records(const std::vector<uint8_t>& original,
                                      const std::vector<uint8_t>& patched) {
  std::vector<PatchRecord> records;
  const size_t n = std::min(original.size(), patched.size());
  size_t i = 0;
  while (i < n) {
    if (original[i] == patched[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    size_t equal_run = 0;
    while (end < n && equal_run < kRecordGap) {
      equal_run = original[end] == patched[end] ? equal_run + 1 : 0;
      ++end;
    }
    const size_t last = end - equal_run;
    records.push_back(
        {i, std::vector<uint8_t>(patched.begin() + ptrdiff_t(i), patched.begin() + ptrdiff_t(last))});
    i = last;
  }
  // Trailing 0xFF bytes of the growth are dropped, and growth made only of 0xFF gives no record.
  if (patched.size() > original.size()) {
    size_t end = patched.size();
    while (end > original.size() && patched[end - 1] == 0xFF) --end;
    if (end > original.size()) {
      records.push_back({original.size(), std::vector<uint8_t>(patched.begin() + ptrdiff_t(original.size()),
                                                               patched.begin() + ptrdiff_t(end))});
    }
  }
  return records;
}

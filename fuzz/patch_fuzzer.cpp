// Feeds arbitrary bytes as a BPS or IPS patch to a small ROM, and to the
// records-only BPS reader. A BPS input is applied a second time with its
// source CRC set to the ROM's, so that the fuzzer reaches the actions instead
// of stopping at the header check. A success must stay within the size
// limit, and the change records of a patched image must rebuild it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/crc32.h"
#include "soundtrack/patch_formats.h"

namespace {

constexpr size_t kRomBytes = 64;

void check_applied(const std::vector<uint8_t>& rom, const std::vector<uint8_t>& patch) {
  std::vector<uint8_t> out;
  std::string error;
  if (!apply_patch_bytes(rom, patch, out, error)) {
    if (error.empty() || !out.empty()) __builtin_trap();
    return;
  }
  if (out.size() > kMaxPatchedRomBytes + 0xFFFF) __builtin_trap();
  // Laying the records over the original gives back the patched image,
  // apart from trailing 0xFF filler of a grown one.
  std::vector<uint8_t> rebuilt = rom;
  rebuilt.resize(std::min(rom.size(), out.size()));
  for (const PatchRecord& record : diff_records(rom, out)) {
    if (record.offset + record.bytes.size() > out.size()) __builtin_trap();
    if (rebuilt.size() < record.offset + record.bytes.size())
      rebuilt.resize(record.offset + record.bytes.size());
    std::copy(record.bytes.begin(), record.bytes.end(), rebuilt.begin() + ptrdiff_t(record.offset));
  }
  rebuilt.resize(std::max(rebuilt.size(), out.size()), 0xFF);
  if (rebuilt != out) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> rom(kRomBytes);
  for (size_t i = 0; i < rom.size(); ++i) rom[i] = uint8_t(i * 7);
  std::vector<uint8_t> patch(data, data + size);
  check_applied(rom, patch);

  std::vector<PatchRecord> records;
  uint64_t source_size = 0;
  if (bps_records_bytes(patch, records, source_size)) {
    for (const PatchRecord& record : records) {
      if (record.offset + record.bytes.size() > kMaxPatchedRomBytes) __builtin_trap();
    }
  }

  if (size >= 16 && std::memcmp(data, "BPS1", 4) == 0) {
    const uint32_t crc = crc32(rom);
    for (int i = 0; i < 4; ++i) patch[size - 12 + size_t(i)] = uint8_t(crc >> (8 * i));
    check_applied(rom, patch);
  }
  return 0;
}

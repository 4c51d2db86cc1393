// Feeds arbitrary bytes to the zip reader and to the ROM finder as a .zip
// archive. Any crash, sanitizer report, leak or hang is a fault.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/rom_finder.h"
#include "console/zip_reader.h"
#include "fuzz/fuzz_rom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<KnownRom> known = fuzz_known_roms();
  MemoryByteSource file(data, size);
  std::vector<ZipEntry> entries;
  if (read_zip_directory(file, entries)) {
    std::vector<uint8_t> out;
    // A few members directly; the finder below covers the budgeted scan.
    for (size_t i = 0; i < entries.size() && i < 8; ++i) {
      if (extract_zip_entry(file, entries[i], out) == ZipExtractResult::kOk &&
          out.size() != entries[i].uncompressed_size)
        __builtin_trap();
    }
  }
  std::vector<RomMatch> results;
  const std::vector<RomFileInfo> files = {{"/fuzz/input.zip", "input.zip", size}};
  find_roms(known, results, files, [&](const RomFileInfo&) -> std::unique_ptr<ByteSource> {
    return std::make_unique<MemoryByteSource>(data, size);
  });
  if (results.size() != known.size()) __builtin_trap();
  return 0;
}

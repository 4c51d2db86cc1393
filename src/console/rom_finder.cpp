/*
 * Recognises known ROM images among listed files. find_roms walks the listing and opens each
 * candidate through the caller's opener. Archives go to scan_zip, which runs an exact-match pass
 * and then a speculative pass, each with its own extraction budget. Plain files are read whole.
 * Both routes end in check_rom_file, which tries each de-interleaved or raw candidate image by
 * size and CRC, and otherwise records a header-name near match with a describe_rom phrase. The
 * shared results vector carries found images across calls. FolderFingerprint hashes folder
 * listings separately.
 */
#include "console/rom_finder.h"

#include <algorithm>
#include <cstring>

#include "console/crc32.h"

namespace {

// A copier file is a 512-byte header followed by the image in 16 KiB blocks.
constexpr size_t kCopierHeader = 512;
constexpr size_t kInterleaveBlock = 16 * 1024;

// Upper-cases ASCII letters and drops everything else, so "Sonic the Hedgehog 2" becomes
// "SONICTHEHEDGEHOG2"; header names and patterns compare in this form.
std::string normalise_name(const uint8_t* bytes, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    char c = char(bytes[i]);
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += c;
  }
  return out;
}

std::string normalise_name(const std::string& text) {
  return normalise_name(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool all_found(const std::vector<RomMatch>& results) {
  return std::all_of(results.begin(), results.end(), [](const RomMatch& m) { return m.found; });
}

bool ends_with_zip(const std::string& name) {
  // The name needs at least one character before the extension: ".zip" alone is rejected, while
  // "GAME.ZIP" is accepted case-insensitively.
  if (name.size() <= 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == ".zip";
}

// Whether the exact-match pass should open this member for some known ROM
// still missing: its directory names that ROM's size and CRC, or it is that
// size plus a copier header.
bool wanted_exactly(const ZipEntry& entry, const std::vector<KnownRom>& known,
                    const std::vector<RomMatch>& results) {
  for (size_t k = 0; k < known.size(); ++k) {
    if (results[k].found) continue;
    if (entry.uncompressed_size == known[k].size && entry.crc == known[k].crc) return true;
    // The 64-bit sum keeps size plus header from wrapping; a known 0x100000-byte ROM also wants a
    // 0x100200-byte member.
    if (uint64_t(entry.uncompressed_size) == uint64_t(known[k].size) + kCopierHeader) return true;
  }
  return false;
}

// What an extraction costs against a budget: a member is charged for the
// larger of its two sizes, so neither a bomb nor a stream padded with empty
// blocks comes for free.
uint64_t extraction_cost(const ZipEntry& entry) {
  return std::max(entry.compressed_size, entry.uncompressed_size);
}

void scan_zip(ByteSource& file, const std::string& path, const std::vector<KnownRom>& known,
              std::vector<RomMatch>& results) {
  std::vector<ZipEntry> entries;
  if (!read_zip_directory(file, entries)) return;
  // Marks members already handed to try_entry, so the speculative pass never extracts one twice;
  // `bytes` is one buffer reused for every extraction.
  std::vector<bool> tried(entries.size(), false);
  std::vector<uint8_t> bytes;

  // Returns false when the archive proved itself broken and must be left. A
  // member that cannot be extracted is skipped without touching the budget,
  // which only pays for extraction work; a damaged member costs what was
  // spent on it and leaves the rest of the archive to be searched.
  auto try_entry = [&](size_t i, uint64_t& budget) {
    tried[i] = true;
    if (!zip_entry_supported(entries[i])) return true;
    const uint64_t cost = extraction_cost(entries[i]);
    if (cost > budget) return true;
    budget -= cost;
    switch (extract_zip_entry(file, entries[i], bytes)) {
      case ZipExtractResult::kOk:
        check_rom_file(known, results, path, bytes);
        return true;
      case ZipExtractResult::kRefused:
      case ZipExtractResult::kDamaged:
        return true;
      case ZipExtractResult::kCorrupt:
        return false;
    }
    // Any result outside the listed cases is treated like kCorrupt.
    return false;
  };

  uint64_t exact_budget = kZipExactPassBudget;
  // Stops as soon as every known ROM is found; members whose directory promises nothing useful
  // cost nothing here.
  for (size_t i = 0; i < entries.size() && !all_found(results); ++i) {
    if (!wanted_exactly(entries[i], known, results)) continue;
    // A corrupt archive ends both passes, not just this one.
    if (!try_entry(i, exact_budget)) return;
  }
  uint64_t speculative_budget = kZipSpeculativeBudget;
  for (size_t i = 0; i < entries.size() && !all_found(results); ++i) {
    // Opens the remaining plausibly sized members, so a release with another CRC can still be
    // reported as a near match.
    if (tried[i] || !plausible_rom_size(entries[i].uncompressed_size)) continue;
    if (!try_entry(i, speculative_budget)) return;
  }
}

}  // namespace

bool plausible_rom_size(uint64_t size) {
  // For example, 0x20000 and 0x80200 pass, 0x20100 fails (remainder 256), and 0x800200 is the
  // largest accepted size (8 MiB plus header).
  if (size < 0x20000 || size > 0x800200) return false;
  const uint64_t rest = size % kInterleaveBlock;
  return rest == 0 || rest == kCopierHeader;
}

std::vector<std::vector<uint8_t>> rom_candidates(const std::vector<uint8_t>& bytes) {
  std::vector<std::vector<uint8_t>> images;
  // A size of 512 more than a multiple of 16 KiB marks a copier file; 0x80200 bytes give a
  // 0x80000-byte body of 32 blocks.
  if (bytes.size() > kCopierHeader && bytes.size() % kInterleaveBlock == kCopierHeader) {
    const size_t body = bytes.size() - kCopierHeader;
    std::vector<uint8_t> image(body);
    for (size_t block = 0; block < body; block += kInterleaveBlock) {
      const uint8_t* in = bytes.data() + kCopierHeader + block;
      uint8_t* out = image.data() + block;
      // Each block holds its odd bytes in the first half and its even bytes in the second, so
      // in[0] becomes out[1] and in[8192] becomes out[0].
      for (size_t k = 0; k < kInterleaveBlock / 2; ++k) {
        out[2 * k + 1] = in[k];
        out[2 * k] = in[kInterleaveBlock / 2 + k];
      }
    }
    images.push_back(std::move(image));
    // The body after the header is also tried as is, in case the file is headered but not
    // interleaved.
    images.emplace_back(bytes.begin() + kCopierHeader, bytes.end());
  } else {
    images.push_back(bytes);
  }
  return images;
}

bool header_matches(const std::vector<uint8_t>& image, const std::string& pattern) {
  if (image.size() < 512) return false;
  bool has_sega = false;
  // "SEGA" may start anywhere from 0x100 to 0x10C; the 512-byte minimum keeps every read in
  // bounds.
  for (size_t at = 0x100; at <= 0x10C && !has_sega; ++at) has_sega = std::memcmp(&image[at], "SEGA", 4) == 0;
  if (!has_sega) return false;
  // The two 48-byte title fields at 0x120 and 0x150, each normalised.
  const std::string names[2] = {normalise_name(&image[0x120], 48), normalise_name(&image[0x150], 48)};

  size_t start = 0;
  // The `<=` lets a trailing '|' yield one final empty alternative, which is skipped; an empty
  // pattern therefore matches nothing.
  while (start <= pattern.size()) {
    size_t bar = pattern.find('|', start);
    if (bar == std::string::npos) bar = pattern.size();
    std::string alternative = pattern.substr(start, bar - start);
    start = bar + 1;
    // "=SONIC" matches only a title that normalises to exactly SONIC; plain "SONIC" also matches
    // SONICTHEHEDGEHOG2.
    const bool exact = !alternative.empty() && alternative[0] == '=';
    // An empty alternative would match every cartridge; it never matches.
    const std::string wanted = normalise_name(exact ? alternative.substr(1) : alternative);
    if (wanted.empty()) continue;
    for (const std::string& name : names) {
      if (exact ? name == wanted : name.find(wanted) != std::string::npos) return true;
    }
  }
  return false;
}

std::string describe_rom(const std::vector<uint8_t>& image) {
  const char fallback[] = "a modified copy or a bad dump";
  if (image.size() < 512) return fallback;
  // Region letters at 0x1F0 to 0x1F2.
  const char first = char(image[0x1F0]), second = char(image[0x1F1]), third = char(image[0x1F2]);
  auto either = [&](char c) { return first == c || second == c; };
  bool europe = either('E'), usa = either('U'), japan = false;
  // A third letter J or U overrides; otherwise, if neither of the first two letters is J, U or E,
  // the first is read as a hex bitmask: '4' means USA only, 'C' means Europe and USA.
  if (third == 'J') {
    japan = true;
  } else if (third == 'U') {
    usa = true;
    europe = false;
  } else {
    japan = either('J');
    if (third == 'E') europe = true;
    if (!either('J') && !either('U') && !either('E')) {
      int value = -1;
      if (first >= '0' && first <= '9') value = first - '0';
      if (first >= 'A' && first <= 'F') value = first - 'A' + 10;
      if (first >= 'a' && first <= 'f') value = first - 'a' + 10;
      if (value >= 0) {
        europe = value & 8;
        usa = value & 4;
        japan = value & 1;
      }
    }
  }
  // Any USA flag skips the region phrases; Europe wins over Japan when both are set.
  if (!usa && europe) return "the European version";
  if (!usa && japan) return "the Japanese version";
  // A revision reads as "-NN" at 0x18B; "-01" gives "the REV 01 version", while "-00" falls
  // through to the fallback.
  const char dash = char(image[0x18B]), tens = char(image[0x18C]), ones = char(image[0x18D]);
  const bool digits = tens >= '0' && tens <= '9' && ones >= '0' && ones <= '9';
  if (dash == '-' && digits && !(tens == '0' && ones == '0'))
    return std::string("the REV ") + tens + ones + " version";
  return fallback;
}

bool check_rom_file(const std::vector<KnownRom>& known, std::vector<RomMatch>& results,
                    const std::string& path, const std::vector<uint8_t>& bytes) {
  // Sizing to `known` keeps every results[k] index in range, even for a caller that passed an
  // empty vector.
  results.resize(known.size());
  std::vector<std::vector<uint8_t>> images = rom_candidates(bytes);
  // The first missing known ROM with equal size and CRC takes the image by move, and the function
  // returns at once, so at most one entry is filled per call.
  for (std::vector<uint8_t>& image : images) {
    const uint32_t crc = crc32(image);
    for (size_t k = 0; k < known.size(); ++k) {
      if (results[k].found || known[k].size != image.size() || known[k].crc != crc) continue;
      results[k].found = true;
      results[k].path = path;
      results[k].data = std::move(image);
      results[k].near_path.clear();
      results[k].near_text.clear();
      return true;
    }
  }
  // Reached only when nothing matched, so no image was moved out; only the first entry still
  // lacking a near match gets one.
  for (const std::vector<uint8_t>& image : images) {
    for (size_t k = 0; k < known.size(); ++k) {
      if (results[k].found || !results[k].near_path.empty()) continue;
      if (!header_matches(image, known[k].pattern)) continue;
      results[k].near_path = path;
      results[k].near_text = describe_rom(image);
      return false;
    }
  }
  return false;
}

void find_roms(const std::vector<KnownRom>& known, std::vector<RomMatch>& results,
               const std::vector<RomFileInfo>& files, const RomFileOpener& open) {
  results.resize(known.size());
  // Found entries keep their images across searches; only the near matches of the missing ones are
  // reset.
  for (RomMatch& match : results) {
    if (match.found) continue;
    match.near_path.clear();
    match.near_text.clear();
  }
  for (const RomFileInfo& info : files) {
    if (all_found(results)) return;
    const bool zip = ends_with_zip(info.name);
    // An archive's own size says nothing about its members, so only plain files are filtered here.
    if (!zip && !plausible_rom_size(info.size)) continue;
    std::unique_ptr<ByteSource> file = open(info);
    if (!file) continue;
    if (zip) {
      scan_zip(*file, info.path, known, results);
      continue;
    }
    // The file may have changed since it was listed.
    if (!plausible_rom_size(file->size())) continue;
    // Reads the whole file in one call; a short or failed read skips the file.
    std::vector<uint8_t> bytes(size_t(file->size()));
    if (!file->read_at(0, bytes.data(), bytes.size())) continue;
    check_rom_file(known, results, info.path, bytes);
  }
}

void FolderFingerprint::add_byte(uint8_t byte) {
  // FNV-1a step: xor in the byte, then multiply by the 64-bit FNV prime; the offset basis is
  // hash_'s initial value.
  hash_ ^= byte;
  hash_ *= 0x100000001B3ull;
}

void FolderFingerprint::add_u64(uint64_t value) {
  // Bytes go in least significant first.
  for (int i = 0; i < 8; ++i) add_byte(uint8_t(value >> (8 * i)));
}

// A '-' byte makes an unlistable folder hash differently from an empty one.
void FolderFingerprint::add_unlistable_folder() { add_byte('-'); }

void FolderFingerprint::add_file(const std::u16string& name, uint64_t size, uint64_t write_time) {
  // Each UTF-16 unit is added low byte first, followed by size and write time, so a rename, resize
  // or rewrite all feed into the value.
  for (char16_t unit : name) {
    add_byte(uint8_t(unit & 0xFF));
    add_byte(uint8_t(unit >> 8));
  }
  add_u64(size);
  add_u64(write_time);
}

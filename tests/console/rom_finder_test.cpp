/*
 * Tests ROM discovery end to end: the CRC-32 checks, how raw files and copier-interleaved dumps
 * become candidate images, header-name matching, the wording for other releases, and `find_roms`
 * over plain files and zip archives. `MemoryFolder` is the fixture for the finder: it hands
 * `find_roms` an in-memory listing and a factory whose sources log each `read_at`, so tests can
 * assert which files and offsets were touched, not just what was found. Results are passed in by
 * reference and reused across searches, which is how carried-over found entries and cleared near
 * matches are checked.
 */
#include "console/rom_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "console/crc32.h"
#include "settings/test_roms.h"
#include "settings/zip_writer.h"

namespace {

// Builds the table entry the finder looks for: the image's CRC-32 and byte size, plus a header
// pattern, "GLOAM" unless a test passes another.
KnownRom known_for(const std::vector<uint8_t>& image, const std::string& pattern = "GLOAM") {
  return {crc32(image), uint32_t(image.size()), pattern};
}

// Files held in memory; every read is logged so tests can tell what the
// finder looked at.
class MemoryFolder {
 public:
  // One `read_at` call as the finder made it, kept in call order in `reads`.
  struct Read {
    std::string path;
    uint64_t offset;
    size_t length;
  };

  // Each file is listed as "/roms/<name>" with its size taken before the bytes are moved; the same
  // full path keys `contents_`, so the factory's `info.path` finds the bytes.
  void add(const std::string& name, std::vector<uint8_t> bytes) {
    files_.push_back({"/roms/" + name, name, bytes.size()});
    contents_[files_.back().path] = std::move(bytes);
  }

  // Each time the finder opens a listed file it gets a fresh `LoggingSource`; files it never opens
  // leave no entries in `reads`.
  void search(const std::vector<KnownRom>& known, std::vector<RomMatch>& results) {
    find_roms(known, results, files_, [this](const RomFileInfo& info) -> std::unique_ptr<ByteSource> {
      return std::make_unique<LoggingSource>(*this, info.path);
    });
  }

  std::vector<Read> reads;

 private:
  // A `MemoryByteSource` over the folder's bytes that records every read in the owning folder's
  // `reads`.
  class LoggingSource : public ByteSource {
   public:
    // The parameter `path` has been moved from by the time `bytes_` is built, so `bytes_` reads
    // `path_`; this relies on `path_` being declared before `bytes_`. `at` throws for a path never
    // added.
    LoggingSource(MemoryFolder& folder, std::string path)
        : folder_(folder), path_(std::move(path)), bytes_(folder.contents_.at(path_)) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read_at(uint64_t offset, uint8_t* out, size_t length) override {
      // Logged before delegating, so reads that fail out of range are counted too.
      folder_.reads.push_back({path_, offset, length});
      return bytes_.read_at(offset, out, length);
    }

   private:
    MemoryFolder& folder_;
    std::string path_;
    MemoryByteSource bytes_;
  };

  std::vector<RomFileInfo> files_;
  std::map<std::string, std::vector<uint8_t>> contents_;
};

// Empty input gives 0, and "123456789" gives 0xCBF43926, the usual check value for this CRC.
TEST(Crc32, StandardCheckValues) {
  const std::pair<std::string, uint32_t> cases[] = {{"", 0}, {"abc", 0x352441C2}, {"123456789", 0xCBF43926}};
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size()), expected) << text;
  }
  const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // Feeding bytes 1-4 and then 5-9 through `crc32_update` must equal the CRC of all nine at once,
  // so a CRC can be built up in pieces.
  EXPECT_EQ(crc32_update(crc32(digits, 4), digits + 4, 5), 0xCBF43926u);
}

// 0x80000 bytes interleave to 0x80200: a 512-byte header plus the data. The de-interleaved image
// comes first and the raw bytes without the header second.
TEST(RomCandidates, InterleavedFilesGiveTheDeinterleavedImageFirst) {
  const std::vector<uint8_t> image = make_rom(0x80000, 1);
  const std::vector<uint8_t> smd = interleave(image);
  ASSERT_EQ(smd.size(), 0x80200u);
  const auto candidates = rom_candidates(smd);
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0], image);
  EXPECT_EQ(candidates[1], std::vector<uint8_t>(smd.begin() + 512, smd.end()));

  // A plain image, or a bare 512-byte header, yields only itself as a candidate.
  EXPECT_EQ(rom_candidates(image).size(), 1u);
  EXPECT_EQ(rom_candidates(std::vector<uint8_t>(512)).size(), 1u);  // header alone is not interleaved
}

// The cases show matching is case-insensitive and ignores spaces and punctuation in the header
// name. A plain pattern matches anywhere in the name, '|' separates alternatives, and a leading
// '=' needs the whole name. Empty alternatives match nothing.
TEST(HeaderMatches, NormalisedNamesAgainstPatterns) {
  const std::vector<uint8_t> rom = make_rom(0x20000, 2, {"Shadow of the Gloam-2"});
  struct Case {
    const char* pattern;
    bool expected;
  } cases[] = {
      {"GLOAM", true},
      {"THEGLOAM2", true},
      {"OTHER|GLOAM", true},
      {"=SHADOWOFTHEGLOAM2", true},
      {"=SHADOWOFTHEGLOAM", false},
      {"PLUNDER", false},
      {"", false},
      {"|", false},
      {"=", false},
      {"gloam", true},
  };
  for (const Case& c : cases) EXPECT_EQ(header_matches(rom, c.pattern), c.expected) << c.pattern;

  // Overwriting the first byte at 0x100 makes the header fail.
  std::vector<uint8_t> no_sega = rom;
  no_sega[0x100] = 'X';
  EXPECT_FALSE(header_matches(no_sega, "GLOAM"));
  // Blanking 0x100 and writing "SEGA" at 0x10C still passes, so the check accepts the marker
  // further into that field.
  std::vector<uint8_t> late_sega = rom;
  std::memcpy(&late_sega[0x100], "    ", 4);
  std::memcpy(&late_sega[0x10C], "SEGA", 4);
  EXPECT_TRUE(header_matches(late_sega, "GLOAM"));
  // 511 bytes are too short to hold the header and never match.
  EXPECT_FALSE(header_matches(std::vector<uint8_t>(rom.begin(), rom.begin() + 511), "GLOAM"));
}

// The cases pin the wording: the region field picks European or Japanese, a USA release is told
// only by its revision, and a serial tail that is not '-' plus two digits is called a modified
// copy or bad dump.
TEST(DescribeRom, RegionAndRevisionTexts) {
  struct Case {
    const char* regions;
    const char* serial_tail;
    const char* expected;
  } cases[] = {
      {"E  ", "-00", "the European version"},
      {"JUE", "-01", "the REV 01 version"},  // a USA release is never told by its region
      {"J  ", "-00", "the Japanese version"},
      {"  J", "-00", "the Japanese version"},
      {"U  ", "-01", "the REV 01 version"},
      {"U  ", "-00", "a modified copy or a bad dump"},
      {"EJU", "-02", "the REV 02 version"},  // third byte 'U': USA only
      {"8  ", "-00", "the European version"},
      {"1  ", "-00", "the Japanese version"},
      {"5  ", "-00", "a modified copy or a bad dump"},
      {"U  ", "01 ", "a modified copy or a bad dump"},
      {"U  ", "-0A", "a modified copy or a bad dump"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe_rom(make_rom(0x20000, 3, {"GLOAM", c.regions, c.serial_tail})), c.expected)
        << c.regions << " " << c.serial_tail;
  }
  // A 100-byte image is too short for a header and gets the fallback text.
  EXPECT_EQ(describe_rom(std::vector<uint8_t>(100, 'E')), "a modified copy or a bad dump");
}

// Covers a plain file, an interleaved file, stored and deflated zip members, and an interleaved
// image inside a zip. The "c.ZIP" name checks that the extension is matched regardless of case.
TEST(FindRoms, FindsPlainInterleavedAndZippedImages) {
  const std::vector<uint8_t> plain = make_rom(0x40000, 10);
  const std::vector<uint8_t> smd = make_rom(0x80000, 11);
  const std::vector<uint8_t> stored = make_rom(0x20000, 12);
  const std::vector<uint8_t> deflated = make_rom(0x60000, 13);
  const std::vector<uint8_t> zipped_smd = make_rom(0x20000, 14);
  const std::vector<KnownRom> known = {known_for(plain), known_for(smd), known_for(stored),
                                       known_for(deflated), known_for(zipped_smd)};
  MemoryFolder folder;
  folder.add("notes.txt", {'h', 'i'});
  folder.add("a.bin", plain);
  folder.add("b.smd", interleave(smd));
  folder.add("c.ZIP", make_zip({{"readme.txt", {'x'}, 0}, {"c.bin", stored, 0}}));
  folder.add("d.zip", make_zip({{"d.md", deflated, 8}, {"e.smd", interleave(zipped_smd), 8}}));
  std::vector<RomMatch> results;
  folder.search(known, results);
  // Results follow the order of `known`; both members of d.zip report that archive's path.
  ASSERT_EQ(results.size(), known.size());
  const char* paths[] = {"/roms/a.bin", "/roms/b.smd", "/roms/c.ZIP", "/roms/d.zip", "/roms/d.zip"};
  const std::vector<uint8_t>* images[] = {&plain, &smd, &stored, &deflated, &zipped_smd};
  for (size_t i = 0; i < known.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(results[i].found);
    EXPECT_EQ(results[i].path, paths[i]);
    EXPECT_EQ(results[i].data, *images[i]);
  }
  // The two-byte text file is never opened.
  for (const auto& read : folder.reads) EXPECT_NE(read.path, "/roms/notes.txt");
}

// Both members have the same size, so only the central directory's CRC singles out game.bin.
TEST(FindRoms, ZipMemberFoundByDirectoryCrcWithoutOpeningOthers) {
  const std::vector<uint8_t> rom = make_rom(0x40000, 20);
  ZipLayout layout;
  // The decoy has a plausible ROM size; only the directory tells them apart.
  const std::vector<uint8_t> zip =
      make_zip({{"decoy.bin", make_rom(0x40000, 21, {"SOMETHING ELSE"}), 8}, {"game.bin", rom, 8}}, &layout);
  MemoryFolder folder;
  folder.add("both.zip", zip);
  std::vector<RomMatch> results;
  folder.search({known_for(rom)}, results);
  ASSERT_TRUE(results[0].found);
  EXPECT_EQ(results[0].data, rom);
  for (const auto& read : folder.reads) {
    // Any read before the second local header would be inside the decoy's header or data; none is
    // allowed.
    EXPECT_FALSE(read.offset < layout.local_offsets[1]) << "read inside the decoy at " << read.offset;
  }
}

// The other release differs from `wanted` in content but shares its size, so its CRC misses and it
// is only a near match.
TEST(FindRoms, NearMatchesDescribeOtherReleases) {
  const std::vector<uint8_t> wanted = make_rom(0x40000, 30);  // the USA REV 00 release we support
  struct Case {
    TestRomHeader header;
    bool zipped;
    const char* expected;
  } cases[] = {
      {{"SHADOW OF THE GLOAM", "E  ", "-00"}, false, "the European version"},
      {{"SHADOW OF THE GLOAM", "J  ", "-00"}, true, "the Japanese version"},
      {{"SHADOW OF THE GLOAM", "U  ", "-01"}, false, "the REV 01 version"},
      {{"SHADOW OF THE GLOAM", "U  ", "-00"}, true, "a modified copy or a bad dump"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::vector<uint8_t> other = make_rom(0x40000, 31, c.header);
    MemoryFolder folder;
    const std::string name = c.zipped ? "other.zip" : "other.bin";
    folder.add(name, c.zipped ? make_zip({{"x.bin", other, 8}}) : other);
    std::vector<RomMatch> results;
    // The second entry's pattern does not match the other file's header name, so it gets no near
    // match.
    folder.search({known_for(wanted), known_for(wanted, "STARWICK")}, results);
    EXPECT_FALSE(results[0].found);
    EXPECT_EQ(results[0].near_path, "/roms/" + name);
    EXPECT_EQ(results[0].near_text, c.expected);
    EXPECT_TRUE(results[1].near_path.empty());  // header names another game
  }
}

// The same `results` vector is passed to three searches.
TEST(FindRoms, FoundEntriesSurviveLaterSearchesAndNearMatchesAreRedone) {
  const std::vector<uint8_t> first = make_rom(0x20000, 40);
  const std::vector<uint8_t> second = make_rom(0x20000, 41);
  const std::vector<KnownRom> known = {known_for(first), known_for(second)};
  MemoryFolder with_first;
  with_first.add("first.bin", first);
  with_first.add("euro.bin", make_rom(0x20000, 42, {"GLOAM", "E  ", "-00"}));
  std::vector<RomMatch> results;
  with_first.search(known, results);
  EXPECT_TRUE(results[0].found);
  EXPECT_EQ(results[1].near_text, "the European version");

  MemoryFolder with_second;
  with_second.add("second.bin", second);
  with_second.search(known, results);
  // A found entry from the earlier search is kept even though this folder lacks that file.
  EXPECT_EQ(results[0].path, "/roms/first.bin");
  EXPECT_TRUE(results[1].found);
  EXPECT_TRUE(results[1].near_path.empty());

  // Near-match fields left from before are cleared even when the folder holds nothing.
  MemoryFolder empty;
  std::vector<RomMatch> stale(2);
  stale[0].near_path = "/old";
  stale[0].near_text = "the European version";
  empty.search(known, stale);
  EXPECT_TRUE(stale[0].near_path.empty());
  EXPECT_TRUE(stale[0].near_text.empty());
}

// The last `ZipMember` field is set to 1 here to mark the member encrypted.
TEST(FindRoms, SkipsEncryptedMembersAndImplausibleFiles) {
  const std::vector<uint8_t> rom = make_rom(0x20000, 50);
  MemoryFolder folder;
  folder.add("locked.zip", make_zip({{"game.bin", rom, 0, 1}}));
  std::vector<uint8_t> odd_size = rom;
  odd_size.push_back(0);
  // 0x20001 bytes.
  folder.add("odd.bin", odd_size);
  // 0x1C000 bytes.
  folder.add("small.bin", std::vector<uint8_t>(rom.begin(), rom.begin() + 0x1C000));
  folder.add(".zip", make_zip({{"game.bin", rom, 0}}));  // no name before the extension
  std::vector<RomMatch> results;
  folder.search({known_for(rom)}, results);
  EXPECT_FALSE(results[0].found);
  EXPECT_TRUE(results[0].near_path.empty());
  // The odd-sized, small and unnamed files are never opened; only the archive's own structures are
  // read.
  for (const auto& read : folder.reads) {
    EXPECT_TRUE(read.path == "/roms/locked.zip") << read.path;
  }
}

// Offset 16 of a central directory record is the CRC field in the zip format. Overwriting it makes
// the impostor claim the wanted ROM's CRC, so it is extracted first.
TEST(FindRoms, DamagedMemberLeavesTheRestOfTheArchiveSearchable) {
  // The first member's directory record names the wanted ROM, so the exact
  // pass opens it first; the real image follows it.
  const std::vector<uint8_t> rom = make_rom(0x40000, 70);
  const std::vector<uint8_t> impostor = make_rom(0x40000, 71);
  struct Case {
    const char* what;
    uint16_t method;
    std::function<void(std::vector<uint8_t>&, const ZipLayout&)> damage;
    bool found;
  } cases[] = {
      {"stored data differs from its CRC", 0, [](auto&, auto&) {}, true},
      {"deflated data differs from its CRC", 8, [](auto&, auto&) {}, true},
      {"garbage deflate stream", 8,
       [](auto& z, auto& l) { std::fill_n(z.begin() + l.data_offsets[0], 64, 0xFF); }, true},
      {"stored sizes differ", 0, [](auto& z, auto& l) { put_le32(z, l.directory_records[0] + 20, 0x3FFFF); },
       true},
      // An archive that points outside itself is not trusted any further.
      {"local header outside the file", 0,
       [](auto& z, auto& l) { put_le32(z, l.directory_records[0] + 42, 0xFFFFFF00); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipLayout layout;
    std::vector<uint8_t> zip = make_zip({{"bad.bin", impostor, c.method}, {"good.bin", rom, 8}}, &layout);
    put_le32(zip, layout.directory_records[0] + 16, crc32(rom));
    c.damage(zip, layout);
    MemoryFolder folder;
    folder.add("set.zip", zip);
    std::vector<RomMatch> results;
    folder.search({known_for(rom)}, results);
    EXPECT_EQ(results[0].found, c.found);
    if (c.found) {
      EXPECT_EQ(results[0].data, rom);
    }
  }
}

// Offsets 20 and 24 are the compressed and uncompressed sizes, patched to 0x800000 in each locked
// record.
TEST(FindRoms, MembersThatCannotBeExtractedLeaveTheBudgetAlone) {
  // Seven encrypted members claim 8 MiB each, more than the speculative pass
  // may extract; the other release behind them must still be looked at.
  const std::vector<uint8_t> wanted = make_rom(0x40000, 80);
  std::vector<ZipMember> members;
  for (int i = 0; i < 7; ++i) members.push_back({"locked" + std::to_string(i) + ".bin", {1, 2, 3}, 0, 1});
  members.push_back({"euro.bin", make_rom(0x20000, 81, {"GLOAM", "E  ", "-00"}), 8});
  ZipLayout layout;
  std::vector<uint8_t> zip = make_zip(members, &layout);
  for (int i = 0; i < 7; ++i) {
    put_le32(zip, layout.directory_records[i] + 20, 0x800000);
    put_le32(zip, layout.directory_records[i] + 24, 0x800000);
  }
  MemoryFolder folder;
  folder.add("mixed.zip", zip);
  std::vector<RomMatch> results;
  folder.search({known_for(wanted)}, results);
  EXPECT_FALSE(results[0].found);
  EXPECT_EQ(results[0].near_text, "the European version");
}

// Each case checks two things: the search extracts at least once, and it stops within its budget.
TEST(FindRoms, AbusiveArchivesCostABoundedAmountOfWork) {
  // Thousands of directory records share one member's data. Each extraction
  // reads the local header once, so header reads count the extractions.
  const std::vector<uint8_t> wanted = make_rom(0x80000, 60);
  struct Case {
    const char* what;
    uint32_t member_size;
    uint64_t budget;
  } cases[] = {
      {"claims the wanted size plus a copier header", 0x80200, kZipExactPassBudget},
      {"claims a plausible size of another release", 0x40000, kZipSpeculativeBudget},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipLayout layout;
    // A single member of 0x11 bytes; its CRC differs from `wanted`'s, so it never matches.
    std::vector<uint8_t> zip = make_zip({{"x.bin", std::vector<uint8_t>(c.member_size, 0x11), 8}}, &layout);
    const std::vector<uint8_t> record(zip.begin() + layout.directory_records[0],
                                      zip.begin() + layout.end_record);
    const std::vector<uint8_t> end(zip.begin() + layout.end_record, zip.end());
    // Cuts the archive after the member's data and appends 5000 copies of its one directory
    // record, then the end record.
    zip.resize(layout.directory_records[0]);
    const int copies = 5000;
    for (int i = 0; i < copies; ++i) zip.insert(zip.end(), record.begin(), record.end());
    zip.insert(zip.end(), end.begin(), end.end());
    // With no archive comment the end record is 22 bytes. The total-entries field is 12 from the
    // end, the entries-on-this-disk field 14, and the directory size field 10. The directory
    // offset is unchanged.
    put_le16(zip, zip.size() - 12, copies);
    put_le16(zip, zip.size() - 14, copies);
    put_le32(zip, zip.size() - 10, uint32_t(record.size() * copies));

    MemoryFolder folder;
    folder.add("many.zip", zip);
    std::vector<RomMatch> results;
    folder.search({known_for(wanted)}, results);
    EXPECT_FALSE(results[0].found);
    size_t extractions = 0;
    // The only member starts at offset 0 and a local header's fixed part is 30 bytes, so each such
    // read is one extraction.
    for (const auto& read : folder.reads) extractions += read.offset == 0 && read.length == 30;
    EXPECT_GT(extractions, 0u);
    // For example, in the first case at most `kZipExactPassBudget / 0x80200` extractions are
    // allowed.
    EXPECT_LE(extractions, c.budget / c.member_size);
  }
}

// Each `value` call builds a fresh fingerprint, so equal listings must give equal values.
TEST(FolderFingerprint, ChangesWithEveryPartOfTheListing) {
  auto value = [](auto build) {
    FolderFingerprint f;
    build(f);
    return f.value();
  };
  const uint64_t base = value([](FolderFingerprint& f) { f.add_file(u"a.bin", 10, 20); });
  EXPECT_EQ(base, value([](FolderFingerprint& f) { f.add_file(u"a.bin", 10, 20); }));
  EXPECT_NE(base, value([](FolderFingerprint& f) { f.add_file(u"b.bin", 10, 20); }));
  EXPECT_NE(base, value([](FolderFingerprint& f) { f.add_file(u"a.bin", 11, 20); }));
  EXPECT_NE(base, value([](FolderFingerprint& f) { f.add_file(u"a.bin", 10, 21); }));
  // A folder that could not be listed must not fingerprint the same as an empty one.
  EXPECT_NE(value([](FolderFingerprint&) {}), value([](FolderFingerprint& f) { f.add_unlistable_folder(); }));
}

}  // namespace

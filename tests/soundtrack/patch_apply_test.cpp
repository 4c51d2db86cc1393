// BPS and IPS patches built here, applied with every check they carry, and
// the change records taken from them.

#include <gtest/gtest.h>

#include "settings/file_io.h"
#include "soundtrack/patch_builders.h"
#include "soundtrack/patch_formats.h"

namespace {

// Byte i is first + 7*i modulo 256; 7 is odd, so any 256 consecutive bytes differ and a read from
// a wrong offset shows (from 0: 0, 7, ..., 252, 3, ...).
Bytes counting(size_t size, uint8_t first = 0) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(first + i * 7);
  return bytes;
}

// Overwrites at `at`, first growing with zero bytes when data reaches past the end: with(32 bytes,
// 34, {5}) gives 35 bytes with 32 and 33 zero.
Bytes with(Bytes bytes, size_t at, const Bytes& data) {
  if (bytes.size() < at + data.size()) bytes.resize(at + data.size());
  std::copy(data.begin(), data.end(), bytes.begin() + ptrdiff_t(at));
  return bytes;
}

const char kDamaged[] = "the patch is damaged";
const char kForAnotherRom[] = "the patch is for another ROM";

struct PatchCase {
  const char* what;
  Bytes patch;
  Bytes rom;
  const char* error;  // null: succeeds with `result`
  Bytes result;
};

// out starts as one 0xEE byte, so a failing case also proves the output is left as it was.
void run(const PatchCase& c) {
  SCOPED_TRACE(c.what);
  const Bytes untouched = {0xEE};
  Bytes out = untouched;
  std::string error;
  const bool ok = apply_patch_bytes(c.rom, c.patch, out, error);
  if (c.error) {
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(out, untouched);
  } else {
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(out, c.result);
  }
}

TEST(BpsPatch, AppliesEveryActionAndChecksEverything) {
  const Bytes rom = counting(64);
  // SourceRead 8, TargetRead 4, SourceCopy from 40, TargetCopy overlapping.
  const Bytes target = [&] {
    // Target layout: rom[0..7], the four literal bytes at 8..11, rom[40..45] at 12..17, then five
    // copies of t[17], 23 bytes in all.
    Bytes t(rom.begin(), rom.begin() + 8);
    t.insert(t.end(), {1, 2, 3, 4});
    t.insert(t.end(), rom.begin() + 40, rom.begin() + 46);
    // Copying from one byte back repeats that byte.
    for (int i = 0; i < 5; ++i) t.push_back(t[17]);
    return t;
  }();
  const auto actions = [&](uint64_t target_size, const std::string& metadata = "") {
    BpsWriter w(rom.size(), target_size, metadata);
    // Copy moves are relative and both copy positions start at 0, so source_copy(6, 40) reads
    // rom[40..45] and target_copy(5, 17) starts at t[17], one byte behind output position 18.
    w.source_read(8).target_read({1, 2, 3, 4}).source_copy(6, 40).target_copy(5, 17);
    return w;
  };
  const Bytes good = actions(target.size(), "meta").finish(rom, target);
  Bytes bad_footer = good;
  bad_footer[good.size() - 1] ^= 1;  // the patch's own CRC is not checked
  const Bytes shorter_rom(rom.begin(), rom.end() - 1);
  // The header is BPS1 then one byte each for 64, 64 and 5, so the metadata sits at bytes 7..11;
  // erasing it makes the declared length of 5 reach into the footer.
  Bytes missing_metadata = BpsWriter(64, 64, "abcde").finish(rom, rom);
  missing_metadata.erase(missing_metadata.begin() + 7, missing_metadata.begin() + 12);
  // The four TargetRead bytes sit just before the 12-byte footer; removing them leaves the action
  // reading footer bytes.
  Bytes missing_data = BpsWriter(64, 4).target_read({1, 2, 3, 4}).finish(rom, rom);
  missing_data.erase(missing_data.end() - 16, missing_data.end() - 12);

  // Numbers traced: SourceCopy of 4 from 61 needs rom[61..64], one past the 64-byte ROM; 0x1000001
  // is one byte over 16 MiB; TargetCopy(4, 4) after four output bytes starts at the very byte it
  // is writing.
  const PatchCase cases[] = {
      {"all four actions with metadata", good, rom, nullptr, target},
      {"patch CRC is ignored", bad_footer, rom, nullptr, target},
      {"15 bytes are cut short", Bytes(good.begin(), good.begin() + 15), rom, "the patch is cut short", {}},
      {"16 bytes: the header runs into the footer",
       {'B', 'P', 'S', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       rom,
       kForAnotherRom,
       {}},
      {"ROM one byte shorter", good, shorter_rom, kForAnotherRom, {}},
      {"ROM with another CRC", good, counting(64, 1), kForAnotherRom, {}},
      {"target above 16 MiB", BpsWriter(rom.size(), 0x1000001).finish(rom, rom), rom, kForAnotherRom, {}},
      {"wrong target CRC",
       actions(target.size()).finish(crc32(rom), crc32(target) ^ 1),
       rom,
       "the patched ROM doesn't check out",
       {}},
      {"output ends short of the target", actions(target.size() + 1).finish(rom, target), rom, kDamaged, {}},
      {"write past the target", actions(target.size() - 1).finish(rom, target), rom, kDamaged, {}},
      {"SourceRead past the ROM", BpsWriter(64, 65).source_read(65).finish(rom, rom), rom, kDamaged, {}},
      {"SourceCopy before the ROM", BpsWriter(64, 4).source_copy(4, -1).finish(rom, rom), rom, kDamaged, {}},
      {"SourceCopy past the ROM", BpsWriter(64, 4).source_copy(4, 61).finish(rom, rom), rom, kDamaged, {}},
      {"TargetCopy of bytes not yet written",
       BpsWriter(64, 8).source_read(4).target_copy(4, 4).finish(rom, rom),
       rom,
       kDamaged,
       {}},
      {"TargetCopy before the output",
       BpsWriter(64, 8).source_read(4).target_copy(4, -1).finish(rom, rom),
       rom,
       kDamaged,
       {}},
      {"no actions at all", BpsWriter(64, 64).finish(rom, rom), rom, kDamaged, {}},
      {"TargetRead into the footer", missing_data, rom, kDamaged, {}},
      {"metadata longer than the patch", missing_metadata, rom, kDamaged, {}},
      {"neither format", {'N', 'O', 'P', 'E', 0, 0, 0, 0}, rom, "not a BPS or IPS patch", {}},
      {"too short for IPS", {'P', 'A', 'T', 'C', 'H', 'E', 'O'}, rom, "not a BPS or IPS patch", {}},
  };
  for (const PatchCase& c : cases) run(c);
}

TEST(BpsPatch, RunawayNumbersAndHugeLengthsAreDamage) {
  const Bytes rom = counting(64);
  Bytes patch = BpsWriter(64, 64).finish(rom, rom);
  // An action number whose continuation never ends, then one claiming 2^50 bytes.
  Bytes endless = patch;
  // Inserted before the 12-byte footer, where the next action number is read; 0x00 has no end bit,
  // so the number never finishes before the patch runs out.
  endless.insert(endless.end() - 12, 12, 0x00);
  Bytes huge = patch;
  const Bytes big = {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81};
  huge.insert(huge.end() - 12, big.begin(), big.end());
  for (const Bytes& p : {endless, huge}) {
    Bytes out;
    std::string error;
    EXPECT_FALSE(apply_patch_bytes(rom, p, out, error));
    EXPECT_EQ(error, kDamaged);
  }
}

TEST(IpsPatch, WritesRecordsRunsAndLength) {
  const Bytes rom = counting(32);
  // cut is 15 bytes: PATCH, a 3-byte offset, a 2-byte size, two data bytes and EOF; end - 4 below
  // leaves one data byte, begin + 9 stops inside the size field.
  const Bytes cut = IpsWriter().write(2, {9, 9}).finish();
  // Traced: writing at 34 in a 32-byte ROM gives 35 bytes; a zero-length run at 100 neither writes
  // nor grows; a length after EOF sets the final size either way, up to 0x80000 or down to 10.
  const PatchCase cases[] = {
      {"plain record", IpsWriter().write(4, {1, 2, 3}).finish(), rom, nullptr, with(rom, 4, {1, 2, 3})},
      {"RLE record writes 16 x 0xFF", IpsWriter().fill(8, 16, 0xFF).finish(), rom, nullptr,
       with(rom, 8, Bytes(16, 0xFF))},
      {"write past the end grows with zeros", IpsWriter().write(34, {5}).finish(), rom, nullptr,
       with(with(rom, 32, {0, 0}), 34, {5})},
      {"empty RLE run changes nothing", IpsWriter().fill(100, 0, 1).finish(), rom, nullptr, rom},
      {"length after EOF extends", IpsWriter().write(0, {7}).finish_with_length(0x80000), rom, nullptr,
       with(with(rom, 0, {7}), 0x80000 - 1, {0})},
      {"length after EOF cuts", IpsWriter().finish_with_length(10), rom, nullptr,
       Bytes(rom.begin(), rom.begin() + 10)},
      {"record cut short", Bytes(cut.begin(), cut.end() - 4), rom, kDamaged, {}},
      {"record header cut short", Bytes(cut.begin(), cut.begin() + 9), rom, kDamaged, {}},
      {"RLE record cut short", Bytes{'P', 'A', 'T', 'C', 'H', 0, 0, 1, 0, 0, 0, 4}, rom, kDamaged, {}},
      {"no EOF", Bytes(cut.begin(), cut.end() - 3), rom, kDamaged, {}},
  };
  for (const PatchCase& c : cases) run(c);
}

TEST(PatchFile, ReadsPatchFromDiskOrSaysWhy) {
  PackFolder folder;
  const Bytes rom = counting(16);
  const fs::path path = folder.path() / "p.ips";
  ASSERT_TRUE(write_file(path, IpsWriter().write(1, {0}).finish()));
  Bytes out;
  std::string error;
  EXPECT_TRUE(apply_patch(rom, path, out, error));
  EXPECT_EQ(out, with(rom, 1, {0}));
  EXPECT_FALSE(apply_patch(rom, folder.path() / "none.bps", out, error));
  EXPECT_EQ(error, "can't read the patch");
}

TEST(PatchRecords, RecordsOnlyBpsYieldsItsWrites) {
  // Target layout: 4 ROM bytes, {1, 2} at 4, 58 ROM bytes at 6..63, then six bytes at 64: 4 + 2 +
  // 58 + 6 = 70, the declared target size.
  const Bytes records_only = BpsWriter(64, 70)
                                 .source_read(4)
                                 .target_read({1, 2})
                                 .source_read(58)
                                 .target_read({3, 4, 5, 6, 7, 8})
                                 .finish(0, 0);
  std::vector<PatchRecord> records;
  uint64_t source_size = 0;
  // Both footer CRCs are 0 and the records are still taken.
  ASSERT_TRUE(bps_records_bytes(records_only, records, source_size));
  EXPECT_EQ(source_size, 64u);
  ASSERT_EQ(records.size(), 2u);
  // Records come only from TargetRead, each at the output position where it writes; SourceRead
  // runs just move that position on.
  EXPECT_EQ(records[0].offset, 4u);
  EXPECT_EQ(records[0].bytes, Bytes({1, 2}));
  EXPECT_EQ(records[1].offset, 64u);
  EXPECT_EQ(records[1].bytes, Bytes({3, 4, 5, 6, 7, 8}));

  // Refused, in order: a SourceCopy, a TargetCopy, output ending 4 bytes short of 8, a SourceRead
  // of 12 past the 8-byte target, a source one byte over 16 MiB, and a patch cut to 15 bytes.
  const Bytes refused[] = {
      BpsWriter(64, 8).source_read(4).source_copy(4, 0).finish(0, 0),
      BpsWriter(64, 8).source_read(4).target_copy(4, 0).finish(0, 0),
      BpsWriter(64, 8).source_read(4).finish(0, 0),   // ends short
      BpsWriter(64, 8).source_read(12).finish(0, 0),  // past the target
      BpsWriter(0x1000001, 8).source_read(8).finish(0, 0),
      Bytes(records_only.begin(), records_only.begin() + 15),
  };
  for (const Bytes& patch : refused) {
    EXPECT_FALSE(bps_records_bytes(patch, records, source_size));
  }
}

TEST(PatchRecords, DiffMergesCloseChangesAndKeepsGrowth) {
  const Bytes a(40, 0);
  struct DiffCase {
    const char* what;
    Bytes b;
    std::vector<std::pair<uint64_t, Bytes>> records;
  };
  // Up to 7 equal bytes between changes are merged into one record, so changes at 3 and 11 give
  // one 9-byte record at 3, while 8 (changes at 3 and 12) give two; bytes past the end of a are
  // kept except trailing 0xFF, and a shorter b gives none.
  const DiffCase cases[] = {
      {"identical", a, {}},
      {"7 equal bytes between merge", with(with(a, 3, {1}), 11, {2}), {{3, {1, 0, 0, 0, 0, 0, 0, 0, 2}}}},
      {"8 equal bytes between split", with(with(a, 3, {1}), 12, {2}), {{3, {1}}, {12, {2}}}},
      {"change at the very end", with(a, 39, {5}), {{39, {5}}}},
      {"growth without 0xFF filler", with(with(a, 40, {1, 2}), 42, {0xFF, 0xFF}), {{40, {1, 2}}}},
      {"growth of only 0xFF", with(a, 40, {0xFF, 0xFF}), {}},
      {"shorter patched image", Bytes(a.begin(), a.begin() + 10), {}},
  };
  for (const DiffCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<PatchRecord> records = diff_records(a, c.b);
    ASSERT_EQ(records.size(), c.records.size());
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].offset, c.records[i].first);
      EXPECT_EQ(records[i].bytes, c.records[i].second);
    }
  }
}

}  // namespace

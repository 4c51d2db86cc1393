/*
 * Tests the ZIP reader against archives built in memory by make_zip and read back through a
 * MemoryByteSource. Each test builds an archive, optionally gets a ZipLayout of where its records
 * sit, then either overwrites bytes at those positions or edits the parsed ZipEntry before calling
 * read_zip_directory and extract_zip_entry. A directory that fails to read must leave the entry
 * list empty. An extraction that fails must leave the output empty and report the member as
 * refused, corrupt or damaged. The numbers added to layout positions are field offsets from the
 * ZIP format's end record, central directory headers and local headers.
 */
#include "console/zip_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "settings/zip_writer.h"

namespace {

std::vector<uint8_t> text_bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A linear congruential sequence seeded with 12345, masked to 0..15, so deflate shrinks it but the
// output is not one repeated byte.
std::vector<uint8_t> patterned(size_t size) {
  std::vector<uint8_t> out(size);
  uint32_t x = 12345;
  for (auto& b : out) b = uint8_t((x = x * 1103515245 + 12345) >> 16) & 0x0F;  // compressible, not trivial
  return out;
}

TEST(ZipReader, ListsFilesAndExtractsStoredAndDeflatedMembers) {
  const std::vector<ZipMember> members = {
      {"folder/", {}, 0},
      {"plain.txt", text_bytes("stored text"), 0},
      {"packed.bin", patterned(100000), 8},
      {"empty.bin", {}, 8},
  };
  MemoryByteSource file(make_zip(members));
  std::vector<ZipEntry> entries;
  ASSERT_TRUE(read_zip_directory(file, entries));
  // The indices are shifted by one against members because the "folder/" entry is dropped;
  // "empty.bin" checks that a deflated member of zero bytes extracts to an empty vector.
  ASSERT_EQ(entries.size(), 3u);  // the folder is left out
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(entries[i].name, members[i + 1].name);
    std::vector<uint8_t> out;
    EXPECT_EQ(extract_zip_entry(file, entries[i], out), ZipExtractResult::kOk);
    EXPECT_EQ(out, members[i + 1].data);
  }
}

TEST(ZipReader, FindsTheEndRecordBehindAComment) {
  std::vector<uint8_t> zip = make_zip({{"a.txt", text_bytes("hello"), 0}});
  // A comment that itself contains a fake end signature must not mislead.
  const std::vector<uint8_t> comment = {'x', 0x50, 0x4B, 0x05, 0x06, 'y', 'z'};
  // The last two bytes of an archive without a comment are the end record's comment length, so the
  // record now claims the appended seven bytes; the reader has to pick the real record even though
  // the comment also holds the end signature bytes.
  put_le16(zip, zip.size() - 2, uint16_t(comment.size()));
  zip.insert(zip.end(), comment.begin(), comment.end());
  MemoryByteSource file(zip);
  std::vector<ZipEntry> entries;
  ASSERT_TRUE(read_zip_directory(file, entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "a.txt");
}

TEST(ZipReader, RefusesMalformedDirectories) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&, const ZipLayout&)> damage;
  };
  // 21 bytes is one short of the smallest end record (22 bytes); end_record offsets 10, 12 and 16
  // are the entry count, directory size and directory offset, where 0xFFFFFFFF marks a 64-bit
  // archive; directory record offsets 28 and 32 are the name and comment lengths; (16u << 20) + 1
  // is 16777217 bytes, one over the limit.
  const Case cases[] = {
      {"too short", [](auto& z, auto&) { z.resize(21); }},
      {"no end record", [](auto& z, auto& l) { put_le32(z, l.end_record, 0); }},
      {"64-bit archive", [](auto& z, auto& l) { put_le32(z, l.end_record + 16, 0xFFFFFFFF); }},
      {"directory past the end", [](auto& z, auto& l) { put_le32(z, l.end_record + 12, 0x100000); }},
      {"directory over 16 MiB", [](auto& z, auto& l) { put_le32(z, l.end_record + 12, (16u << 20) + 1); }},
      {"offset past the end", [](auto& z, auto& l) { put_le32(z, l.end_record + 16, 0xFFFFFF00); }},
      {"bad record signature", [](auto& z, auto& l) { put_le32(z, l.directory_records[1], 0x12345678); }},
      {"more entries than records", [](auto& z, auto& l) { put_le16(z, l.end_record + 10, 3); }},
      {"name runs past directory", [](auto& z, auto& l) { put_le16(z, l.directory_records[1] + 28, 500); }},
      {"comment runs past directory",
       [](auto& z, auto& l) { put_le16(z, l.directory_records[0] + 32, 0xFFFF); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipLayout layout;
    std::vector<uint8_t> zip =
        make_zip({{"a.txt", text_bytes("one"), 0}, {"b.txt", text_bytes("two"), 8}}, &layout);
    c.damage(zip, layout);
    MemoryByteSource file(zip);
    std::vector<ZipEntry> entries;
    EXPECT_FALSE(read_zip_directory(file, entries));
    EXPECT_TRUE(entries.empty());
  }
}

TEST(ZipReader, ChecksEveryMemberAgainstTheFile) {
  const std::vector<uint8_t> payload = patterned(50000);
  struct Case {
    const char* what;
    uint16_t method;
    std::function<void(ZipEntry&)> edit_entry;
    std::function<void(std::vector<uint8_t>&, const ZipLayout&)> damage;
    ZipExtractResult expected;
  };
  // A no-op that accepts any arguments, used wherever a case changes only the entry or only the
  // bytes.
  auto none = [](auto&...) {};
  // The expected results sort the cases: unsupported features (bit 0 of flags, a method other than
  // 0 or 8, a size of 0x4000001, one byte over 64 MiB) are refused; positions that fall outside
  // the file are corrupt; data that reads but does not match its sizes, CRC or deflate format is
  // damaged.
  const Case cases[] = {
      {"encrypted", 0, [](ZipEntry& e) { e.flags |= 1; }, none, ZipExtractResult::kRefused},
      {"other method", 8, [](ZipEntry& e) { e.method = 12; }, none, ZipExtractResult::kRefused},
      {"over 64 MiB", 8, [](ZipEntry& e) { e.uncompressed_size = 0x4000001; }, none,
       ZipExtractResult::kRefused},
      {"local header past the end", 8, [](ZipEntry& e) { e.local_header_offset = 0xFFFFFFF0; }, none,
       ZipExtractResult::kCorrupt},
      {"bad local signature", 8, none, [](auto& z, auto& l) { put_le32(z, l.local_offsets[0], 0); },
       ZipExtractResult::kCorrupt},
      {"local extra runs past the end", 8, none,
       [](auto& z, auto& l) { put_le16(z, l.local_offsets[0] + 28, 0xFFFF); }, ZipExtractResult::kCorrupt},
      {"truncated member", 8, [](ZipEntry& e) { e.compressed_size += 1000000; }, none,
       ZipExtractResult::kCorrupt},
      {"stream cut short", 8, [](ZipEntry& e) { e.compressed_size /= 2; }, none, ZipExtractResult::kDamaged},
      {"stored sizes differ", 0, [](ZipEntry& e) { e.uncompressed_size -= 1; }, none,
       ZipExtractResult::kDamaged},
      {"inflates to more than claimed", 8, [](ZipEntry& e) { e.uncompressed_size = 100; }, none,
       ZipExtractResult::kDamaged},
      {"inflates to less than claimed", 8, [](ZipEntry& e) { e.uncompressed_size += 1; }, none,
       ZipExtractResult::kDamaged},
      {"crc differs", 0, [](ZipEntry& e) { e.crc ^= 1; }, none, ZipExtractResult::kDamaged},
      {"garbage stream", 8, none,
       [](auto& z, auto& l) { std::fill_n(z.begin() + l.data_offsets[0], 64, 0xFF); },
       ZipExtractResult::kDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZipLayout layout;
    std::vector<uint8_t> zip = make_zip({{"member.bin", payload, c.method}}, &layout);
    c.damage(zip, layout);
    MemoryByteSource file(zip);
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(read_zip_directory(file, entries));
    ASSERT_EQ(entries.size(), 1u);
    c.edit_entry(entries[0]);
    // The output starts non-empty so the test also proves every failing path clears it rather than
    // leaving old or partial data.
    std::vector<uint8_t> out = {1, 2, 3};
    EXPECT_EQ(extract_zip_entry(file, entries[0], out), c.expected);
    EXPECT_TRUE(out.empty());
  }
}

TEST(ZipReader, DeflateBombStopsAtTheClaimedSize) {
  // 32 MiB of zeros squeeze into a few kilobytes; the directory claims 4 KiB.
  ZipLayout layout;
  std::vector<uint8_t> zip = make_zip({{"bomb.bin", std::vector<uint8_t>(32u << 20, 0), 8}}, &layout);
  // Offset 24 of a central directory record is the uncompressed size, so the directory now claims
  // 4096 bytes for a stream that inflates to 32 MiB.
  put_le32(zip, layout.directory_records[0] + 24, 4096);
  MemoryByteSource file(zip);
  std::vector<ZipEntry> entries;
  ASSERT_TRUE(read_zip_directory(file, entries));
  std::vector<uint8_t> out;
  EXPECT_EQ(extract_zip_entry(file, entries[0], out), ZipExtractResult::kDamaged);
  // The capacity bound shows inflation stopped at the claimed size plus at most one byte, instead
  // of growing the buffer toward the stream's real 32 MiB.
  EXPECT_LE(out.capacity(), 4097u);
}

}  // namespace

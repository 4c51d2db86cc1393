/*
 * Reads a ZIP archive through a ByteSource: it finds the end-of-directory record in the file's
 * tail, reads and parses the central directory into ZipEntry records, and extracts single members,
 * stored or deflated with zlib, checking each against the directory's CRC-32. read_zip_directory
 * supplies the entries that extract_zip_entry takes. Offsets and sizes come from the archive and
 * are checked against the file size and the kZip limits before buffers are sized from them.
 * MemoryByteSource serves the same reads from a byte vector.
 */
#include "console/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "console/crc32.h"

namespace {

// Record signatures as read little-endian, and the fixed size of each record before its
// variable-length fields.
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kDirectorySignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr size_t kEndRecordBytes = 22;
constexpr size_t kDirectoryRecordBytes = 46;
constexpr size_t kLocalHeaderBytes = 30;
constexpr size_t kInflateChunkBytes = 64 * 1024;

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Finds the end-of-directory record, preferring the last one whose comment
// length fits the file (a signature can also appear inside a comment).
bool find_end_record(ByteSource& file, std::vector<uint8_t>& tail, uint64_t& tail_start, size_t& at) {
  const uint64_t size = file.size();
  // Fewer than 22 bytes cannot hold an end record.
  if (size <= 21) return false;
  const size_t tail_size = size_t(std::min<uint64_t>(size, kZipTailBytes));
  tail_start = size - tail_size;
  tail.resize(tail_size);
  if (!file.read_at(tail_start, tail.data(), tail_size)) return false;
  // Scans backward from the last offset where a 22-byte record fits, so the first match is the
  // last one in the file; the comment length at offset 20 must end within the tail.
  for (size_t i = tail_size - kEndRecordBytes + 1; i-- > 0;) {
    if (le32(&tail[i]) != kEndSignature) continue;
    if (i + kEndRecordBytes + le16(&tail[i + 20]) > tail_size) continue;
    at = i;
    return true;
  }
  return false;
}

bool parse_directory(const std::vector<uint8_t>& dir, unsigned count, std::vector<ZipEntry>& entries) {
  size_t pos = 0;
  for (unsigned n = 0; n < count; ++n) {
    // Each check subtracts pos from the size instead of adding to pos, so large length fields
    // cannot overflow; a record spans the fixed part plus name, extra and comment lengths.
    if (dir.size() - pos < kDirectoryRecordBytes) return false;
    const uint8_t* r = &dir[pos];
    if (le32(r) != kDirectorySignature) return false;
    const size_t name_length = le16(r + 28);
    const size_t record_length = kDirectoryRecordBytes + name_length + le16(r + 30) + le16(r + 32);
    if (dir.size() - pos < record_length) return false;
    ZipEntry entry;
    entry.flags = le16(r + 8);
    entry.method = le16(r + 10);
    entry.crc = le32(r + 16);
    entry.compressed_size = le32(r + 20);
    entry.uncompressed_size = le32(r + 24);
    entry.local_header_offset = le32(r + 42);
    entry.name.assign(reinterpret_cast<const char*>(r + kDirectoryRecordBytes), name_length);
    pos += record_length;
    // Names ending in '/' are directories: their record is consumed but no entry is kept.
    if (!entry.name.empty() && entry.name.back() == '/') continue;
    entries.push_back(std::move(entry));
  }
  return true;
}

// Inflates raw deflate data read piecewise from the file. The output buffer
// has one byte more than the member claims, so a stream that would produce
// more (a bomb or a lying directory) is caught without growing anything.
bool inflate_member(ByteSource& file, uint64_t offset, uint32_t compressed, uint32_t expected,
                    std::vector<uint8_t>& out) {
  // Example: expected 100 gives a 101-byte buffer; if inflate fills all 101, avail_out reaches 0
  // and the loop stops with failure.
  out.assign(size_t(expected) + 1, 0);
  z_stream stream{};
  // Negative window bits select raw deflate with no zlib header or trailer.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  // At least one byte, so chunk.data() is usable even when the member is empty.
  std::vector<uint8_t> chunk(std::min<size_t>(kInflateChunkBytes, std::max<uint32_t>(compressed, 1)));
  uint64_t remaining = compressed;
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  bool ok = false;
  for (;;) {
    if (stream.avail_in == 0) {
      if (remaining == 0) break;  // the stream needs more than the member holds
      const size_t piece = size_t(std::min<uint64_t>(remaining, chunk.size()));
      if (!file.read_at(offset, chunk.data(), piece)) break;
      offset += piece;
      remaining -= piece;
      stream.next_in = chunk.data();
      stream.avail_in = uInt(piece);
    }
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      ok = stream.total_out == expected;
      break;
    }
    if (status != Z_OK || stream.avail_out == 0) break;
  }
  inflateEnd(&stream);
  // On failure the output is emptied.
  out.resize(ok ? expected : 0);
  return ok;
}

}  // namespace

bool MemoryByteSource::read_at(uint64_t offset, uint8_t* out, size_t length) {
  // offset is checked first so that size minus offset cannot wrap.
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  if (length != 0) std::memcpy(out, bytes_.data() + offset, length);
  return true;
}

bool read_zip_directory(ByteSource& file, std::vector<ZipEntry>& entries) {
  entries.clear();
  std::vector<uint8_t> tail;
  uint64_t tail_start = 0;
  size_t at = 0;
  if (!find_end_record(file, tail, tail_start, at)) return false;
  const uint8_t* end = &tail[at];
  const unsigned count = le16(end + 10);
  const uint32_t dir_size = le32(end + 12);
  const uint32_t dir_offset = le32(end + 16);
  if (dir_offset == 0xFFFFFFFFu) return false;  // 64-bit archive
  if (dir_size > kZipMaxDirectoryBytes) return false;
  // The directory must sit before its own end record.
  if (uint64_t(dir_offset) + dir_size > tail_start + at) return false;
  // dir_size is capped by kZipMaxDirectoryBytes above, which bounds this allocation.
  std::vector<uint8_t> dir(dir_size);
  if (!file.read_at(dir_offset, dir.data(), dir.size())) return false;
  if (!parse_directory(dir, count, entries)) {
    entries.clear();
    return false;
  }
  return true;
}

bool zip_entry_supported(const ZipEntry& entry) {
  if (entry.flags & 1) return false;  // encrypted
  // Methods 0 (stored) and 8 (deflate) are the ones extraction handles.
  if (entry.method != 0 && entry.method != 8) return false;
  return entry.compressed_size <= kZipMaxMemberBytes && entry.uncompressed_size <= kZipMaxMemberBytes;
}

ZipExtractResult extract_zip_entry(ByteSource& file, const ZipEntry& entry, std::vector<uint8_t>& out) {
  out.clear();
  if (!zip_entry_supported(entry)) return ZipExtractResult::kRefused;

  uint8_t local[kLocalHeaderBytes];
  if (!file.read_at(entry.local_header_offset, local, sizeof local)) return ZipExtractResult::kCorrupt;
  if (le32(local) != kLocalSignature) return ZipExtractResult::kCorrupt;
  // Data follows the local header's own name and extra fields, whose lengths can differ from the
  // directory's, so they are read here.
  const uint64_t data_offset =
      uint64_t(entry.local_header_offset) + kLocalHeaderBytes + le16(local + 26) + le16(local + 28);
  const uint64_t file_size = file.size();
  // Written as a subtraction so that a huge compressed size cannot overflow the sum.
  if (data_offset > file_size || entry.compressed_size > file_size - data_offset)
    return ZipExtractResult::kCorrupt;

  if (entry.method == 0) {
    // A stored member must have equal compressed and uncompressed sizes.
    if (entry.compressed_size != entry.uncompressed_size) return ZipExtractResult::kDamaged;
    out.resize(entry.uncompressed_size);
    if (!file.read_at(data_offset, out.data(), out.size())) {
      out.clear();
      return ZipExtractResult::kCorrupt;
    }
  } else if (!inflate_member(file, data_offset, entry.compressed_size, entry.uncompressed_size, out)) {
    return ZipExtractResult::kDamaged;
  }
  // A CRC mismatch clears the output and reports kDamaged.
  if (crc32(out) != entry.crc) {
    out.clear();
    return ZipExtractResult::kDamaged;
  }
  return ZipExtractResult::kOk;
}

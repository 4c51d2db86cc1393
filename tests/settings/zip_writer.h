/*
 * Builds .zip archives in memory, with stored or deflated members, and records where each part
 * landed. make_zip lays down a local header and data per member, then one central directory record
 * per member pointing back to those headers, then the end record giving the count, size and offset
 * of the directory. Deflated data comes from raw_deflate, and ZipBytes writes every field
 * little-endian. When a ZipLayout is passed it receives the recorded offsets, and
 * put_le16/put_le32 can then overwrite fields at them to damage an archive.
 */
#pragma once
// Builds small .zip archives in memory for tests and fuzz seeds: stored or
// deflated members, with the byte positions of every part so that tests can
// damage them on purpose.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/crc32.h"

struct ZipMember {
  std::string name;
  std::vector<uint8_t> data;
  // Any value other than 8 stores the data unchanged but still writes that value as the method.
  uint16_t method = 8;  // 0 stored, 8 deflated
  // Written unchanged into both the local header and the central record.
  uint16_t flags = 0;
};

struct ZipLayout {
  std::vector<size_t> local_offsets;      // local header of each member
  std::vector<size_t> data_offsets;       // its data
  std::vector<size_t> directory_records;  // its central directory record
  size_t directory_offset = 0;
  // Offsets of the central directory and the end record; both are byte positions into the array
  // make_zip returns.
  size_t end_record = 0;
};

inline std::vector<uint8_t> raw_deflate(const std::vector<uint8_t>& data) {
  z_stream stream{};
  // Negative window bits make zlib emit raw deflate data with no zlib header or checksum, the form
  // zip members hold.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst-case output size, so one Z_FINISH call has room to complete the
  // stream; the buffer is then trimmed to total_out.
  std::vector<uint8_t> out(deflateBound(&stream, uLong(data.size())));
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = uInt(data.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

class ZipBytes {
 public:
  void u16(uint32_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  void u32(uint32_t v) {
    // Low half first, so a 32-bit value is written little-endian as zip requires.
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void add(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
  void add(const std::vector<uint8_t>& v) { bytes.insert(bytes.end(), v.begin(), v.end()); }
  std::vector<uint8_t> bytes;
};

inline std::vector<uint8_t> make_zip(const std::vector<ZipMember>& members, ZipLayout* layout = nullptr) {
  ZipLayout where;
  ZipBytes out;
  std::vector<std::vector<uint8_t>> stored;
  for (const ZipMember& m : members) {
    // Kept so the central directory can repeat each member's compressed size.
    stored.push_back(m.method == 8 ? raw_deflate(m.data) : m.data);
    where.local_offsets.push_back(out.bytes.size());
    // The local file header signature, followed by the version needed to extract (20).
    out.u32(0x04034B50);
    out.u16(20);
    out.u16(m.flags);
    out.u16(m.method);
    out.u32(0);  // time and date
    // CRC and uncompressed size are of the original data, while the compressed size is that of the
    // bytes actually stored.
    out.u32(crc32(m.data));
    out.u32(uint32_t(stored.back().size()));
    out.u32(uint32_t(m.data.size()));
    out.u16(uint16_t(m.name.size()));
    out.u16(0);
    out.add(m.name);
    where.data_offsets.push_back(out.bytes.size());
    out.add(stored.back());
  }
  where.directory_offset = out.bytes.size();
  for (size_t i = 0; i < members.size(); ++i) {
    const ZipMember& m = members[i];
    where.directory_records.push_back(out.bytes.size());
    // The central directory record signature, followed by the versions made by and needed (both
    // 20).
    out.u32(0x02014B50);
    out.u16(20);
    out.u16(20);
    out.u16(m.flags);
    out.u16(m.method);
    out.u32(0);
    out.u32(crc32(m.data));
    out.u32(uint32_t(stored[i].size()));
    out.u32(uint32_t(m.data.size()));
    out.u16(uint16_t(m.name.size()));
    out.u16(0);  // extra
    out.u16(0);  // comment
    out.u16(0);  // disk
    out.u16(0);  // internal attributes
    out.u32(0);  // external attributes
    // Points back to the member's local header, which is how readers find the data from the
    // directory.
    out.u32(uint32_t(where.local_offsets[i]));
    out.add(m.name);
  }
  const size_t directory_size = out.bytes.size() - where.directory_offset;
  where.end_record = out.bytes.size();
  // The end of central directory record: both disk numbers are 0, the member count appears twice
  // (this disk and total), then the directory size, its offset and a zero comment length.
  out.u32(0x06054B50);
  out.u16(0);
  out.u16(0);
  out.u16(uint16_t(members.size()));
  out.u16(uint16_t(members.size()));
  out.u32(uint32_t(directory_size));
  out.u32(uint32_t(where.directory_offset));
  out.u16(0);
  if (layout) *layout = where;
  return out.bytes;
}

// Overwrites in place, so at plus 4 (or plus 2 below) must lie within bytes; used with ZipLayout
// offsets to damage an archive.
inline void put_le32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
}
inline void put_le16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
  bytes[at] = uint8_t(v);
  bytes[at + 1] = uint8_t(v >> 8);
}

#pragma once
// Reads members of .zip archives found among the user's files. Archives are
// outside input: every offset, size and count taken from one is checked
// against the file before it is used, and the amount of work per member is
// bounded by the limits below. No exceptions leave these functions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Random access to the bytes of one file. The ROM finder and the zip reader
// only ever see files through this, so they can be fed from memory in tests
// and from disk by the folder code.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  // Fills `out` with exactly `length` bytes from `offset`; false if the range
  // is not inside the file or the read fails.
  virtual bool read_at(uint64_t offset, uint8_t* out, size_t length) = 0;
};

class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  MemoryByteSource(const uint8_t* data, size_t size) : bytes_(data, data + size) {}
  uint64_t size() const override { return bytes_.size(); }
  bool read_at(uint64_t offset, uint8_t* out, size_t length) override;

 private:
  std::vector<uint8_t> bytes_;
};

struct ZipEntry {
  std::string name;
  uint32_t crc = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint32_t local_header_offset = 0;
  uint16_t method = 0;
  uint16_t flags = 0;
};

constexpr uint64_t kZipTailBytes = 65557;  // end record plus the longest comment
constexpr uint64_t kZipMaxDirectoryBytes = 16u << 20;
constexpr uint32_t kZipMaxMemberBytes = 0x4000000;  // 64 MiB, either size

// Lists the archive's file members (folders left out). False when the
// archive is malformed in any way; `entries` is then empty.
bool read_zip_directory(ByteSource& file, std::vector<ZipEntry>& entries);

enum class ZipExtractResult {
  kOk,
  kRefused,  // a sound member we do not handle: encrypted, another method, too large
  kDamaged,  // this member's data is bad (CRC, deflate stream, sizes); the others may be fine
  kCorrupt,  // the archive points outside the file or at no local header; stop trusting it
};

// Whether extract_zip_entry would try this member at all (not encrypted,
// stored or deflated, neither size over the limit).
bool zip_entry_supported(const ZipEntry& entry);

// Extracts one member into `out` (cleared first) and checks its CRC.
ZipExtractResult extract_zip_entry(ByteSource& file, const ZipEntry& entry, std::vector<uint8_t>& out);

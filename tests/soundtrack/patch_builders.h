/*
 * Builds BPS and IPS patch bytes in memory and gives each test a temporary folder deleted with it.
 * BpsWriter writes the magic, both sizes and the metadata when constructed; each chained action
 * call appends its encoded number plus data or move, and finish() appends the little-endian source
 * CRC, target CRC and a CRC over all before it. IpsWriter appends big-endian records after "PATCH"
 * and closes with "EOF", optionally followed by a three-byte length. Both finish methods are
 * const, so one writer can yield several patches.
 */
#pragma once
// Small BPS and IPS writers for building patches inside the tests, and
// temporary folders to put packs in.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/crc32.h"

using Bytes = std::vector<uint8_t>;

class BpsWriter {
 public:
  BpsWriter(uint64_t source_size, uint64_t target_size, const std::string& metadata = "") {
    bytes_ = {'B', 'P', 'S', '1'};
    number(source_size);
    number(target_size);
    number(metadata.size());
    bytes_.insert(bytes_.end(), metadata.begin(), metadata.end());
  }
  // Seven bits per byte from the low end, the last byte marked with 0x80, and one subtracted after
  // each shift so each value has one encoding: 200 gives 0x48 then 0x80, 64 gives 0xC0.
  void number(uint64_t value) {
    for (;;) {
      const uint8_t low = value & 0x7F;
      value >>= 7;
      if (value == 0) {
        bytes_.push_back(0x80 | low);
        return;
      }
      bytes_.push_back(low);
      --value;
    }
  }
  BpsWriter& source_read(uint64_t length) {
    number((length - 1) << 2 | 0);
    return *this;
  }
  BpsWriter& target_read(const Bytes& data) {
    number((data.size() - 1) << 2 | 1);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  BpsWriter& source_copy(uint64_t length, int64_t move) { return copy(2, length, move); }
  BpsWriter& target_copy(uint64_t length, int64_t move) { return copy(3, length, move); }
  // Footer with the given CRCs; the patch's own CRC is computed.
  Bytes finish(uint32_t source_crc, uint32_t target_crc) const {
    Bytes out = bytes_;
    put32(out, source_crc);
    put32(out, target_crc);
    // This CRC covers the whole patch so far, including the two CRCs just added.
    put32(out, crc32(out));
    return out;
  }
  Bytes finish(const Bytes& source, const Bytes& target) const {
    return finish(crc32(source), crc32(target));
  }

 private:
  BpsWriter& copy(int action, uint64_t length, int64_t move) {
    number((length - 1) << 2 | uint64_t(action));
    // The sign goes in the low bit: a move of -1 becomes 3 and 40 becomes 80.
    number(uint64_t(move < 0 ? -move : move) << 1 | (move < 0 ? 1 : 0));
    return *this;
  }
  static void put32(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
  }
  Bytes bytes_;
};

class IpsWriter {
 public:
  IpsWriter() : bytes_{'P', 'A', 'T', 'C', 'H'} {}
  IpsWriter& write(uint32_t offset, const Bytes& data) {
    put(offset, 3);
    put(uint32_t(data.size()), 2);
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  IpsWriter& fill(uint32_t offset, uint16_t count, uint8_t value) {
    put(offset, 3);
    // A size of zero marks a run record; the two-byte count and the fill byte follow.
    put(0, 2);
    put(count, 2);
    bytes_.push_back(value);
    return *this;
  }
  Bytes finish() const { return with_eof(); }
  Bytes finish_with_length(uint32_t length) const {
    Bytes out = with_eof();
    for (int shift = 16; shift >= 0; shift -= 8) out.push_back(uint8_t(length >> shift));
    return out;
  }

 private:
  Bytes with_eof() const {
    Bytes out = bytes_;
    out.insert(out.end(), {'E', 'O', 'F'});
    return out;
  }
  void put(uint32_t value, int count) {
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8) bytes_.push_back(uint8_t(value >> shift));
  }
  Bytes bytes_;
};

class PackFolder {
 public:
  PackFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qc-packs-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place and creates the folder; the path is kept only when it
    // succeeds.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~PackFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Not copyable, so only one object removes the folder.
  PackFolder(const PackFolder&) = delete;
  PackFolder& operator=(const PackFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

#pragma once
// Little-endian field writer and checking reader for the machine state blob.
// Both walk a fixed-size buffer front to back; neither can step outside it.
// The reader remembers the first problem (short data, a value out of range,
// a non-zero padding byte) and from then on reads zeros, so a section can
// read all of its fields and be judged once at the end.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class StateWriter {
 public:
  StateWriter(uint8_t* data, size_t size) : data_(data), size_(size) {}

  void u8(uint8_t v) { put(v, 1); }
  void flag(bool v) { put(v ? 1 : 0, 1); }
  void u16(uint16_t v) { put(v, 2); }
  void u32(uint32_t v) { put(v, 4); }
  void s32(int32_t v) { put(uint32_t(v), 4); }
  void u64(uint64_t v) { put(v, 8); }
  void s64(int64_t v) { put(uint64_t(v), 8); }
  void f64(double v) { put(std::bit_cast<uint64_t>(v), 8); }
  void zeros(size_t count) {
    if (!room(count)) return;
    std::memset(data_ + pos_, 0, count);
    pos_ += count;
  }
  void bytes(const uint8_t* src, size_t count) {
    if (!room(count)) return;
    std::memcpy(data_ + pos_, src, count);
    pos_ += count;
  }
  // Hands out the next `count` bytes for a chip that writes its own record;
  // null when they do not fit.
  uint8_t* reserve(size_t count) {
    if (!room(count)) return nullptr;
    uint8_t* at = data_ + pos_;
    pos_ += count;
    return at;
  }

  size_t offset() const { return pos_; }
  bool ok() const { return ok_; }

 private:
  bool room(size_t count) {
    if (!ok_ || count > size_ - pos_) ok_ = false;
    return ok_;
  }
  void put(uint64_t v, size_t count) {
    if (!room(count)) return;
    for (size_t i = 0; i < count; ++i) data_[pos_ + i] = uint8_t(v >> (8 * i));
    pos_ += count;
  }

  uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

class StateReader {
 public:
  StateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t u8() { return uint8_t(get(1)); }
  uint16_t u16() { return uint16_t(get(2)); }
  uint32_t u32() { return uint32_t(get(4)); }
  int32_t s32() { return int32_t(uint32_t(get(4))); }
  uint64_t u64() { return get(8); }
  int64_t s64() { return int64_t(get(8)); }
  double f64() { return std::bit_cast<double>(get(8)); }

  // A boolean stored as exactly 0 or 1.
  bool flag() { return u8_max(1) != 0; }
  uint8_t u8_max(uint8_t max) { return check_range<uint8_t>(u8(), 0, max); }
  uint16_t u16_max(uint16_t max) { return check_range<uint16_t>(u16(), 0, max); }
  uint32_t u32_max(uint32_t max) { return check_range<uint32_t>(u32(), 0, max); }
  int32_t s32_in(int32_t lo, int32_t hi) { return check_range(s32(), lo, hi); }
  int64_t s64_in(int64_t lo, int64_t hi) { return check_range(s64(), lo, hi); }

  // Padding: every byte must be 0.
  void zeros(size_t count) {
    const uint8_t* at = take(count);
    if (!at) return;
    for (size_t i = 0; i < count; ++i) {
      if (at[i] != 0) fail();
    }
  }
  // The next `count` bytes as they are; null once the reader has failed.
  const uint8_t* take(size_t count) {
    if (!ok_ || count > size_ - pos_) {
      fail();
      return nullptr;
    }
    const uint8_t* at = data_ + pos_;
    pos_ += count;
    return at;
  }

  // Marks the data as unacceptable (for checks that span several fields).
  void fail() {
    if (ok_) failed_at_ = pos_;
    ok_ = false;
  }
  void require(bool condition) {
    if (!condition) fail();
  }

  size_t offset() const { return pos_; }
  bool ok() const { return ok_; }
  // End offset of the field that first failed; meaningful only when !ok().
  size_t failed_at() const { return failed_at_; }

 private:
  template <typename T>
  T check_range(T v, T lo, T hi) {
    if (v < lo || v > hi) fail();
    return ok_ ? v : T{};
  }
  uint64_t get(size_t count) {
    const uint8_t* at = take(count);
    if (!at) return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < count; ++i) v |= uint64_t(at[i]) << (8 * i);
    return v;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  size_t failed_at_ = 0;
  bool ok_ = true;
};

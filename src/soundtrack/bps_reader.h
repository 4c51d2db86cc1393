#pragma once
// Walking the parts of a BPS patch: its header numbers and its actions. The
// numbers are variable-length (seven bits a byte, low group first, the top
// bit ending the number, each continuation adding the next power of 128).

#include <cstddef>
#include <cstdint>
#include <vector>

class BpsReader {
 public:
  static constexpr size_t kFooterBytes = 12;
  static constexpr size_t kMinimumBytes = 16;

  // The patch must be at least kMinimumBytes long.
  explicit BpsReader(const std::vector<uint8_t>& patch)
      : patch_(patch), at_(4), footer_(patch.size() - kFooterBytes) {}

  // False when the number runs into the footer or is too large to mean anything.
  bool number(uint64_t& value);
  // Moves past `count` bytes; false when they would run into the footer.
  bool skip(uint64_t count);
  bool at_footer() const { return at_ == footer_; }
  size_t position() const { return at_; }
  size_t bytes_left() const { return footer_ - at_; }
  uint32_t footer_word(size_t index) const;

 private:
  const std::vector<uint8_t>& patch_;
  size_t at_;
  size_t footer_;
};

enum class BpsAction { kSourceRead = 0, kTargetRead = 1, kSourceCopy = 2, kTargetCopy = 3 };

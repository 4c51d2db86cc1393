#include "console/cart_ram.h"

#include <cstddef>

namespace {

uint32_t be32(const std::vector<uint8_t>& rom, size_t at) {
  return uint32_t(rom[at]) << 24 | uint32_t(rom[at + 1]) << 16 | uint32_t(rom[at + 2]) << 8 | rom[at + 3];
}

}  // namespace

bool CartRam::configure(const std::vector<uint8_t>& rom) {
  remove();
  if (rom.size() < 0x1BC || rom[0x1B0] != 'R' || rom[0x1B1] != 'A') return false;
  const uint32_t first = be32(rom, 0x1B4) & 0xFFFFFF;
  const uint32_t last = be32(rom, 0x1B8) & 0xFFFFFF;
  // The cartridge area ends at 0x3FFFFF; RAM declared elsewhere, or ending
  // before it starts, is a header we cannot honour.
  if (last < first || last > 0x3FFFFF) return false;
  uint8_t wired = kWords;
  switch ((rom[0x1B2] >> 3) & 3) {
    case 3:
      wired = kOddBytes;
      break;
    case 2:
      wired = kEvenBytes;
      break;
    default:
      wired = kWords;
      break;
  }
  // Headers that leave the type at 0 but start on an odd address describe
  // the usual odd-byte chip.
  if (wired == kWords && (first & 1)) wired = kOddBytes;
  const uint32_t span = (last | 1u) - (first & ~1u) + 1;
  const uint32_t bytes = wired == kWords ? span : span / 2;
  if (bytes == 0 || bytes > kMaxBytes) return false;
  data.assign(bytes, 0xFF);
  start = first;
  end = last;
  lanes = wired;
  banked = rom.size() > (first & ~1u);
  reset_mapping();
  dirty = false;
  return true;
}

int64_t CartRam::index(uint32_t address) const {
  const uint32_t offset = address - (start & ~1u);
  int64_t at = -1;
  if (lanes == kWords) {
    at = offset;
  } else if ((lanes == kOddBytes) == bool(address & 1)) {
    at = offset >> 1;
  }
  return at >= 0 && at < int64_t(data.size()) ? at : -1;
}

uint8_t CartRam::read8(uint32_t address) const {
  const int64_t at = index(address);
  return at < 0 ? 0xFF : data[size_t(at)];
}

void CartRam::write8(uint32_t address, uint8_t value) {
  if (banked && (mapping & kProtectBit)) return;
  const int64_t at = index(address);
  if (at < 0 || data[size_t(at)] == value) return;
  data[size_t(at)] = value;
  dirty = true;
}

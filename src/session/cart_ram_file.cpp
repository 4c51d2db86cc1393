#include "session/cart_ram_file.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "console/cart_ram.h"
#include "settings/file_io.h"

namespace {

constexpr uint8_t kTag[8] = {'Q', 'C', 'R', 'A', 'M', 'v', '1', 0};
constexpr size_t kFooterBytes = 16;

}  // namespace

void append_cart_ram_state(const CartRam& ram, std::vector<uint8_t>& state) {
  if (!ram.present() || state.empty()) return;
  state.insert(state.end(), ram.data.begin(), ram.data.end());
  const uint32_t size = uint32_t(ram.data.size());
  for (int shift = 0; shift < 32; shift += 8) state.push_back(uint8_t(size >> shift));
  state.push_back(ram.mapping);
  state.insert(state.end(), 3, 0);
  state.insert(state.end(), std::begin(kTag), std::end(kTag));
}

bool split_cart_ram_state(const std::vector<uint8_t>& state, CartRamSection& out) {
  out = CartRamSection{};
  out.rest_size = state.size();
  if (state.size() < kFooterBytes || state.back() != 0) return true;
  const uint8_t* footer = state.data() + state.size() - kFooterBytes;
  if (std::memcmp(footer + 8, kTag, sizeof kTag) != 0) return false;
  const uint32_t size =
      uint32_t(footer[0]) | uint32_t(footer[1]) << 8 | uint32_t(footer[2]) << 16 | uint32_t(footer[3]) << 24;
  if (size == 0 || size > CartRam::kMaxBytes || size > state.size() - kFooterBytes) return false;
  if (footer[5] != 0 || footer[6] != 0 || footer[7] != 0) return false;
  out.has_ram = true;
  out.ram_size = size;
  out.ram_offset = state.size() - kFooterBytes - size;
  out.rest_size = out.ram_offset;
  out.mapping = footer[4] & (CartRam::kMapBit | CartRam::kProtectBit);
  return true;
}

fs::path cart_ram_path(const fs::path& data_folder, const std::string& save_key) {
  return join(join(data_folder, "saves"), save_key + ".srm");
}

CartRamFile load_cart_ram_file(CartRam& ram, const fs::path& path) {
  if (!ram.present()) return CartRamFile::kNone;
  std::error_code error;
  if (!fs::exists(path, error)) return CartRamFile::kNone;
  std::vector<uint8_t> bytes;
  // Nothing larger than twice the largest RAM is a save of ours.
  if (!read_file_limited(path, bytes, 2ull * CartRam::kMaxBytes)) bytes.clear();
  const size_t size = ram.data.size();
  if (bytes.size() == size) {
    ram.data = bytes;
    ram.dirty = false;
    return CartRamFile::kLoaded;
  }
  // Saves that hold an 8-bit chip's whole 16-bit window, every other byte
  // its own, are the same save.
  if (ram.lanes != CartRam::kWords && bytes.size() == 2 * size) {
    const size_t lane = ram.lanes == CartRam::kOddBytes ? 1 : 0;
    for (size_t i = 0; i < size; ++i) ram.data[i] = bytes[2 * i + lane];
    ram.dirty = true;  // stored again in our own layout
    return CartRamFile::kLoaded;
  }
  // Anything else is kept aside before it can be overwritten, and what
  // fits is taken: a player's save is never lost to a guess.
  fs::path backup = path;
  backup += ".bak";
  fs::copy_file(path, backup, fs::copy_options::overwrite_existing, error);
  std::copy_n(bytes.begin(), std::min(bytes.size(), size), ram.data.begin());
  ram.dirty = true;
  return CartRamFile::kWrongSize;
}

bool store_cart_ram_file(CartRam& ram, const fs::path& path) {
  if (!ram.present()) return true;
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  if (!write_file_atomic(path, ram.data)) return false;
  ram.dirty = false;
  return true;
}

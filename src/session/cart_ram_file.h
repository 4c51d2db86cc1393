#pragma once
// Battery-backed cartridge RAM on disk and in save states.
//
// On disk: "<data folder>/saves/<save key>.srm", the chip's bytes in address
// order (for an 8-bit chip on one data line, only its own bytes), written
// atomically when the game changed them.
//
// In save states of cartridges that have it, after the blob, the trailer and
// its length byte: the RAM, then a 16-byte footer of u32 RAM size (little-
// endian), the mapping register, three zero bytes and the tag "QCRAMv1\0".
// A state always ends in its trailer's length, never 0 (the trailer names the
// game), so the tag's final zero byte tells the two layouts apart, and states
// of cartridges without RAM (the collection's games) keep their layout.

#include <cstdint>
#include <string>
#include <vector>

#include "settings/paths.h"

struct CartRam;

// Appends the RAM and its footer to a save state (nothing without RAM).
void append_cart_ram_state(const CartRam& ram, std::vector<uint8_t>& state);

// Splits a save state into the part before the RAM and the RAM with its
// register. `has_ram` false: the state carries none (all of it is `rest_size`).
// False for a footer that does not add up.
struct CartRamSection {
  bool has_ram = false;
  size_t rest_size = 0;
  size_t ram_offset = 0;
  size_t ram_size = 0;
  uint8_t mapping = 0;
};
bool split_cart_ram_state(const std::vector<uint8_t>& state, CartRamSection& out);

fs::path cart_ram_path(const fs::path& data_folder, const std::string& save_key);

enum class CartRamFile {
  kNone,       // no file: the RAM starts blank
  kLoaded,     // the file filled the RAM
  kWrongSize,  // a file of another size: what fits was taken, the file kept as ".srm.bak"
};
CartRamFile load_cart_ram_file(CartRam& ram, const fs::path& path);
// Writes the RAM atomically and marks it stored. False on a write failure.
bool store_cart_ram_file(CartRam& ram, const fs::path& path);

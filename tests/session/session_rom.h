#pragma once
// The shared homebrew ROMs, read whole for the session tests.

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> read_shared_rom(const std::string& name) {
  std::ifstream in(std::string(QC_TESTDATA_DIR) + "/roms/" + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

#pragma once
// Makes test images carry a chosen CRC-32. CRC-32 is linear, so four freely
// chosen bytes anywhere in a buffer can steer the whole buffer's CRC to any
// value: run the register forward over what comes before them, backward
// from the wanted result over what comes after them, and the four bytes are
// what joins the two registers.

#include <cstddef>
#include <cstdint>
#include <vector>

// Overwrites bytes[at .. at + 3] so that crc32(bytes) == wanted. False (and
// nothing changed) when the four bytes do not fit inside the buffer.
bool forge_crc32(std::vector<uint8_t>& bytes, size_t at, uint32_t wanted);

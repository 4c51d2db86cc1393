#pragma once
// CRC-32 as used by zip archives and ROM identification (reflected polynomial
// 0xEDB88320). Callers that see data in pieces chain crc32_update; the others
// take the whole buffer at once.

#include <cstddef>
#include <cstdint>
#include <vector>

// `crc` is the running value returned by the previous call (start with 0).
uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t size);
inline uint32_t crc32(const uint8_t* data, size_t size) { return crc32_update(0, data, size); }
inline uint32_t crc32(const std::vector<uint8_t>& bytes) { return crc32(bytes.data(), bytes.size()); }

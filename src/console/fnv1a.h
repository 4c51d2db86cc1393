#pragma once
// FNV-1a, 32 bits: the hash of work RAM that the headless runner, the
// autotest mark lines and the tests print and compare, so they must agree.

#include <cstddef>
#include <cstdint>

constexpr uint32_t kFnvStart = 0x811C9DC5u;

// `hash` continues an earlier hash, so several blocks can be hashed as one.
inline uint32_t fnv1a32(const void* data, size_t size, uint32_t hash = kFnvStart) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

#pragma once
// Whole-file reading and writing, and files as byte sources for the ROM
// finder. Everything reports failure by its result, never by an exception.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/zip_reader.h"
#include "settings/paths.h"

// False when the file cannot be opened or fewer bytes than its size were read.
bool read_file(const fs::path& path, std::vector<uint8_t>& bytes);
// As read_file, but refuses files larger than `max_bytes` before reading.
bool read_file_limited(const fs::path& path, std::vector<uint8_t>& bytes, uint64_t max_bytes);
// Replaces the file in place; true only when every byte was written and the
// file closed cleanly.
bool write_file(const fs::path& path, const std::vector<uint8_t>& bytes);
bool write_file(const fs::path& path, const std::string& text);
// Writes a temporary file in the same folder and renames it over `path`, so
// that a crash or a full disk never leaves a half-written file behind.
bool write_file_atomic(const fs::path& path, const std::vector<uint8_t>& bytes);
bool write_file_atomic(const fs::path& path, const std::string& text);

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file) std::fclose(file);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
// `mode` as for fopen ("rb", "wb", ...); null when it cannot be opened.
FilePtr open_file(const fs::path& path, const char* mode);

// A file opened for reading; null when it cannot be opened.
std::unique_ptr<ByteSource> open_file_source(const fs::path& path);

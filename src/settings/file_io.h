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
// that a crash or a full disk never leaves a half-written file behind. The
// file and then its folder are synced, so the new name survives a power cut.
// A symbolic link at `path` stays: the file it leads to is replaced, with the
// temporary file beside it. The temporary file is removed on every failure.
bool write_file_atomic(const fs::path& path, const std::vector<uint8_t>& bytes);
bool write_file_atomic(const fs::path& path, const std::string& text);
// Removes the temporary files write_file_atomic left in `folder` (not its
// subfolders) when the process writing them died: names "<file>.tmp<pid>-<n>"
// whose process no longer runs. Returns how many were removed.
int remove_stale_temporary_files(const fs::path& folder);
// The same for every folder the program writes kept files to: the data
// folder, its "saves" and "screenshots" and the achievements export.
int remove_stale_data_temporaries(const fs::path& data);

// Reading a file the player keeps (settings, achievements), telling "there is
// none" apart from "there is one that cannot be read".
enum class KeptFileRead {
  kRead,
  kMissing,     // nothing at the path
  kUnreadable,  // no permission, not a plain file, too large, an I/O error, or not text
};
struct KeptFileLoad {
  KeptFileRead outcome = KeptFileRead::kMissing;
  // Where an unreadable file was moved; empty when none was moved.
  fs::path set_aside;
  // False when an unreadable file could not be moved away: it is still at
  // the path and must not be written over.
  bool writable = true;
};
// Reads a kept text file of at most `max_bytes`. A file that exists but
// cannot be read, or holds NUL bytes or bytes that are not UTF-8, is moved
// aside to "<name>.<YYYY-MM-DD>.unreadable" (local date; "-2", "-3" ...
// before ".unreadable" when that name is taken) so that the next save cannot
// destroy what may still be the player's data. `bytes` holds whatever could
// be read (also for a file moved aside for not being text), else nothing.
KeptFileLoad load_kept_file(const fs::path& path, std::vector<uint8_t>& bytes, uint64_t max_bytes);
// Moves `path` aside as above, with `date` in the name; the new path, or
// empty when it could not be moved.
fs::path set_aside_unreadable(const fs::path& path, const std::string& date);
// The notice for a kept file that could not be read, or "" when it could.
std::string unreadable_file_notice(const fs::path& path, const KeptFileLoad& load);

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

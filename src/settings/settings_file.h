#pragma once
// "settings.ini": an INI-style text file with one section per subject. The
// loader forgives everything it does not understand line by line; values
// out of range are pulled back into range.

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/file_io.h"
#include "settings/paths.h"
#include "settings/settings.h"

// Larger files are not settings files; they are refused unread.
constexpr uint64_t kMaxSettingsFileBytes = 1u << 20;

// Resets `settings` to its defaults, then applies `text` line by line; a
// line that cannot be read is passed over and the rest still counts.
void parse_settings(std::string_view text, Settings& settings);
// The whole file. Line breaks and surrounding blanks are taken out of text
// values, and map entries whose names the file cannot hold are left out, so
// that formatting what was parsed reproduces the same text.
std::string format_settings(const Settings& settings);

// True when the file was read; otherwise `settings` holds the defaults.
bool load_settings(Settings& settings, const fs::path& path);
// The same, telling a missing file from one that exists but could not be
// read; such a file is moved aside (load_kept_file) and `settings` holds the
// defaults.
KeptFileLoad load_settings_file(Settings& settings, const fs::path& path);
// Replaces the file through a temporary file; true when all of it was stored.
bool save_settings(const Settings& settings, const fs::path& path);

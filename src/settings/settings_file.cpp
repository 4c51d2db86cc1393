#include "settings/settings_file.h"

#include <vector>

#include "settings/file_io.h"

bool load_settings(Settings& settings, const fs::path& path) {
  settings = Settings{};
  std::vector<uint8_t> bytes;
  if (!read_file_limited(path, bytes, kMaxSettingsFileBytes)) return false;
  parse_settings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), settings);
  return true;
}

bool save_settings(const Settings& settings, const fs::path& path) {
  return write_file_atomic(path, format_settings(settings));
}

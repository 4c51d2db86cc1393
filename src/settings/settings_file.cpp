#include "settings/settings_file.h"

#include <vector>

#include "settings/file_io.h"

bool load_settings(Settings& settings, const fs::path& path) {
  return load_settings_file(settings, path).outcome == KeptFileRead::kRead;
}

KeptFileLoad load_settings_file(Settings& settings, const fs::path& path) {
  settings = Settings{};
  std::vector<uint8_t> bytes;
  const KeptFileLoad load = load_kept_file(path, bytes, kMaxSettingsFileBytes);
  // A damaged file is not half applied: the options it still shows could be
  // the damage itself.
  if (load.outcome == KeptFileRead::kRead) {
    parse_settings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), settings);
  }
  return load;
}

bool save_settings(const Settings& settings, const fs::path& path) {
  return write_file_atomic(path, format_settings(settings));
}

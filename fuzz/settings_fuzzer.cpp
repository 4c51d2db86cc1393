// Feeds arbitrary text to the settings parser. Besides crashes it checks the
// file's round trip: what was written from a parsed record must read back to
// a record that writes the very same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Settings settings;
  parse_settings(std::string_view(reinterpret_cast<const char*>(data), size), settings);
  const std::string written = format_settings(settings);
  Settings reread;
  parse_settings(written, reread);
  if (format_settings(reread) != written) __builtin_trap();
  return 0;
}

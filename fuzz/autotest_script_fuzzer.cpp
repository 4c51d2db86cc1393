// Autotest scripts: any text parses into events sorted by tick, each with a
// known type, key codes within the keyboard's 256 keys and arguments of at
// most 127 characters; "set" arguments apply to a settings record in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/autotest_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<ScriptEvent> events =
      parse_script_text(std::string_view(reinterpret_cast<const char*>(data), size));
  for (size_t i = 0; i < events.size(); ++i) {
    const ScriptEvent& event = events[i];
    if (i > 0 && events[i - 1].tick > event.tick) std::abort();
    if (event.type < kScriptKeyUp || event.type > kScriptState) std::abort();
    if ((event.type == kScriptKeyUp || event.type == kScriptKeyDown) &&
        (event.value < 0 || event.value > 255)) {
      std::abort();
    }
    if (event.argument.size() > 127) std::abort();
    if (event.type == kScriptSet) {
      Settings settings;
      apply_script_set(event.argument, settings);
      if (settings.widescreen < 0 || settings.widescreen > 4 || settings.color < 0 || settings.color > 7 ||
          settings.filter < 0 || settings.filter > 4) {
        std::abort();
      }
    }
    safe_output_name(event.argument);
  }
  return 0;
}

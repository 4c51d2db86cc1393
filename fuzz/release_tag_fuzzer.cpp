// The release service's answer: any body gives "" or a short tag without
// control characters, and the version comparison takes whatever tag comes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/release_tag.h"
#include "update/release_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::string tag = extract_tag_name(body);
  if (tag.size() >= kMaxTagLength) std::abort();
  for (const char c : tag) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '"') std::abort();
  }
  if (!tag.empty() && body.find(tag) == std::string_view::npos) std::abort();
  is_newer(tag, "1.3.1");
  display_version(tag);
  return 0;
}

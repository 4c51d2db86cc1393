/*
 * Finds the tag by plain substring search: the first key, the first colon after it, then the next
 * quoted text. The result is rejected if it is too long or holds control characters.
 */
#include "update/release_tag.h"

namespace {

constexpr std::string_view kTagKey = "\"tag_name\"";

}  // namespace

std::string extract_tag_name(std::string_view body) {
  if (body.size() < kTagKey.size()) return {};
  const size_t key = body.find(kTagKey);
  if (key == std::string_view::npos) return {};
  const size_t colon = body.find(':', key);
  if (colon == std::string_view::npos) return {};
  const size_t open = body.find('"', colon + 1);
  if (open == std::string_view::npos) return {};
  const size_t close = body.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  // close - open is the tag length plus 1. A 38-character tag gives 39 and passes; a 39-character
  // tag gives 40 and yields "".
  if (close - open > kMaxTagLength) return {};
  const std::string_view tag = body.substr(open + 1, close - open - 1);
  for (const char c : tag) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return {};
  }
  return std::string(tag);
}

/*
 * Decodes one UTF-8 code point per call for text layout and measurement, turning each malformed
 * sequence into a single replacement character and resuming at the next byte that could start a
 * character.
 */
#include "video/text_utf8.h"

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t next_code_point(std::string_view text, size_t& pos) {
  const unsigned char lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t value = 0;
  char32_t smallest = 0;
  // Leads 0xC0 and 0xC1 are excluded because every two-byte form they start is overlong; leads
  // from 0xF5 up would exceed U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, smallest = 0x10000;
  } else {
    return kReplacementCharacter;  // continuation byte or a lead no valid text uses
  }
  for (int i = 1; i < length; ++i) {
    // The offending byte is not consumed, so it begins the next call: the bytes 0xE2 0x41 give
    // U+FFFD, then "A".
    if (pos >= text.size() || !is_continuation(static_cast<unsigned char>(text[pos]))) {
      return kReplacementCharacter;
    }
    value = value << 6 | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  }
  // Example: 0xE0 0x80 0xAF decodes to 0x2F, which is below 0x800, so this overlong slash becomes
  // U+FFFD.
  if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return kReplacementCharacter;
  }
  return value;
}

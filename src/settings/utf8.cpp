/*
 * Converts between UTF-8 and UTF-16 through one decoder that reads a code point and steps past it,
 * or past only one byte when the sequence is malformed, so each bad byte yields one U+FFFD. The
 * encoder writes the shortest UTF-8 form for whatever value it is given.
 */
#include "settings/utf8.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at `pos` and advances it; overlong forms,
// surrogates and values past U+10FFFF count as malformed.
bool decode(std::string_view text, size_t& pos, char32_t& out) {
  const uint8_t lead = uint8_t(text[pos]);
  int extra;
  char32_t value;
  char32_t minimum;
  if (lead < 0x80) {
    out = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, value = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return false;
  }
  // The lead byte and all extra bytes must fit. With pos on the last byte and extra 1, size - pos
  // is 1, so the sequence is cut off.
  if (text.size() - pos <= size_t(extra)) {
    ++pos;
    return false;
  }
  for (int i = 1; i <= extra; ++i) {
    const uint8_t next = uint8_t(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return false;
    }
    value = value << 6 | (next & 0x3F);
  }
  // Rejects overlong forms, such as 0xC0 0x80 decoding to 0, below the two-byte minimum of 0x80.
  // Surrogates and values past U+10FFFF are rejected too.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += extra + 1;
  out = value;
  return true;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::u16string to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c;
    if (!decode(utf8, pos, c)) c = kReplacement;
    // A code point above the BMP becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
    // high 0xD83D and low 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += char16_t(0xD800 | c >> 10);
      out += char16_t(0xDC00 | (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

std::string to_utf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    append_utf8(out, c);
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  size_t pos = 0;
  char32_t c;
  while (pos < text.size()) {
    if (!decode(text, pos, c)) return false;
  }
  return true;
}

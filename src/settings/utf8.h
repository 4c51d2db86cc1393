#pragma once
// UTF-8 is the program's text everywhere. Conversion to UTF-16 is kept for
// the few places whose results are defined over UTF-16 code units (the ROM
// folder fingerprint). Malformed input never fails: each bad byte becomes
// U+FFFD.

#include <string>
#include <string_view>

std::u16string to_utf16(std::string_view utf8);
std::string to_utf8(std::u16string_view utf16);
bool is_valid_utf8(std::string_view text);

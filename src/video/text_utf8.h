#pragma once
// UTF-8 decoding for drawn and measured text. Broken input never stops a
// text: each bad sequence becomes one U+FFFD and decoding goes on after it.

#include <string_view>

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at `pos` and moves `pos` past it (at least one byte).
// Overlong forms, surrogates, values above U+10FFFF, stray continuation bytes
// and sequences cut short give U+FFFD; a cut-short sequence consumes only the
// bytes that belonged to it, so the next character is not lost.
char32_t next_code_point(std::string_view text, size_t& pos);

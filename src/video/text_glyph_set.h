#pragma once
// Which characters the text atlas holds, and the upper-casing applied before
// a character is looked up in the display font (it only has capitals).

#include <vector>

// U+0020-U+007E, U+00A1-U+00FF without the soft hyphen, then the arrows,
// bullets, dashes, quotes and symbols the menus and notices use.
const std::vector<char32_t>& atlas_glyph_set();

// The capital of a Latin letter below U+0250; anything else unchanged.
char32_t display_font_capital(char32_t code_point);

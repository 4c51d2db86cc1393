#pragma once
// How release tags are compared with this program's version and shown to the
// player. Tags come from outside and may be anything; nothing here fails.

#include <string>
#include <string_view>

// True when `tag` names a later version than `current`. Each text is read as
// its runs of decimal digits in order (v1.10.0-rc2 is 1, 10, 0, 2), the
// shorter list padded with zeros; a tag without digits is never newer.
bool is_newer(std::string_view tag, std::string_view current);

// The tag without a leading 'v' or 'V' ("v1.4" shows as "1.4"); a lone "v"
// and tags without the prefix stay as they are.
std::string display_version(std::string_view tag);

#pragma once
// Picks the "tag_name" value out of the release service's JSON answer
// without a JSON parser. The answer is outside input: any byte string is
// accepted, and anything that does not yield a plain short tag yields "".

#include <string>
#include <string_view>

// Tags of this many characters or more count as no tag.
inline constexpr size_t kMaxTagLength = 39;

// The text between the first two double quotes after the first colon that
// follows the first "tag_name" key; escape sequences are left as they are.
// Empty when the body is shorter than 10 bytes, the key, colon or quotes are
// missing, the tag is kMaxTagLength characters or longer, or it holds a
// control character (which would break the settings line it is stored in).
std::string extract_tag_name(std::string_view body);

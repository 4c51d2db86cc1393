#include "update/release_version.h"

#include <algorithm>
#include <vector>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digit runs with their leading zeros dropped, so that numbers of any length
// compare by value without ever being converted (a 20-digit run from a
// hostile tag cannot overflow anything).
std::vector<std::string_view> number_runs(std::string_view text) {
  std::vector<std::string_view> runs;
  size_t i = 0;
  while (i < text.size()) {
    if (!is_digit(text[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    while (start + 1 < i && text[start] == '0') ++start;
    runs.push_back(text.substr(start, i - start));
  }
  return runs;
}

// <0, 0 or >0 as a is smaller, equal or larger (both without leading zeros).
int compare_runs(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

bool is_newer(std::string_view tag, std::string_view current) {
  const std::vector<std::string_view> tag_runs = number_runs(tag);
  if (tag_runs.empty()) return false;
  const std::vector<std::string_view> current_runs = number_runs(current);
  const size_t length = std::max(tag_runs.size(), current_runs.size());
  for (size_t k = 0; k < length; ++k) {
    const std::string_view a = k < tag_runs.size() ? tag_runs[k] : "0";
    const std::string_view b = k < current_runs.size() ? current_runs[k] : "0";
    const int order = compare_runs(a, b);
    if (order != 0) return order > 0;
  }
  return false;
}

std::string display_version(std::string_view tag) {
  if (tag.size() >= 2 && (tag[0] == 'v' || tag[0] == 'V')) return std::string(tag.substr(1));
  return std::string(tag);
}

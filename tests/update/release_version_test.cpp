#include "update/release_version.h"

#include <gtest/gtest.h>

namespace {

struct NewerCase {
  const char* tag;
  const char* current;
  bool newer;
};

TEST(ReleaseVersion, ComparesDigitRunsPaddedWithZeros) {
  const NewerCase cases[] = {
      {"v1.3.1", "1.3.1", false},
      {"1.3.2", "1.3.1", true},
      {"v1.4", "1.3.1", true},
      {"1.3.1.1", "1.3.1", true},
      {"1.3", "1.3.1", false},
      {"1.3.1.0", "1.3.1", false},
      {"v1.2.9", "1.3.1", false},
      {"2", "1.3.1", true},
      {"v1.10.0-rc2", "1.9.9", true},  // 1, 10, 0, 2 against 1, 9, 9
      {"v1.3.1-rc2", "1.3.1", true},   // the trailing run counts as a fourth number
      {"release", "1.3.1", false},     // no digits: never newer
      {"", "1.3.1", false},
      {"v", "1.3.1", false},
      {"V01.003.002", "1.3.1", true},  // leading zeros read as the same numbers
      {"1.3.01", "1.3.1", false},
      // Runs far beyond 32 bits compare by value instead of overflowing.
      {"99999999999999999999.0", "1.3.1", true},
      {"1.3.99999999999999999999", "1.3.100000000000000000000", false},
      {"1.3.100000000000000000000", "1.3.99999999999999999999", true},
      {"1.3.2147483648", "1.3.2147483647", true},
  };
  for (const NewerCase& c : cases) {
    EXPECT_EQ(is_newer(c.tag, c.current), c.newer) << c.tag << " against " << c.current;
  }
}

TEST(ReleaseVersion, DisplayDropsOneLeadingV) {
  const std::pair<const char*, const char*> cases[] = {
      {"v", "v"}, {"V2.0", "2.0"}, {"2.0", "2.0"}, {"v1.4.0", "1.4.0"}, {"vv1", "v1"}, {"", ""},
  };
  for (const auto& [tag, shown] : cases) EXPECT_EQ(display_version(tag), shown) << tag;
}

}  // namespace

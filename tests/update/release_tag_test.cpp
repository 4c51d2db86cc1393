/*
 * Fixes how extract_tag_name pulls the tag out of a release answer by plain text search, and how
 * the release page URL and request path are built. The accepted cases pin whitespace around the
 * colon, first key winning, escapes kept raw and a 38-byte limit. The refused cases cover missing
 * pieces, control bytes, DEL and values that are too long, so any change to the reader breaks a
 * named case.
 */
#include "update/release_tag.h"

#include <gtest/gtest.h>

#include <string>

#include "update/release_fetch.h"

namespace {

struct TagCase {
  const char* name;
  std::string body;
  std::string tag;
};

// Wraps the tag unescaped in a minimal object; it is used to probe the length limit, where 38
// bytes pass and 39 give an empty tag.
std::string body_with_tag(const std::string& tag) { return "{\"tag_name\":\"" + tag + "\"}"; }

TEST(ReleaseTag, TakesTheFirstQuotedValueAfterTheKey) {
  const TagCase cases[] = {
      {"plain", R"({"url":"x","tag_name":"v1.4.0","name":"Release"})", "v1.4.0"},
      {"spaces around the colon", "{\"tag_name\" \n :\t \"1.5\"}", "1.5"},
      {"first key wins", R"({"tag_name":"v2","tag_name":"v3"})", "v2"},
      {"empty value", R"({"tag_name":"" ,"x":1})", ""},
      {"escapes stay as they are", R"({"tag_name":"a\u0041\","x":"y"})", "a\\u0041\\"},
      {"38 characters accepted", body_with_tag(std::string(38, '7')), std::string(38, '7')},
      {"39 characters refused", body_with_tag(std::string(39, '7')), ""},
      // The naive reading takes whatever quotes follow: a number value makes
      // the next key's quotes the tag.
      {"non-string value", R"({"tag_name":5,"n":"x"})", "n"},
  };
  for (const TagCase& c : cases) EXPECT_EQ(extract_tag_name(c.body), c.tag) << c.name;
}

TEST(ReleaseTag, GarbledOrHostileAnswersGiveNoTag) {
  const TagCase cases[] = {
      {"empty", "", ""},
      {"shorter than the key", "\"tag_name", ""},
      {"exactly the key", "\"tag_name\"", ""},
      {"no key", R"({"message":"Not Found","documentation_url":"x"})", ""},
      {"unquoted key", R"({tag_name:"v9"})", ""},
      {"no colon", "\"tag_name\" \"v9\"", ""},
      {"no opening quote", "\"tag_name\": v9", ""},
      {"no closing quote", "\"tag_name\": \"v9", ""},
      {"colon only at the end", "\"tag_name\":", ""},
      {"unterminated long value", "\"tag_name\":\"" + std::string(5000, 'x'), ""},
      {"newline in the value", "{\"tag_name\":\"v9\nchecked_on=x\"}", ""},
      {"carriage return", "{\"tag_name\":\"v9\r\"}", ""},
      {"nul byte", std::string("{\"tag_name\":\"v9\0\"}", 18), ""},
      {"delete byte", "{\"tag_name\":\"v9\x7f\"}", ""},
      {"html error page", "<html><body>502 Bad Gateway</body></html>", ""},
  };
  for (const TagCase& c : cases) EXPECT_EQ(extract_tag_name(c.body), c.tag) << c.name;
}

// Bytes from 0x80 up pass through unchanged, while control bytes and 0x7f make the previous test
// refuse the tag.
TEST(ReleaseTag, BytesAboveAsciiAreKept) {
  EXPECT_EQ(extract_tag_name("{\"tag_name\":\"v2 \xC3\xA9t\xC3\xA9\"}"), "v2 \xC3\xA9t\xC3\xA9");
}

TEST(ReleasePage, OrdinaryTagsPassUnchangedOddBytesAreEncoded) {
  const std::string base = release_page_url("");
  EXPECT_EQ(base.rfind("https://", 0), 0u);
  EXPECT_EQ(base.substr(base.size() - 14), "/releases/tag/");
  EXPECT_EQ(release_page_url("v1.4.0"), base + "v1.4.0");
  EXPECT_EQ(release_page_url("V2.0-rc_1~x"), base + "V2.0-rc_1~x");
  EXPECT_EQ(release_page_url("../../evil 1?x#y"), base + "..%2F..%2Fevil%201%3Fx%23y");
  EXPECT_EQ(release_page_url("\xC3\xA9"), base + "%C3%A9");
}

TEST(ReleasePage, RequestPathNamesTheLatestReleaseOfTheRepository) {
  EXPECT_EQ(latest_release_path(),
            std::string("/repos/") + kReleaseRepoOwner + "/QuillmoorCollection/releases/latest");
}

}  // namespace

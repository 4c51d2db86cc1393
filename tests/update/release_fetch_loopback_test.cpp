// The real request code against a server on 127.0.0.1 that the test starts:
// canned answers, stalls, garbage and an answer far over the size cap.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/https_get.h"
#include "update/loopback_http_server.h"
#include "update/release_fetch.h"

namespace {

using Mode = LoopbackHttpServer::Mode;

// The tag sits between other keys, so the reader must find it by key and not by position; the
// tests that expect "v1.4.2" rely on this body.
constexpr const char* kCannedAnswer = R"({"url":"x","tag_name":"v1.4.2","name":"Spring","draft":false})";

// Aims an endpoint at the test server, with a per-read limit of timeout_ms and a 5000 ms total
// limit. loopback_test_server is set so that plain http to the local server is allowed; the
// refusal test clears it again.
ReleaseEndpoint endpoint_for(const LoopbackHttpServer& server, long timeout_ms = 1000) {
  ReleaseEndpoint endpoint;
  endpoint.api_base = server.base_url();
  endpoint.timeout_ms = timeout_ms;
  endpoint.total_timeout_ms = 5000;
  endpoint.loopback_test_server = true;
  return endpoint;
}

// Checks the exact shape of the one request the fetch sends: the path from latest_release_path(),
// the two required headers, and that no Authorization or Cookie header is sent.
TEST(ReleaseFetch, SendsOneGetWithTheExpectedHeadersAndReadsTheTag) {
  LoopbackHttpServer server({Mode::Answer, 200, kCannedAnswer});
  ASSERT_TRUE(server.listening());
  EXPECT_EQ(fetch_latest_tag(endpoint_for(server)), "v1.4.2");
  EXPECT_EQ(server.connections(), 1);
  const std::string request = server.last_request();
  // rfind with position 0 can only match at the start, so this asserts that the request line comes
  // first; the "\r\n" on both sides of the headers below makes them match whole header lines only.
  EXPECT_EQ(request.rfind("GET " + latest_release_path() + " HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nUser-Agent: QuillmoorCollection\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("\r\nAccept: application/vnd.github+json\r\n"), std::string::npos) << request;
  EXPECT_EQ(request.find("Authorization"), std::string::npos);
  EXPECT_EQ(request.find("Cookie"), std::string::npos);
}

// A fresh server per case, and exactly one connection each, shows that a bad answer gives an empty
// tag without a retry. The 404 and 403 cases carry a tag in their bodies, so a status other than
// 200 must be refused before the body is read.
TEST(ReleaseFetch, AnswersOtherThanAUsable200GiveNoTag) {
  const struct {
    const char* name;
    LoopbackHttpServer::Reply reply;
  } cases[] = {
      {"not found", {Mode::Answer, 404, R"({"message":"Not Found","tag_name":"v9"})"}},
      {"rate limited", {Mode::Answer, 403, kCannedAnswer}},
      {"server error", {Mode::Answer, 500, ""}},
      {"empty 200", {Mode::Answer, 200, ""}},
      {"200 without a tag", {Mode::Answer, 200, R"({"message":"hello there"})"}},
      {"garbage", {Mode::Garbage, 200, ""}},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer server(c.reply);
    ASSERT_TRUE(server.listening());
    EXPECT_EQ(fetch_latest_tag(endpoint_for(server)), "") << c.name;
    EXPECT_EQ(server.connections(), 1) << c.name;
  }
}

// At least 0.9 s shows that the 1000 ms read limit was waited out; under 4.5 s shows that the
// request ended on that limit and not on the 5000 ms total limit.
TEST(ReleaseFetch, StalledServersTimeOut) {
  const struct {
    const char* name;
    LoopbackHttpServer::Reply reply;
  } cases[] = {
      {"no reply", {Mode::StallBeforeReply, 200, ""}},
      // The tag is complete, but the answer never finishes: a read that
      // times out fails the whole request.
      {"stops mid-body", {Mode::StallInBody, 200, kCannedAnswer}},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer server(c.reply);
    ASSERT_TRUE(server.listening());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch_latest_tag(endpoint_for(server, 1000)), "") << c.name;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.9) << c.name;
    EXPECT_LT(seconds, 4.5) << c.name;
  }
}

TEST(ReleaseFetch, AnswerOverTheCapIsCutAtOneMebibyte) {
  // 3 << 20 = 3 * 1048576 = 3145728 bytes, three times the size in the test's name.
  const size_t three_mib = size_t(3) << 20;
  LoopbackHttpServer server({Mode::Oversized, 200, kCannedAnswer, three_mib});
  ASSERT_TRUE(server.listening());
  // The tag lies inside the first mebibyte, so the cut answer still has it.
  EXPECT_EQ(fetch_latest_tag(endpoint_for(server)), "v1.4.2");

  // Calls https_get directly to show that a cut answer is not an error: ok stays true, status
  // stays 200, truncated is set and the body is exactly kReleaseBodyCap bytes long.
  platform::HttpsRequest request;
  request.url = server.base_url() + "/big";
  request.allow_plain_http_to_loopback = true;
  request.timeout_ms = 1000;
  request.max_body = kReleaseBodyCap;
  const platform::HttpsResponse response = platform::https_get(request);
  EXPECT_TRUE(response.ok) << response.error;
  EXPECT_TRUE(response.truncated);
  EXPECT_EQ(response.body.size(), kReleaseBodyCap);
  EXPECT_EQ(response.status, 200);
}

TEST(ReleaseFetch, OversizedAnswerWithoutATagGivesNone) {
  // 2 << 20 = 2097152 bytes that open an object with no tag_name in reach of the cap, so the cut
  // body has nothing to find.
  LoopbackHttpServer server({Mode::Oversized, 200, "{\"name\":\"x\",", size_t(2) << 20});
  ASSERT_TRUE(server.listening());
  EXPECT_EQ(fetch_latest_tag(endpoint_for(server)), "");
}

// The refusal happens before any connection, so the server sees none.
TEST(ReleaseFetch, PlainHttpIsRefusedWithoutTheTestSetting) {
  LoopbackHttpServer server({Mode::Answer, 200, kCannedAnswer});
  ASSERT_TRUE(server.listening());
  ReleaseEndpoint endpoint = endpoint_for(server);
  endpoint.loopback_test_server = false;
  EXPECT_EQ(fetch_latest_tag(endpoint), "");
  EXPECT_EQ(server.connections(), 0);
}

// Restores the test variable however a test ends.
class TestVariable {
 public:
  // The old value is copied into old_ because a later setenv may overwrite the string that getenv
  // returned.
  explicit TestVariable(const char* value) {
    const char* old = std::getenv(kReleaseApiTestVariable);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(kReleaseApiTestVariable, value, 1);
  }
  // Puts back the earlier value, or removes the variable if there was none, so later tests see the
  // environment they started with.
  ~TestVariable() {
    if (had_) {
      setenv(kReleaseApiTestVariable, old_.c_str(), 1);
    } else {
      unsetenv(kReleaseApiTestVariable);
    }
  }

 private:
  // Tells an unset variable apart from one set to an empty string, so an empty old value is put
  // back as set.
  bool had_ = false;
  std::string old_;
};

// The variable is honoured only when it names a loopback address. Any other value, including an
// empty one, clears api_base, so no tag is fetched and nothing leaves the machine.
TEST(ReleaseFetch, TestVariablePointsAtLoopbackOrTurnsTheRequestOff) {
  LoopbackHttpServer server({Mode::Answer, 200, kCannedAnswer});
  ASSERT_TRUE(server.listening());
  {
    const TestVariable loopback(server.base_url().c_str());
    EXPECT_EQ(release_endpoint().api_base, server.base_url());
    EXPECT_EQ(fetch_latest_tag(), "v1.4.2");
    EXPECT_EQ(server.connections(), 1);
  }
  // A non-loopback IP, an https host and an empty value must all be turned away.
  for (const char* elsewhere : {"http://192.0.2.1:80", "https://example.invalid", ""}) {
    const TestVariable outside(elsewhere);
    EXPECT_EQ(release_endpoint().api_base, "") << elsewhere;
    EXPECT_EQ(fetch_latest_tag(), "") << elsewhere;
  }
  {
    // Set only so that its destructor restores the earlier state; the unsetenv that follows tests
    // the unset case, where the public base comes back with the loopback flag off.
    const TestVariable restored_afterwards("");
    unsetenv(kReleaseApiTestVariable);
    EXPECT_EQ(release_endpoint().api_base, kReleaseApiBase);
    EXPECT_FALSE(release_endpoint().loopback_test_server);
  }
}

TEST(HttpsGet, LoopbackHostsAreRecognised) {
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1:8080/x", true}, {"http://127.45.6.7/", true},
      {"http://localhost:1/", true},     {"http://LOCALHOST/", true},
      {"http://[::1]:99/", true},        {"https://api.github.com/repos", false},
      {"http://128.0.0.1/", false},      {"http://127.0.0.1.example.org/", false},
      {"http://10.0.0.1/", false},       {"not a url", false},
  };
  for (const auto& [url, loopback] : cases) EXPECT_EQ(platform::url_host_is_loopback(url), loopback) << url;
}

}  // namespace

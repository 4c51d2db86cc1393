/*
 * Sends the one request for the latest release and builds the release page address.
 * release_endpoint applies the test environment variable. fetch_latest_tag sends a GET through
 * platform::https_get, with time-outs and a body cap, and hands the body to extract_tag_name.
 */
#include "update/release_fetch.h"

#include <cstdlib>

#include "platform/https_get.h"
#include "update/release_tag.h"

ReleaseEndpoint release_endpoint() {
  ReleaseEndpoint endpoint;
  const char* override_base = std::getenv(kReleaseApiTestVariable);
  if (!override_base) return endpoint;
  const std::string base = override_base;
  // A set variable whose host is not loopback leaves api_base empty, and fetch_latest_tag then
  // makes no request.
  endpoint.api_base = platform::url_host_is_loopback(base) ? base : std::string();
  // This is set whenever the variable exists. With an empty base it has no effect, because no
  // request is made.
  endpoint.loopback_test_server = true;
  return endpoint;
}

std::string latest_release_path() {
  return std::string("/repos/") + kReleaseRepoOwner + "/" + kReleaseRepoName + "/releases/latest";
}

std::string fetch_latest_tag(const ReleaseEndpoint& endpoint) {
  if (endpoint.api_base.empty()) return {};
  platform::HttpsRequest request;
  request.url = endpoint.api_base + latest_release_path();
  request.user_agent = kReleaseUserAgent;
  request.headers = {"Accept: application/vnd.github+json"};
  request.timeout_ms = endpoint.timeout_ms;
  request.total_timeout_ms = endpoint.total_timeout_ms;
  request.max_body = kReleaseBodyCap;
  request.allow_plain_http_to_loopback = endpoint.loopback_test_server;
  const platform::HttpsResponse response = platform::https_get(request);
  // Any failure becomes "" here, the same value the worker's caller reads as "couldn't reach".
  if (!response.ok || response.status != 200 || response.body.empty()) return {};
  return extract_tag_name(response.body);
}

std::string release_page_url(const std::string& tag) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url =
      std::string(kReleasePageBase) + "/" + kReleaseRepoOwner + "/" + kReleaseRepoName + "/releases/tag/";
  for (const char c : tag) {
    const unsigned char byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                       byte == '~';
    if (plain) {
      url += c;
    } else {
      url += '%';
      // Each byte becomes two uppercase hex digits, high nibble first: a space (0x20) becomes
      // "%20".
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  return url;
}

#pragma once
// The worker's request: the latest published release of the program's own
// repository, asked for once without anything about the player, and the tag
// found in the answer. Blocking; runs on the release check's worker thread.

#include <string>

// The public addresses the check uses. None of them is a secret.
inline constexpr const char* kReleaseApiBase = "https://api.github.com";
inline constexpr const char* kReleaseRepoOwner = "quillmoor";
inline constexpr const char* kReleaseRepoName = "QuillmoorCollection";
inline constexpr const char* kReleasePageBase = "https://github.com";
inline constexpr const char* kReleaseUserAgent = "QuillmoorCollection";
inline constexpr long kReleaseTimeoutMs = 8000;
inline constexpr size_t kReleaseBodyCap = 1u << 20;

struct ReleaseEndpoint {
  std::string api_base = kReleaseApiBase;
  long timeout_ms = kReleaseTimeoutMs;
  long total_timeout_ms = 60000;
  // Tests only: lets api_base be a plain-HTTP server on this machine's
  // loopback address. Any other address still needs HTTPS.
  bool loopback_test_server = false;
};

// Test runs set this variable to keep the program away from the real
// service: a loopback address ("http://127.0.0.1:9") is used instead of the
// API base, and any other value turns the request off.
inline constexpr const char* kReleaseApiTestVariable = "QC_RELEASE_API_BASE";

// The endpoint the program uses: the built-in one, unless the test variable
// above is set. Empty `api_base` means no request is made.
ReleaseEndpoint release_endpoint();

// The resource path under the API base.
std::string latest_release_path();

// The tag of the latest release, or "" when anything fails: no connection,
// a time-out, a status other than 200, an empty answer or no usable tag.
std::string fetch_latest_tag(const ReleaseEndpoint& endpoint = release_endpoint());

// The web page of a release tag. The tag is percent-encoded where it holds
// anything but letters, digits and "-._~", so that odd bytes from the
// answer cannot turn into another address; ordinary tags pass unchanged.
std::string release_page_url(const std::string& tag);

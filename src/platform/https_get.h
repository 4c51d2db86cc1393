#pragma once
// One GET request over HTTPS with certificate checks that cannot be switched
// off, bounded time-outs and a cap on how much of the answer is kept. Meant
// for a worker thread: it blocks until the answer is in or a limit is hit.

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct HttpsRequest {
  std::string url;
  std::string user_agent;
  std::vector<std::string> headers;  // "Name: value", without line ends
  // Applies to name resolution plus connecting, and to every stretch in
  // which the request goes out or the answer comes in without progress.
  long timeout_ms = 8000;
  // Upper bound for the whole exchange, so that a server trickling bytes
  // cannot hold a caller (and a shutdown that waits for it) forever.
  long total_timeout_ms = 60000;
  // Reading stops once the body holds this many bytes; what was read counts.
  size_t max_body = 1u << 20;
  // Test servers on this machine speak plain HTTP; only loopback hosts are
  // ever reached that way, everything else still requires HTTPS.
  bool allow_plain_http_to_loopback = false;
};

struct HttpsResponse {
  bool ok = false;  // the exchange completed (any status); false on any transfer failure
  long status = 0;
  std::string body;
  bool truncated = false;  // the body reached max_body and the rest was not read
  std::string error;       // why ok is false
};

HttpsResponse https_get(const HttpsRequest& request);

// Whether a URL's host is a loopback name or address (localhost,
// 127.0.0.0/8, [::1]).
bool url_host_is_loopback(const std::string& url);

}  // namespace platform

// The request runs through libcurl. Certificate and host-name checks stay on
// whatever the caller asks; the only relaxation is plain HTTP to this
// machine's own loopback addresses, which test servers need.

#include "platform/https_get.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

namespace platform {
namespace {

void global_init_once() {
  static std::once_flag flag;
  std::call_once(flag, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct BodySink {
  std::string* body;
  size_t limit;
  bool truncated = false;
};

size_t append_body(char* data, size_t size, size_t count, void* user) {
  BodySink& sink = *static_cast<BodySink*>(user);
  const size_t bytes = size * count;
  const size_t room = sink.limit - std::min(sink.limit, sink.body->size());
  const size_t taken = std::min(bytes, room);
  sink.body->append(data, taken);
  if (taken < bytes) {
    // Returning less than offered ends the transfer; the caller keeps what
    // fits under the cap.
    sink.truncated = true;
    return taken;
  }
  return bytes;
}

std::string url_host(const std::string& url) {
  std::string host;
  CURLU* handle = curl_url();
  if (!handle) return host;
  if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* part = nullptr;
    if (curl_url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) host = part;
    curl_free(part);
  }
  curl_url_cleanup(handle);
  return host;
}

// Ends a transfer once nothing has come in for the idle limit, counted from
// the moment the connection is ready (connecting has its own limit). This is
// the per-read time-out; libcurl's own low-speed check averages over several
// seconds and lets a stalled answer linger well past the limit.
struct IdleWatch {
  CURL* easy = nullptr;
  std::chrono::milliseconds limit{0};
  std::chrono::steady_clock::time_point last_progress;
  curl_off_t last_received = -1;
  bool connected = false;
  bool fired = false;
};

int watch_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  IdleWatch& watch = *static_cast<IdleWatch*>(user);
  const auto now = std::chrono::steady_clock::now();
  if (!watch.connected) {
    curl_off_t ready_after = 0;
    curl_easy_getinfo(watch.easy, CURLINFO_PRETRANSFER_TIME_T, &ready_after);
    if (ready_after <= 0) return 0;
    watch.connected = true;
    watch.last_progress = now;
  }
  if (received != watch.last_received) {
    watch.last_received = received;
    watch.last_progress = now;
  }
  if (now - watch.last_progress > watch.limit) {
    watch.fired = true;
    return 1;
  }
  return 0;
}

// Frees the easy handle and header list in reverse order of creation,
// whichever way the request ends.
struct EasyHandles {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  ~EasyHandles() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

}  // namespace

bool url_host_is_loopback(const std::string& url) {
  global_init_once();
  std::string host = url_host(url);
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (host == "localhost" || host == "[::1]") return true;
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

HttpsResponse https_get(const HttpsRequest& request) {
  global_init_once();
  HttpsResponse response;
  EasyHandles handles;
  handles.easy = curl_easy_init();
  if (!handles.easy) {
    response.error = "cannot create a request";
    return response;
  }
  CURL* easy = handles.easy;
  const bool plain_allowed = request.allow_plain_http_to_loopback && url_host_is_loopback(request.url);
  for (const std::string& header : request.headers) {
    curl_slist* grown = curl_slist_append(handles.headers, header.c_str());
    if (!grown) {
      response.error = "out of memory";
      return response;
    }
    handles.headers = grown;
  }
  BodySink sink{&response.body, request.max_body};
  IdleWatch watch;
  watch.easy = easy;
  watch.limit = std::chrono::milliseconds(request.timeout_ms);

  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, plain_allowed ? "http,https" : "https");
  if (plain_allowed) {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  } else {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  }
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  if (!request.user_agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, request.user_agent.c_str());
  if (handles.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, handles.headers);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.timeout_ms);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, watch_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &watch);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(request.total_timeout_ms, request.timeout_ms));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);

  const CURLcode code = curl_easy_perform(easy);
  response.truncated = sink.truncated;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && sink.truncated)) {
    response.ok = true;
  } else if (watch.fired) {
    response.error = "no answer within the time limit";
  } else {
    response.error = curl_easy_strerror(code);
  }
  return response;
}

}  // namespace platform

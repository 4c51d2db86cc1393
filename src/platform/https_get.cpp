// The request runs through libcurl. Certificate and host-name checks stay on
// whatever the caller asks; the only relaxation is plain HTTP to this
// machine's own loopback addresses, which test servers need.
//
// libcurl and what it pulls in (TLS, Kerberos, LDAP, SSH, ...) are some
// thirty shared libraries. Linked in, the loader maps and relocates all of
// them before every start, though only the release check uses them; so the
// library is opened on first use instead.

#include "platform/https_get.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <chrono>

namespace platform {
namespace {

// The entry points used here, from the run-time library.
struct Curl {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_url) url = nullptr;
  decltype(&::curl_url_set) url_set = nullptr;
  decltype(&::curl_url_get) url_get = nullptr;
  decltype(&::curl_url_cleanup) url_cleanup = nullptr;
  decltype(&::curl_free) free = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_perform) easy_perform = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

template <typename Function>
bool find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Opened and initialised once, on the first request; null when the library
// or one of its entry points is missing. It stays loaded for the process.
const Curl* curl() {
  static const Curl* const loaded = []() -> const Curl* {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static Curl api;
    const bool complete =
        find(library, "curl_global_init", api.global_init) && find(library, "curl_url", api.url) &&
        find(library, "curl_url_set", api.url_set) && find(library, "curl_url_get", api.url_get) &&
        find(library, "curl_url_cleanup", api.url_cleanup) && find(library, "curl_free", api.free) &&
        find(library, "curl_easy_init", api.easy_init) && find(library, "curl_easy_setopt", api.easy_setopt) &&
        find(library, "curl_easy_perform", api.easy_perform) &&
        find(library, "curl_easy_getinfo", api.easy_getinfo) &&
        find(library, "curl_easy_cleanup", api.easy_cleanup) &&
        find(library, "curl_easy_strerror", api.easy_strerror) &&
        find(library, "curl_slist_append", api.slist_append) &&
        find(library, "curl_slist_free_all", api.slist_free_all);
    if (!complete || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &api;
  }();
  return loaded;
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

std::string url_host(const Curl& api, const std::string& url) {
  std::string host;
  CURLU* handle = api.url();
  if (!handle) return host;
  if (api.url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char* part = nullptr;
    if (api.url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) host = part;
    api.free(part);
  }
  api.url_cleanup(handle);
  return host;
}

// Ends a transfer once nothing has come in for the idle limit, counted from
// the moment the connection is ready (connecting has its own limit). This is
// the per-read time-out; libcurl's own low-speed check averages over several
// seconds and lets a stalled answer linger well past the limit.
struct IdleWatch {
  const Curl* api = nullptr;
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
    watch.api->easy_getinfo(watch.easy, CURLINFO_PRETRANSFER_TIME_T, &ready_after);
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
  const Curl& api;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  ~EasyHandles() {
    if (easy) api.easy_cleanup(easy);
    api.slist_free_all(headers);
  }
};

}  // namespace

bool url_host_is_loopback(const std::string& url) {
  // Without the library no address is trusted as loopback.
  const Curl* api = curl();
  if (api == nullptr) return false;
  std::string host = url_host(*api, url);
  std::transform(host.begin(), host.end(), host.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (host == "localhost" || host == "[::1]") return true;
  in_addr address{};
  if (inet_pton(AF_INET, host.c_str(), &address) != 1) return false;
  return (ntohl(address.s_addr) >> 24) == 127;
}

HttpsResponse https_get(const HttpsRequest& request) {
  HttpsResponse response;
  const Curl* loaded = curl();
  if (loaded == nullptr) {
    response.error = "libcurl is not available";
    return response;
  }
  const Curl& api = *loaded;
  EasyHandles handles{api};
  handles.easy = api.easy_init();
  if (!handles.easy) {
    response.error = "cannot create a request";
    return response;
  }
  CURL* easy = handles.easy;
  const bool plain_allowed = request.allow_plain_http_to_loopback && url_host_is_loopback(request.url);
  for (const std::string& header : request.headers) {
    curl_slist* grown = api.slist_append(handles.headers, header.c_str());
    if (!grown) {
      response.error = "out of memory";
      return response;
    }
    handles.headers = grown;
  }
  BodySink sink{&response.body, request.max_body};
  IdleWatch watch;
  watch.api = &api;
  watch.easy = easy;
  watch.limit = std::chrono::milliseconds(request.timeout_ms);

  api.easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  api.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, plain_allowed ? "http,https" : "https");
  if (plain_allowed) {
    api.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  } else {
    api.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    api.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  }
  api.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  api.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  api.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  if (!request.user_agent.empty()) api.easy_setopt(easy, CURLOPT_USERAGENT, request.user_agent.c_str());
  if (handles.headers) api.easy_setopt(easy, CURLOPT_HTTPHEADER, handles.headers);
  api.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, request.timeout_ms);
  api.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  api.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, watch_progress);
  api.easy_setopt(easy, CURLOPT_XFERINFODATA, &watch);
  api.easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(request.total_timeout_ms, request.timeout_ms));
  api.easy_setopt(easy, CURLOPT_WRITEFUNCTION, append_body);
  api.easy_setopt(easy, CURLOPT_WRITEDATA, &sink);

  const CURLcode code = api.easy_perform(easy);
  response.truncated = sink.truncated;
  api.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
  if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && sink.truncated)) {
    response.ok = true;
  } else if (watch.fired) {
    response.error = "no answer within the time limit";
  } else {
    response.error = api.easy_strerror(code);
  }
  return response;
}

}  // namespace platform

/*
 * Serves canned HTTP replies on loopback from one background thread, one connection at a time. The
 * constructor binds port 0, reads the chosen port back and starts serve(); on any failure no
 * thread starts and listening() is false. serve() polls with a short timeout so the stop_ flag set
 * by the destructor is noticed. Each request is read until its blank line, 64 KiB or 2 s of
 * silence, stored under request_mutex_, then answered according to reply_.mode. The destructor
 * joins the thread before closing the listening socket.
 */
#include "update/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// However a test goes, no connection is held longer than this.
constexpr auto kLongestStall = std::chrono::seconds(10);

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Reply reply) : reply_(std::move(reply)) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // listen_fd_ stays -1 here, so the destructor skips both the join and the close.
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port. getsockname then reads the chosen port back into
  // `address`.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return;
  }
  listen_fd_ = fd;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listen_fd_ >= 0) close(listen_fd_);
}

std::string LoopbackHttpServer::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string LoopbackHttpServer::last_request() const {
  std::lock_guard lock(request_mutex_);
  return last_request_;
}

void LoopbackHttpServer::serve() {
  while (!stop_) {
    pollfd waiting{listen_fd_, POLLIN, 0};
    // The 20 ms timeout bounds how long the loop goes before checking stop_ again.
    if (poll(&waiting, 1, 20) <= 0) continue;
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // The connection is counted before the request is read, so one that never sends a full request
    // still counts.
    ++connections_;
    handle(fd);
    close(fd);
  }
}

bool LoopbackHttpServer::send_all(int fd, const std::string& bytes) const {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the test process.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += size_t(n);
  }
  return true;
}

void LoopbackHttpServer::stall() const {
  const auto until = std::chrono::steady_clock::now() + kLongestStall;
  // The stall wakes every 10 ms, so a destructor setting stop_ cuts it short instead of waiting up
  // to the full 10 s.
  while (!stop_ && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void LoopbackHttpServer::handle(int fd) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, 2000) <= 0) break;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, size_t(n));
  }
  {
    std::lock_guard lock(request_mutex_);
    last_request_ = request;
  }
  const std::string& body = reply_.body;
  switch (reply_.mode) {
    case Mode::Answer:
      send_all(fd,
               "HTTP/1.1 " + std::to_string(reply_.status) + " Canned\r\nContent-Type: application/json\r\n" +
                   "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
      break;
    case Mode::StallBeforeReply:
      stall();
      break;
    case Mode::StallInBody:
      // The declared length is 100 bytes more than what is sent, so the client keeps waiting for a
      // rest that never arrives.
      send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size() + 100) +
                       "\r\nConnection: close\r\n\r\n" + body);
      stall();
      break;
    case Mode::Garbage:
      send_all(fd, "\x16\x03\x01 not http at all\r\n\r\n{\"tag_name\":\"v9\"}");
      break;
    case Mode::Oversized: {
      if (!send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply_.oversized_bytes) +
                            "\r\nConnection: close\r\n\r\n" + body)) {
        break;
      }
      const std::string filler(65536, ' ');
      // The filler tops the body up to oversized_bytes. For example, 200000 bytes with a 10-byte
      // body sends 199990 spaces in chunks of 65536, 65536, 65536 and 3382.
      size_t left = reply_.oversized_bytes > body.size() ? reply_.oversized_bytes - body.size() : 0;
      while (left > 0 && !stop_) {
        const size_t chunk = left < filler.size() ? left : filler.size();
        if (!send_all(fd, filler.substr(0, chunk))) break;
        left -= chunk;
      }
      break;
    }
  }
}

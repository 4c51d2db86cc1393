#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the request tests: it answers
// every connection the same way, one connection at a time, and stops when
// destroyed. It listens on loopback only, on a port the system picks.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class LoopbackHttpServer {
 public:
  enum class Mode {
    Answer,            // status line, headers and `body`
    StallBeforeReply,  // reads the request and then says nothing
    StallInBody,       // sends headers and part of the body, then nothing
    Garbage,           // bytes that are not HTTP, then closes
    Oversized,         // 200 with `oversized_bytes` of body, `body` first
  };
  struct Reply {
    Mode mode = Mode::Answer;
    int status = 200;
    std::string body;
    size_t oversized_bytes = 0;
  };

  explicit LoopbackHttpServer(Reply reply);
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  ~LoopbackHttpServer();

  bool listening() const { return listen_fd_ >= 0; }
  std::string base_url() const;  // "http://127.0.0.1:<port>"
  int connections() const { return connections_.load(); }
  std::string last_request() const;

 private:
  void serve();
  void handle(int fd);
  bool send_all(int fd, const std::string& bytes) const;
  void stall() const;

  Reply reply_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex request_mutex_;
  std::string last_request_;
  std::thread thread_;
};

#pragma once
// A small HTTP server on 127.0.0.1 for the update check and the download: one answer
// (status, body, a delay before it) or no answer at all, until it is stopped.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "loopback_listener.h"

struct HttpBehaviour {
  int status = 200;
  std::string body;
  int delay_ms = 0;       // before the answer (a slow server)
  bool answers = true;    // false: takes the request and says nothing (a stalled server)
};

class HttpTestServer {
 public:
  explicit HttpTestServer(HttpBehaviour behaviour) : behaviour_(std::move(behaviour)) {
    if (pipe(stop_pipe_) != 0) throw std::runtime_error("pipe");
    test_support::LoopbackListener listener = test_support::listen_on_loopback(8);
    fd_ = listener.fd;
    port_ = listener.port;
    thread_ = std::thread([this] { serve(); });
  }
  ~HttpTestServer() {
    (void)!write(stop_pipe_[1], "x", 1);
    thread_.join();
    close(fd_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
  }
  int port() const { return port_; }
  std::string url(const std::string& path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The requests received so far (the server thread adds to them).
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
  }

 private:
  // Waits for `fd` to be readable or the server to be stopped; false when stopped.
  bool wait_readable(int fd, int timeout_ms = -1) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    int n = poll(fds, 2, timeout_ms);
    return n > 0 && (fds[1].revents & POLLIN) == 0 && (fds[0].revents & (POLLIN | POLLHUP)) != 0;
  }
  bool stopped() {
    pollfd p{stop_pipe_[0], POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

  void serve() {
    while (wait_readable(fd_)) {
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos && wait_readable(client)) {
        ssize_t n = read(client, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard<std::mutex> hold(mutex_);
        requests_.push_back(request);
      }
      if (!behaviour_.answers) {
        // Stalled: holds the connection without a word until the client leaves or the test ends.
        while (wait_readable(client) && read(client, buf, sizeof buf) > 0) {
        }
        close(client);
        if (stopped()) return;
        continue;
      }
      if (behaviour_.delay_ms > 0) {
        pollfd p{stop_pipe_[0], POLLIN, 0};
        if (poll(&p, 1, behaviour_.delay_ms) > 0) {
          close(client);
          return;
        }
      }
      std::string reply = "HTTP/1.1 " + std::to_string(behaviour_.status) +
                          " X\r\nContent-Length: " + std::to_string(behaviour_.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + behaviour_.body;
      for (std::size_t sent = 0; sent < reply.size();) {
        ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      close(client);
    }
  }

  HttpBehaviour behaviour_;
  int fd_ = -1;
  int port_ = 0;
  int stop_pipe_[2] = {-1, -1};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

#pragma once
// A small web server on 127.0.0.1 for the browser tests: it serves the pages it was given
// by path (404 for any other), and keeps every request with its body, so that a test can
// wait for a form the browser posted and read its fields.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "loopback_listener.h"

struct PageRequest {
  std::string method;
  std::string path;  // with the query string
  std::string body;
};

class PageServer {
 public:
  PageServer() {
    if (pipe(stop_pipe_) != 0) throw std::runtime_error("pipe");
    test_support::LoopbackListener listener = test_support::listen_on_loopback(16);
    fd_ = listener.fd;
    port_ = listener.port;
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~PageServer() {
    (void)!write(stop_pipe_[1], "x", 1);
    acceptor_.join();
    for (auto& t : connections_) t.join();
    close(fd_);
    close(stop_pipe_[0]);
    close(stop_pipe_[1]);
  }

  // Serves `html` at `path` (before the browser asks for it).
  void page(const std::string& path, const std::string& html) {
    std::lock_guard<std::mutex> hold(mutex_);
    pages_[path] = html;
  }
  // Takes requests for `path` and never answers them (a stalled server), until the end.
  void stall(const std::string& path) {
    std::lock_guard<std::mutex> hold(mutex_);
    stalled_.push_back(path);
  }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return base_url() + path; }

  std::vector<PageRequest> requests() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return requests_;
  }
  // The first request with this method and path (query string left out), waiting for it
  // up to `seconds`.
  std::optional<PageRequest> wait_for(const std::string& method, const std::string& path, int seconds = 30) {
    std::unique_lock<std::mutex> hold(mutex_);
    std::optional<PageRequest> found;
    arrived_.wait_for(hold, std::chrono::seconds(seconds), [&] {
      for (const auto& r : requests_)
        if (r.method == method && r.path.substr(0, r.path.find('?')) == path) {
          found = r;
          return true;
        }
      return false;
    });
    return found;
  }

 private:
  // Waits for `fd` to be readable; false when the server is stopped first.
  bool wait_readable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    return poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN) == 0;
  }

  void accept_loop() {
    while (wait_readable(fd_)) {
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      // One thread per connection: a browser opens connections it may never use.
      connections_.emplace_back([this, client] { serve(client); });
    }
  }

  void serve(int client) {
    std::string data;
    char buf[4096];
    std::size_t header_end = std::string::npos;
    while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
      if (!wait_readable(client)) break;
      ssize_t n = read(client, buf, sizeof buf);
      if (n <= 0) break;
      data.append(buf, static_cast<std::size_t>(n));
    }
    if (header_end == std::string::npos) {
      close(client);
      return;
    }
    PageRequest request;
    std::size_t sp1 = data.find(' '), sp2 = data.find(' ', sp1 + 1);
    request.method = data.substr(0, sp1);
    request.path = data.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t length = 0;
    std::string headers = data.substr(0, header_end);
    for (std::size_t at = 0; (at = headers.find("\r\n", at)) != std::string::npos;) {
      at += 2;
      std::string line = headers.substr(at, headers.find("\r\n", at) - at);
      std::string lower;
      for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower.rfind("content-length:", 0) == 0) length = std::stoul(line.substr(15));
    }
    request.body = data.substr(header_end + 4);
    while (request.body.size() < length && wait_readable(client)) {
      ssize_t n = read(client, buf, sizeof buf);
      if (n <= 0) break;
      request.body.append(buf, static_cast<std::size_t>(n));
    }
    std::string body;
    int status = 404;
    bool stalled = false;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      requests_.push_back(request);
      for (const auto& p : stalled_) stalled = stalled || request.path == p;
      auto it = pages_.find(request.path.substr(0, request.path.find('?')));
      if (it != pages_.end()) {
        status = 200;
        body = it->second;
      }
    }
    arrived_.notify_all();
    if (stalled) {
      while (wait_readable(client) && read(client, buf, sizeof buf) > 0) {
      }
      close(client);
      return;
    }
    if (request.method == "POST" && status == 404) {  // a posted form gets a plain answer page
      status = 200;
      body = "<html><body>recebido</body></html>";
    }
    std::string reply = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
                        "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    for (std::size_t sent = 0; sent < reply.size();) {
      ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    close(client);
  }

  int fd_ = -1;
  int port_ = 0;
  int stop_pipe_[2] = {-1, -1};
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // touched by the acceptor only, joined after it
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, std::string> pages_;
  std::vector<std::string> stalled_;
  std::vector<PageRequest> requests_;
};

// The value of `name` in a posted form body (application/x-www-form-urlencoded), decoded.
inline std::optional<std::string> form_value(const std::string& body, const std::string& name) {
  auto decode = [](const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '+') out += ' ';
      else if (s[i] == '%' && i + 2 < s.size()) {
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else out += s[i];
    }
    return out;
  };
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string pair = body.substr(start, end - start);
    std::size_t eq = pair.find('=');
    if (decode(pair.substr(0, eq)) == name) return eq == std::string::npos ? "" : decode(pair.substr(eq + 1));
    start = end + 1;
  }
  return std::nullopt;
}

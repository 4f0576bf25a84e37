/*
 * Serves one fixed body over HTTP on a loopback port the kernel picks, from a thread started in
 * the constructor. Tests take the address from url() and can read the raw bytes of the latest
 * request with last_request(). The destructor sets stop_ and shuts the socket down so the waiting
 * accept fails, then joins the thread.
 */
#pragma once
// A one-page HTTP server on 127.0.0.1 for the tests of the update check.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

// A one-page HTTP server on 127.0.0.1 that answers every request with `body`.
class PageServer {
 public:
  explicit PageServer(std::string body) : body_(std::move(body)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // addr{} leaves the port zero, so bind takes any free port; getsockname reads it back.
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(fd_, 4);
    thread_ = std::thread([this] { serve(); });
  }
  ~PageServer() {
    stop_ = true;
    // Shutting the socket down makes the blocked accept in serve return below zero, ending the
    // loop, so join does not hang.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string last_request() const { return request_; }

 private:
  void serve() {
    while (!stop_) {
      int client = accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      char buf[4096];
      // One read of up to 4096 bytes is kept; any later part of the request is not read.
      ssize_t n = read(client, buf, sizeof buf);
      if (n > 0) request_.assign(buf, static_cast<std::size_t>(n));
      // Content-Length and Connection: close tell the client where the body ends before the socket
      // closes.
      std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                          "\r\nConnection: close\r\n\r\n" + body_;
      (void)!write(client, reply.data(), reply.size());
      close(client);
    }
  }
  std::string body_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::string request_;
};


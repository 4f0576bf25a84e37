#pragma once
// HTTP client for the update check and downloads.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct HttpResult {
  bool ok = false;         // a connection was made and a whole answer received
  long status = 0;         // HTTP status code (when ok)
  std::string body;        // at most the bytes asked for
  bool truncated = false;  // the answer was longer than the bytes kept
  bool timed_out = false;  // no whole answer within the time allowed
  bool cancelled = false;  // the caller asked to stop
  std::string error;       // the client's error text when !ok
};

// Polled several times a second while a transfer runs; true stops it.
using HttpCancel = std::function<bool()>;

// GET of `url` with these extra header lines; at most `max_bytes` of the body are kept.
// Only http and https addresses are followed; redirections are not.
HttpResult http_get(const std::string& url, const std::vector<std::string>& headers, std::size_t max_bytes,
                    long timeout_seconds = 15, const HttpCancel& cancel = {});

// A request with any method (GET, POST, DELETE …) and an optional body sent as it is;
// at most `max_bytes` of the answer's body are kept. Only http and https addresses.
HttpResult http_request(const std::string& method, const std::string& url, const std::string& body,
                        const std::vector<std::string>& headers, std::size_t max_bytes, long timeout_seconds = 15);

// Downloads `url` into `path` through a new file renamed into place. An answer other
// than 2xx, or a length other than `expected_size` (0: any), leaves nothing behind.
// On failure, `error` says why.
bool http_download(const std::string& url, const std::string& path, std::size_t expected_size, std::string& error,
                   long timeout_seconds = 300, const HttpCancel& cancel = {});

}  // namespace platform

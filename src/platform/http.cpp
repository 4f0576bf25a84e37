/*
 * Wraps libcurl for three calls: http_get and http_request go through send_request, which keeps
 * the body in memory up to a limit, while http_download streams into a ".part" file renamed into
 * place only after the transfer and the length check succeed. Each call builds its own easy
 * handle, configured by common_options, and runs it through perform, which blocks in
 * curl_easy_perform when there is no cancel callback and otherwise drives a multi handle so the
 * callback can be polled. libcurl's global setup runs once, on the first request.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

namespace platform {
namespace {

void global_init() {
  static std::once_flag once;
  // curl_global_init must run once before any handle is made and is not thread-safe;
  // std::call_once gives that even when first calls race.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct BodySink {
  std::string* body;
  std::size_t max;
  bool* truncated;
};

// Every byte is reported as taken even past the limit, since returning fewer would make libcurl
// abort with a write error.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  std::size_t n = size * count;
  // With max 10, 8 bytes kept and a 5-byte chunk, room is 2: two bytes are appended and truncated
  // is set.
  std::size_t room = sink->max > sink->body->size() ? sink->max - sink->body->size() : 0;
  if (n > room) *sink->truncated = true;
  sink->body->append(data, std::min(n, room));
  return n;  // the rest is read and dropped
}

std::size_t write_file(char* data, std::size_t size, std::size_t count, void* user) {
  // fwrite counts items, so times size it is a byte count; a short write makes libcurl stop the
  // transfer with a write error.
  return std::fwrite(data, size, count, static_cast<std::FILE*>(user)) * size;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// One limit bounds both the connection and the whole transfer. NOSIGNAL keeps libcurl from using
// signals for its timeouts, which matters with several threads. No redirection option is set, so
// redirects are not followed.
void common_options(CURL* curl, const std::string& url, char* error_buffer, long timeout_seconds) {
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_seconds);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout_seconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
}

struct Outcome {
  CURLcode code = CURLE_OK;
  bool cancelled = false;
};

// Runs the transfer, asking `cancel` about ten times a second, so that a stalled
// server never holds the caller longer than it wants.
Outcome perform(CURL* curl, const HttpCancel& cancel) {
  // With no callback there is nothing to poll, so the plain blocking call is used.
  if (!cancel) return Outcome{curl_easy_perform(curl), false};
  CURLM* multi = curl_multi_init();
  curl_multi_add_handle(multi, curl);
  Outcome outcome;
  int running = 1;
  while (running) {
    // A failure of the multi handle itself is reported as CURLE_FAILED_INIT.
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      outcome.code = CURLE_FAILED_INIT;
      break;
    }
    if (!running) break;
    if (cancel()) {
      outcome.cancelled = true;
      outcome.code = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // Waits for socket activity at most 100 ms, which bounds how late a cancel is noticed.
    curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }
  if (!outcome.cancelled) {
    int left = 0;
    // The transfer's own result comes from its DONE message; a cancelled one keeps
    // CURLE_ABORTED_BY_CALLBACK.
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE) outcome.code = msg->data.result;
  }
  // The easy handle leaves the multi handle before it is cleaned up; the caller still owns and
  // frees the easy handle.
  curl_multi_remove_handle(multi, curl);
  curl_multi_cleanup(multi);
  return outcome;
}

// GET when `method` is null; otherwise that method with `body` (which may be empty).
HttpResult send_request(const std::string* method, const std::string* body, const std::string& url,
                        const std::vector<std::string>& headers, std::size_t max_bytes, long timeout_seconds,
                        const HttpCancel& cancel) {
  global_init();
  HttpResult result;
  CurlHandle curl(curl_easy_init());
  if (!curl) {
    result.error = "HTTP client unavailable";
    return result;
  }
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
  BodySink sink{&result.body, max_bytes, &result.truncated};
  // libcurl writes its detailed message here on failure; it is preferred to the generic
  // curl_easy_strerror text.
  char error[CURL_ERROR_SIZE] = {0};
  common_options(curl.get(), url, error, timeout_seconds);
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, list);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, write_body);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
  if (method) {
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method->c_str());
    // GET and DELETE send no body; others send it with an explicit size, so bytes after a NUL are
    // kept and an empty body sends zero bytes. libcurl does not copy POSTFIELDS, so the caller's
    // string must live through perform.
    if (*method != "GET" && *method != "DELETE") {
      curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body->data());
      curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
  }
  Outcome outcome = perform(curl.get(), cancel);
  // ok means the transfer completed; an HTTP error status still counts, since no fail-on-error
  // option is set here, and is left in status.
  if (outcome.code == CURLE_OK) {
    result.ok = true;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &result.status);
  } else {
    result.cancelled = outcome.cancelled;
    result.timed_out = outcome.code == CURLE_OPERATION_TIMEDOUT;
    result.error = error[0] ? error : curl_easy_strerror(outcome.code);
  }
  curl_slist_free_all(list);
  return result;
}

}  // namespace

HttpResult http_get(const std::string& url, const std::vector<std::string>& headers, std::size_t max_bytes,
                    long timeout_seconds, const HttpCancel& cancel) {
  return send_request(nullptr, nullptr, url, headers, max_bytes, timeout_seconds, cancel);
}

HttpResult http_request(const std::string& method, const std::string& url, const std::string& body,
                        const std::vector<std::string>& headers, std::size_t max_bytes, long timeout_seconds) {
  // No cancel callback, so the request is one blocking call bounded only by its timeout.
  return send_request(&method, &body, url, headers, max_bytes, timeout_seconds, {});
}

bool http_download(const std::string& url, const std::string& path, std::size_t expected_size, std::string& error,
                   long timeout_seconds, const HttpCancel& cancel) {
  global_init();
  // Writing beside the target leaves any existing file at path untouched until the new one is
  // complete.
  std::string partial = path + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) {
    error = "cannot write " + partial;
    return false;
  }
  CurlHandle curl(curl_easy_init());
  char buffer[CURL_ERROR_SIZE] = {0};
  common_options(curl.get(), url, buffer, timeout_seconds);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, write_file);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, out);
  // An HTTP status of 400 or more fails the transfer instead of saving the error page.
  curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
  Outcome outcome = perform(curl.get(), cancel);
  curl_off_t received = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_SIZE_DOWNLOAD_T, &received);
  // The easy handle is destroyed before the file is closed, so libcurl no longer writes to it.
  curl.reset();
  // A failing fclose can mean buffered data never reached the disk, so it fails the download.
  bool closed = std::fclose(out) == 0;
  std::error_code ec;
  if (outcome.code != CURLE_OK || !closed) {
    error = outcome.code != CURLE_OK ? (buffer[0] ? buffer : curl_easy_strerror(outcome.code)) : "write error";
    std::filesystem::remove(partial, ec);
    return false;
  }
  // The count libcurl reports is checked: 999 bytes when 1000 are expected removes the file and
  // reports both numbers.
  if (expected_size != 0 && static_cast<std::size_t>(received) != expected_size) {
    error = "received " + std::to_string(received) + " bytes, expected " + std::to_string(expected_size);
    std::filesystem::remove(partial, ec);
    return false;
  }
  // The error_code overloads do not throw; any failure removes the partial file so nothing is left
  // behind.
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    error = ec.message();
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace platform

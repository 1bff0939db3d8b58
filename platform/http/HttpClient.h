#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Errors.h"

// One synchronous HTTP request at a time over libcurl. The client holds the
// base address and the time-outs, the request its resource, headers and body,
// the response the status and the text that came back. TLS certificates are
// verified; redirects are not followed.
namespace platform::http {

// No response arrived: connection refused, host not found, time-out, TLS
// failure. message() is "REST request failed: " and the transport's own text.
class RequestError : public platform::Error {
 public:
  explicit RequestError(const std::string& transportMessage);
};

// A status of 500 or more; message() is the response text.
class ServerError : public platform::Error {
 public:
  ServerError(int status, const std::string& text) : platform::Error(text), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Connecting may take the connect time-out. Once connected, a call fails when
// no byte has arrived at the socket or left it for the response time-out; a
// line that trickles in counts byte by byte, over TLS too. A call ends at the
// latest when the total has passed since it began: when the status and
// headers of the final answer are in by then, the answer is what has arrived
// of it; otherwise the call fails as timed out.
struct Timeouts {
  std::chrono::milliseconds connect{30000};
  std::chrono::milliseconds response{30000};
  std::chrono::milliseconds total{300000};
};

// The time-outs new clients start with; tests shorten them.
Timeouts defaultTimeouts();
void setDefaultTimeouts(const Timeouts& timeouts);

// A response keeps its answer as UTF-8 text, NUL bytes and bytes that form no
// UTF-8 turned into U+FFFD, and at most this many bytes of it, cut before a
// character that would be split; the rest is read and dropped.
constexpr std::size_t kMaxResponseBytes = 1048576;

enum class Method { Post };

struct Header {
  std::string name;
  std::string value;
};

class Request {
 public:
  void setResource(std::string resource) { resource_ = std::move(resource); }
  const std::string& resource() const { return resource_; }
  void setMethod(Method method) { method_ = method; }
  Method method() const { return method_; }

  // Values go out exactly as given. A name the request already holds (in any
  // letter case) loses its old value, so no header is sent twice.
  void setHeader(std::string name, std::string value);
  // The value of the header, or nullptr.
  const std::string* header(std::string_view name) const;
  const std::vector<Header>& headers() const { return headers_; }

  // Replaces the body; the content type is sent unless a "Content-Type"
  // header is set.
  void setBody(std::string body, std::string contentType);
  const std::string& body() const { return body_; }
  const std::string& contentType() const { return contentType_; }

 private:
  std::string resource_;
  Method method_ = Method::Post;
  std::vector<Header> headers_;
  std::string body_;
  std::string contentType_;
};

class Response {
 public:
  int status() const { return status_; }
  const std::string& text() const { return text_; }
  void clear() {
    status_ = 0;
    text_.clear();
  }
  void set(int status, std::string text) {
    status_ = status;
    text_ = std::move(text);
  }

 private:
  int status_ = 0;
  std::string text_;
};

class Client {
 public:
  Client() : timeouts_(defaultTimeouts()) {}

  void setBaseURL(std::string baseURL) { baseURL_ = std::move(baseURL); }
  const std::string& baseURL() const { return baseURL_; }
  void setTimeouts(const Timeouts& timeouts) { timeouts_ = timeouts; }
  const Timeouts& timeouts() const { return timeouts_; }

  // The base address trimmed, with "http://" in front when it names no
  // scheme and without one trailing "/", then "/" and the resource. An empty
  // base address, or one holding a NUL or another control character, raises
  // platform::Error.
  std::string address(std::string_view resource) const;

  // Sends the request and waits. The response is emptied first, then holds
  // what arrived. A status below 500 returns normally; from 500 on the
  // response is filled and ServerError raised; no response raises
  // RequestError; a header holding a line break or a NUL raises
  // platform::Error and sends nothing. No "Expect" header is sent unless the
  // request sets one.
  void execute(const Request& request, Response& response) const;

 private:
  std::string baseURL_;
  Timeouts timeouts_;
};

}  // namespace platform::http

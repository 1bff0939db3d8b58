#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A stand-in for the rewards platform: an HTTP server that answers every POST
// with one chosen status and body and keeps (and optionally prints) what it
// received. For tests and the demo only.
namespace standin {

struct RecordedRequest {
  std::string method;
  std::string target;   // as on the request line: "/transaction/transaction-batch"
  std::string version;  // "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Values of every header with this name, in any letter case.
  std::vector<std::string> headerValues(std::string_view name) const;
};

class Server {
 public:
  Server();
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Status of every answer; 200 until set.
  void setStatus(int status);
  // Body of every answer. Until set, a small JSON text that suits the status.
  void setBody(std::string body);
  // An extra header on every answer (a "Location", say).
  void addResponseHeader(std::string name, std::string value);
  // Prints each request (method and target, headers, body) to out; nullptr stops it.
  void setEcho(std::ostream* out);

  // Listens on host:port (0: a free port) and returns, with the port, once
  // connections are served. Raises std::runtime_error when it cannot listen.
  int start(int port = 0, const std::string& host = "127.0.0.1");
  // Stops listening and waits for the server thread; safe to call twice.
  void stop();

  int port() const;
  // "http://<host>:<port>"
  std::string baseURL() const;
  std::vector<RecordedRequest> requests() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace standin

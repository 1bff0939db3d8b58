#pragma once

#include <chrono>
#include <cstddef>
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
  // Every answer is this many bytes long, the body repeated as often as it
  // takes and cut at the end; made as it is sent, so a large answer costs the
  // server no memory. 0 (the default): the body as it is.
  void setBodySize(std::size_t bytes);
  // Sends each answer in pieces of `bytes` with `pause` between them.
  void setPacing(std::size_t bytes, std::chrono::milliseconds pause);
  // An answer that never ends: after the status, its header lines or its
  // body keep coming, in the pieces and pauses of setPacing, until the client
  // goes or the server stops. Framing: a chunked body whose first chunk's
  // size line never ends, a byte at a time.
  enum class Endless { No, Headers, Body, Framing };
  void setEndless(Endless part);
  // The answer to a request that asks leave to send its body
  // ("Expect: 100-continue"): 100 (the default) or 417, before the body is read.
  void setExpectStatus(int status);
  // Stays silent this long after a request has arrived before it answers.
  void setDelay(std::chrono::milliseconds delay);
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

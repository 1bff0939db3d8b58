/*
 * Runs a test HTTP server on cpp-httplib that records every POST and answers with a set status,
 * body, size, pacing and delay, or with an answer that never finishes. WireServer serves one
 * request per connection through a RecordingStream, which keeps the raw bytes it reads. A
 * thread_local pointer lets the handler in Impl take the headers as they were sent. Impl keeps the
 * settings and recorded requests under one mutex and does all its waiting through pause(), so
 * stop() ends every wait before the listening thread is joined.
 */
#include "tools/standin/StandinServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>

namespace standin {
namespace {

// Each byte is compared after std::tolower. The cast to unsigned char keeps negative char values
// away from tolower.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A socket stream that keeps every byte it reads, so the headers can be
// recorded as they came: httplib's parsed headers have their values
// URL-decoded and lose empty ones.
class RecordingStream final : public httplib::Stream {
 public:
  explicit RecordingStream(socket_t sock) : sock_(sock) {}

  bool is_readable() const override { return wait(POLLIN); }
  bool is_writable() const override { return wait(POLLOUT); }

  // Waits up to five seconds for data and returns -1 when that time runs out. A recv interrupted
  // by a signal is retried.
  ssize_t read(char* ptr, size_t size) override {
    if (!is_readable()) return -1;
    ssize_t n;
    do {
      n = ::recv(sock_, ptr, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) received_.append(ptr, static_cast<std::size_t>(n));
    return n;
  }

  using httplib::Stream::write;
  // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE.
  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

  // Header lines of the request, as name and value (blanks after the colon skipped).
  std::vector<std::pair<std::string, std::string>> headers() const {
    std::vector<std::pair<std::string, std::string>> out;
    // Starts after the first CRLF, which skips the request line, and stops at the CRLF that opens
    // the blank line. "POST / HTTP/1.1\r\nA:  b\r\nC:\r\n\r\n" gives ("A", "b") and ("C", ""). A
    // line without a colon is dropped.
    const std::size_t end = received_.find("\r\n\r\n");
    std::size_t pos = received_.find("\r\n");
    while (pos != std::string::npos && pos < end) {
      pos += 2;
      const std::size_t next = received_.find("\r\n", pos);
      const std::string line = received_.substr(pos, next - pos);
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        const std::size_t value = line.find_first_not_of(" \t", colon + 1);
        out.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
      }
      pos = next;
    }
    return out;
  }

 private:
  // POLLHUP counts as ready, so a closed peer makes read() return 0 at once instead of timing out.
  bool wait(short events) const {
    pollfd fd{sock_, events, 0};
    int n;
    do {
      n = ::poll(&fd, 1, 5000);
    } while (n < 0 && errno == EINTR);
    return n > 0 && (fd.revents & (events | POLLHUP)) != 0;
  }

  // Only IPv4 is filled in. For any other family or a failing call, ip stays empty and port is -1.
  void address(int (*get)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    ip.clear();
    port = -1;
    if (get(sock_, reinterpret_cast<sockaddr*>(&storage), &length) != 0 || storage.ss_family != AF_INET) return;
    const auto* in = reinterpret_cast<const sockaddr_in*>(&storage);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in->sin_port);
  }

  socket_t sock_;
  std::string received_;
};

// This pointer is thread_local because httplib serves connections on worker threads. It is set
// only while process_request runs, so answer() sees its own connection's stream.
thread_local RecordingStream* currentStream = nullptr;

// Serves one request per connection through a RecordingStream.
class WireServer final : public httplib::Server {
 private:
  // The block scope clears currentStream before the stream is destroyed. The socket is then shut
  // down and closed, which gives one request per connection.
  bool process_and_close_socket(socket_t sock) override {
    bool result;
    {
      RecordingStream stream(sock);
      currentStream = &stream;
      bool closed = false;
      result = process_request(stream, true, closed, nullptr);
      currentStream = nullptr;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return result;
  }
};

std::string defaultBody(int status) {
  if (status >= 200 && status <= 299) return R"({"success":true})";
  return R"({"success":false,"errorMessage":"Stand-in platform answered )" + std::to_string(status) + "\"}";
}

}  // namespace

std::vector<std::string> RecordedRequest::headerValues(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [n, v] : headers) {
    if (sameName(n, name)) values.push_back(v);
  }
  return values;
}

// mutex guards every setting, stopped and requests. The setters, answer(), the expect handler and
// requests() all take it.
struct Server::Impl {
  mutable std::mutex mutex;
  std::condition_variable stopping;
  bool stopped = false;
  int status = 200;
  std::optional<std::string> body;
  std::size_t bodySize = 0;
  std::size_t pieceBytes = 0;
  std::chrono::milliseconds piecePause{0};
  std::chrono::milliseconds delay{0};
  int expectStatus = 100;
  Endless endless = Endless::No;
  std::vector<std::pair<std::string, std::string>> responseHeaders;
  std::ostream* echo = nullptr;
  std::vector<RecordedRequest> requests;

  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::string host;
  int port = 0;

  // Headers are read from the stream before locking. The lock stays held from recording through
  // shaping the answer and is released only inside pause().
  void answer(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest recorded{req.method, req.target, req.version, {}, req.body};
    if (currentStream) recorded.headers = currentStream->headers();

    std::unique_lock lock(mutex);
    if (echo) {
      *echo << recorded.method << ' ' << recorded.target << '\n';
      for (const auto& [name, value] : recorded.headers) *echo << name << ": " << value << '\n';
      *echo << '\n' << recorded.body << "\n\n" << std::flush;
    }
    requests.push_back(std::move(recorded));

    res.status = status;
    for (const auto& [name, value] : responseHeaders) res.set_header(name, value);
    std::string text = body ? *body : defaultBody(status);
    if (!pause(lock, delay)) return;
    if (endless == Endless::Headers || endless == Endless::Framing) {
      withoutEnd(lock, endless);
      return;
    }
    if (endless == Endless::Body) {
      bodyWithoutEnd(res, std::move(text));
      return;
    }
    // bodySize applies only to a non-empty body: body "ab" with size 5 is sent as "ababa". With no
    // resizing and no pacing, the text goes out in one piece.
    const std::size_t size = bodySize != 0 && !text.empty() ? bodySize : text.size();
    if (size == text.size() && pieceBytes == 0) {
      res.set_content(text, "application/json");
      return;
    }
    const std::size_t piece = pieceSize();
    const auto gap = piecePause;
    // httplib asks for the rest of the answer from an offset. Each call sends at most one piece,
    // built from that offset, so the whole answer is never held in memory.
    res.set_content_provider(
        size, "application/json",
        [this, text = std::move(text), piece, gap](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return sendPiece(text, offset, std::min(piece, length), gap, sink);
        });
  }

  // Straight onto the connection: the status line, then a header line per
  // pause, or the head and the start of a chunk's size line, then one more
  // byte of that line per pause; until a write fails or the server stops.
  void withoutEnd(std::unique_lock<std::mutex>& lock, Endless part) {
    if (!currentStream) return;
    std::string out = "HTTP/1.1 " + std::to_string(status) + " Stand-in\r\n";
    if (part == Endless::Framing) out += "Transfer-Encoding: chunked\r\n\r\n1;wait=";
    for (int n = 1; currentStream->write(out.data(), out.size()) == static_cast<ssize_t>(out.size()); ++n) {
      if (!pause(lock, piecePause)) return;
      out = part == Endless::Framing ? "w" : "X-Stand-In-Wait: " + std::to_string(n) + "\r\n";
    }
  }

  // The body, repeated in pieces with pauses between, as one chunked answer
  // that never ends.
  void bodyWithoutEnd(httplib::Response& res, std::string text) {
    // One space replaces an empty body because sendPiece takes i % text.size().
    if (text.empty()) text = " ";
    const std::size_t piece = pieceSize();
    res.set_chunked_content_provider(
        "application/json",
        [this, text = std::move(text), piece, gap = piecePause](std::size_t offset, httplib::DataSink& sink) {
          return sendPiece(text, offset, piece, gap, sink);
        });
  }

  // The pieces a paced or endless answer is sent in.
  std::size_t pieceSize() const { return pieceBytes != 0 ? pieceBytes : std::size_t{64} * 1024; }

  // `count` bytes of the text repeated without end, from `offset`; a piece
  // after the first waits `gap` first. False when the server stops or the
  // client has gone.
  bool sendPiece(const std::string& text, std::size_t offset, std::size_t count, std::chrono::milliseconds gap,
                 httplib::DataSink& sink) {
    // The first piece goes out at once. The provider runs after answer() has released its lock, so
    // it takes the mutex again here before waiting.
    if (offset != 0) {
      std::unique_lock waiting(mutex);
      if (!pause(waiting, gap)) return false;
    }
    std::string out;
    out.reserve(count);
    // For text "abc", offset 4 and count 3, this produces "bca".
    for (std::size_t i = offset; out.size() < count; ++i) out += text[i % text.size()];
    return sink.write(out.data(), out.size());
  }

  // Waits, unless the server stops first; false when it does.
  bool pause(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds duration) {
    // wait_for with a predicate wakes early once stopped is set. A zero duration only checks
    // stopped.
    if (duration.count() > 0) stopping.wait_for(lock, duration, [this] { return stopped; });
    return !stopped;
  }
};

Server::Server() : impl_(std::make_unique<Impl>()) {}

Server::~Server() { stop(); }

void Server::setStatus(int status) {
  std::lock_guard lock(impl_->mutex);
  impl_->status = status;
}

void Server::setBody(std::string body) {
  std::lock_guard lock(impl_->mutex);
  impl_->body = std::move(body);
}

void Server::setBodySize(std::size_t bytes) {
  std::lock_guard lock(impl_->mutex);
  impl_->bodySize = bytes;
}

void Server::setPacing(std::size_t bytes, std::chrono::milliseconds pause) {
  std::lock_guard lock(impl_->mutex);
  impl_->pieceBytes = bytes;
  impl_->piecePause = pause;
}

void Server::setEndless(Endless part) {
  std::lock_guard lock(impl_->mutex);
  impl_->endless = part;
}

void Server::setExpectStatus(int status) {
  std::lock_guard lock(impl_->mutex);
  impl_->expectStatus = status;
}

void Server::setDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(impl_->mutex);
  impl_->delay = delay;
}

void Server::addResponseHeader(std::string name, std::string value) {
  std::lock_guard lock(impl_->mutex);
  impl_->responseHeaders.emplace_back(std::move(name), std::move(value));
}

void Server::setEcho(std::ostream* out) {
  std::lock_guard lock(impl_->mutex);
  impl_->echo = out;
}

int Server::start(int port, const std::string& host) {
  if (impl_->server) throw std::runtime_error("The stand-in platform is already running");
  {
    std::lock_guard lock(impl_->mutex);
    // Cleared so that a stopped server can start again.
    impl_->stopped = false;
  }
  std::unique_ptr<httplib::Server> server = std::make_unique<WireServer>();
  server->Post(".*", [this](const httplib::Request& req, httplib::Response& res) { impl_->answer(req, res); });
  server->set_expect_100_continue_handler([this](const httplib::Request&, httplib::Response&) {
    std::lock_guard lock(impl_->mutex);
    return impl_->expectStatus;
  });

  // Port 0 lets httplib pick a free port and return it. A failed bind gives -1.
  const int bound = port == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, port) ? port : -1);
  if (bound < 0) throw std::runtime_error("Cannot listen on " + host + ":" + std::to_string(port));

  // The flag is shared so it stays alive for the thread after start() returns. Polling until the
  // server runs, or listen has already returned, makes start() return only once connections are
  // served.
  auto finished = std::make_shared<std::atomic<bool>>(false);
  httplib::Server* raw = server.get();
  impl_->thread = std::thread([raw, finished] {
    raw->listen_after_bind();
    *finished = true;
  });
  while (!raw->is_running() && !*finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Stored before the check so that stop() can join the thread.
  impl_->server = std::move(server);
  impl_->host = host;
  impl_->port = bound;
  if (*finished) {
    stop();
    throw std::runtime_error("The stand-in platform stopped at once on " + host + ":" + std::to_string(bound));
  }
  return bound;
}

void Server::stop() {
  // Returns when nothing is running, so a second stop(), or one after a failed bind, does nothing.
  if (!impl_->server) return;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopped = true;
  }
  // Notifying after setting stopped wakes every pause(), so delayed, paced or endless answers end
  // before the thread is joined.
  impl_->stopping.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->server.reset();
}

int Server::port() const { return impl_->port; }

std::string Server::baseURL() const { return "http://" + impl_->host + ":" + std::to_string(impl_->port); }

std::vector<RecordedRequest> Server::requests() const {
  std::lock_guard lock(impl_->mutex);
  // Returns a copy made under the lock, so the caller can read it while connections keep adding
  // requests.
  return impl_->requests;
}

}  // namespace standin

#include "platform/http/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/system/Text.h"
#include "platform/system/Utf8.h"

namespace platform::http {
namespace {

std::mutex timeoutsMutex;
Timeouts currentDefaults;

void initCurl() {
  static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (init != CURLE_OK) throw RequestError(curl_easy_strerror(init));
}

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// What one transfer gave: libcurl's code and its own error text, or the
// status and body of the response.
struct Outcome {
  CURLcode code = CURLE_OK;
  std::string error;
  long status = 0;
  std::string body;
};

// The answer's bytes as far as they can be kept: every byte becomes at least
// one byte of text, so the first kMaxResponseBytes give all the text that is
// kept, and three bytes more show whether a character crosses the limit. The
// rest is read and dropped, so the transfer ends as the server meant it to.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  const std::size_t n = size * count;
  try {
    auto& body = *static_cast<std::string*>(target);
    constexpr std::size_t keep = kMaxResponseBytes + 3;
    if (body.size() < keep) body.append(data, std::min(n, keep - body.size()));
    return n;
  } catch (...) {
    return 0;  // libcurl ends the transfer with a write error
  }
}

// The answer as UTF-8 text: NUL bytes and bytes that form no well-formed
// sequence become U+FFFD, one per byte. The text ends before the character
// that would take it past kMaxResponseBytes; when the read was `cut` short,
// before a character that the cut split as well.
std::string keptText(std::string_view bytes, bool cut) {
  constexpr std::string_view replacement = platform::utf8::kReplacementText;
  std::string text;
  text.reserve(std::min(bytes.size(), kMaxResponseBytes));
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto d = platform::utf8::decode(bytes, pos);
    if (d.length == 0 && cut && platform::utf8::cutShort(bytes, pos)) break;
    const bool whole = d.length != 0 && d.codePoint != 0;
    const std::size_t size = whole ? d.length : replacement.size();
    if (text.size() + size > kMaxResponseBytes) break;
    if (whole) {
      text.append(bytes, pos, d.length);
      pos += d.length;
    } else {
      text += replacement;
      ++pos;
    }
  }
  return text;
}

// "5 minutes", "1 second", "300 milliseconds".
std::string spoken(std::chrono::milliseconds span) {
  const auto say = [](long long n, const char* unit) { return std::to_string(n) + " " + unit + (n == 1 ? "" : "s"); };
  const long long ms = span.count();
  if (ms != 0 && ms % 60000 == 0) return say(ms / 60000, "minute");
  if (ms != 0 && ms % 1000 == 0) return say(ms / 1000, "second");
  return say(ms, "millisecond");
}

// Ends a transfer once it is connected and nothing has moved either way for
// the response time-out, or once the total has passed since it began. Every
// byte counts as movement: header lines, interim answers and chunk framing
// too. A byte counts when it arrives at the socket or when libcurl sends it,
// so a line or a TLS record that trickles in counts byte by byte. Where the
// socket cannot tell (it is not TCP), a byte coming in counts once libcurl
// takes it in: a header line once it is whole, over TLS a record once it is
// decrypted. Notes whether the head of the final answer was in by then.
struct Watch {
  CURL* curl;
  Timeouts limits;
  std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
  bool connected = false;
  bool headersIn = false;
  bool silent = false;   // ended by the response time-out
  bool overdue = false;  // ended by the total
  std::chrono::steady_clock::time_point last{};  // when a byte last moved
  std::vector<curl_socket_t> open{};  // libcurl's sockets; several while it tries more than one address
  curl_socket_t socket = CURL_SOCKET_BAD;  // the one the request goes over
};

int onSocketOpened(void* watch, curl_socket_t fd, curlsocktype purpose) {
  try {
    if (purpose == CURLSOCKTYPE_IPCXN) static_cast<Watch*>(watch)->open.push_back(fd);
  } catch (...) {
    // Not watched: its bytes count as libcurl takes them in.
  }
  return CURL_SOCKOPT_OK;
}

int onSocketClosing(void* watch, curl_socket_t fd) {
  auto& w = *static_cast<Watch*>(watch);
  std::erase(w.open, fd);
  if (w.socket == fd) w.socket = CURL_SOCKET_BAD;
  return close(fd);
}

// "address port" of one end of a socket, the address as libcurl writes it;
// empty when unknown.
std::string endpoint(int (*get)(int, sockaddr*, socklen_t*), curl_socket_t fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (get(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  int port;
  if (address.ss_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&address);
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    port = ntohs(in->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* in = reinterpret_cast<const sockaddr_in6*>(&address);
    inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
    port = ntohs(in->sin6_port);
  } else {
    return {};
  }
  return std::string(text) + " " + std::to_string(port);
}

// When data last arrived at the socket, or nothing when it cannot tell.
std::optional<std::chrono::steady_clock::time_point> lastArrival(curl_socket_t fd) {
  if (fd == CURL_SOCKET_BAD) return std::nullopt;
  const auto now = std::chrono::steady_clock::now();
  tcp_info info{};
  socklen_t length = sizeof info;
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
      length < offsetof(tcp_info, tcpi_last_data_recv) + sizeof info.tcpi_last_data_recv) {
    return std::nullopt;
  }
  return now - std::chrono::milliseconds(info.tcpi_last_data_recv);
}

// Called before the request goes out over a connection that stands; the
// socket watched is the one of libcurl's that joins these two ends.
int onConnected(void* watch, char* peerAddress, char* localAddress, int peerPort, int localPort) {
  auto& w = *static_cast<Watch*>(watch);
  w.connected = true;
  w.last = std::chrono::steady_clock::now();
  w.socket = CURL_SOCKET_BAD;
  try {
    const std::string peer = std::string(peerAddress) + " " + std::to_string(peerPort);
    const std::string local = std::string(localAddress) + " " + std::to_string(localPort);
    for (const curl_socket_t fd : w.open) {
      if (endpoint(getpeername, fd) == peer && endpoint(getsockname, fd) == local) w.socket = fd;
    }
  } catch (...) {
    // Not watched: its bytes count as libcurl takes them in.
  }
  return CURL_PREREQFUNC_OK;
}

// A status line starts a head, of an interim (1xx) answer or of a final one,
// which may be the answer to a request libcurl sends again; a blank line ends
// it.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* watch) {
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  auto& w = *static_cast<Watch*>(watch);
  if (line.starts_with("HTTP/")) {
    w.headersIn = false;
  } else if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(w.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200) w.headersIn = true;
  }
  return n;
}

// Sees every byte that goes out or comes in, as it is on the wire, once
// libcurl has sent it or taken it in.
int onTraffic(CURL*, curl_infotype type, char*, std::size_t, void* watch) {
  if (type != CURLINFO_TEXT) static_cast<Watch*>(watch)->last = std::chrono::steady_clock::now();
  return 0;
}

int onProgress(void* watch, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& w = *static_cast<Watch*>(watch);
  const auto now = std::chrono::steady_clock::now();
  if (now - w.began >= w.limits.total) {
    w.overdue = true;
    return 1;  // libcurl ends the transfer
  }
  if (!w.connected) return 0;
  if (const auto arrived = lastArrival(w.socket); arrived && *arrived > w.last) w.last = *arrived;
  if (now - w.last < w.limits.response) return 0;
  w.silent = true;
  return 1;
}

bool holdsLineBreak(std::string_view s) { return s.find_first_of("\r\n") != s.npos; }
bool holdsNul(std::string_view s) { return s.find('\0') != s.npos; }

void append(HeaderList& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) throw std::bad_alloc();
  list.release();
  list.reset(grown);
}

HeaderList headerLines(const Request& request) {
  HeaderList list;
  bool hasContentType = false;
  for (const auto& h : request.headers()) {
    if (h.name.empty() || holdsLineBreak(h.name) || holdsNul(h.name) || h.name.find_first_of(":; ") != h.name.npos) {
      throw platform::Error("Invalid HTTP header name \"" + h.name + "\"");
    }
    // A line break would start a header of its own.
    if (holdsLineBreak(h.value)) throw platform::Error(h.name + " holds a line break");
    if (holdsNul(h.value)) throw platform::Error(h.name + " holds a NUL character");
    hasContentType = hasContentType || platform::text::sameIgnoringCase(h.name, "Content-Type");
    // "Name;" is how libcurl sends a header with an empty value; "Name:" would drop it.
    append(list, h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
  }
  if (!hasContentType && !request.contentType().empty()) {
    append(list, "Content-Type: " + request.contentType());
  }
  // libcurl would ask a large body's leave first, and send it again on a 417.
  if (!request.header("Expect")) append(list, "Expect:");
  return list;
}

template <typename T>
void setOption(CURL* curl, CURLoption option, T value) {
  const CURLcode code = curl_easy_setopt(curl, option, value);
  if (code != CURLE_OK) throw platform::Error(std::string("HTTP client setup failed: ") + curl_easy_strerror(code));
}

Outcome perform(const std::string& url, const curl_slist* headers, const std::string& body, const Timeouts& timeouts) {
  Outcome outcome;
  // Outlives the handle, whose clean-up closes the socket through it.
  Watch watch{nullptr, timeouts};
  Easy curl(curl_easy_init());
  if (!curl) {
    outcome.code = CURLE_FAILED_INIT;
    outcome.error = curl_easy_strerror(CURLE_FAILED_INIT);
    return outcome;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  setOption(c, CURLOPT_ERRORBUFFER, errorBuffer);
  setOption(c, CURLOPT_NOSIGNAL, 1L);
  setOption(c, CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
  setOption(c, CURLOPT_PROTOCOLS_STR, "http,https");
#else
  setOption(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  setOption(c, CURLOPT_FOLLOWLOCATION, 0L);
  setOption(c, CURLOPT_POST, 1L);
  setOption(c, CURLOPT_POSTFIELDS, body.data());
  setOption(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  setOption(c, CURLOPT_HTTPHEADER, const_cast<curl_slist*>(headers));
  setOption(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
  watch.curl = c;
  setOption(c, CURLOPT_SOCKOPTFUNCTION, &onSocketOpened);
  setOption(c, CURLOPT_SOCKOPTDATA, &watch);
  setOption(c, CURLOPT_CLOSESOCKETFUNCTION, &onSocketClosing);
  setOption(c, CURLOPT_CLOSESOCKETDATA, &watch);
  setOption(c, CURLOPT_PREREQFUNCTION, &onConnected);
  setOption(c, CURLOPT_PREREQDATA, &watch);
  setOption(c, CURLOPT_HEADERFUNCTION, &onHeader);
  setOption(c, CURLOPT_HEADERDATA, &watch);
  setOption(c, CURLOPT_DEBUGFUNCTION, &onTraffic);
  setOption(c, CURLOPT_DEBUGDATA, &watch);
  setOption(c, CURLOPT_VERBOSE, 1L);
  setOption(c, CURLOPT_NOPROGRESS, 0L);
  setOption(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
  setOption(c, CURLOPT_XFERINFODATA, &watch);
  setOption(c, CURLOPT_WRITEFUNCTION, &collect);
  setOption(c, CURLOPT_WRITEDATA, &outcome.body);

  outcome.code = curl_easy_perform(c);
  // Ended at the total with the final answer's head in: the answer is what came of it.
  const bool cut = watch.overdue && watch.headersIn && outcome.code == CURLE_ABORTED_BY_CALLBACK;
  if (cut) outcome.code = CURLE_OK;
  if (outcome.code != CURLE_OK) {
    if (watch.overdue) {
      outcome.error = "Operation timed out: the send took longer than " + spoken(timeouts.total);
    } else if (watch.silent) {
      outcome.error = "Operation timed out: nothing received for " + std::to_string(timeouts.response.count()) +
                      " milliseconds";
    } else {
      outcome.error = keptText(errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(outcome.code), false);
    }
    outcome.body.clear();
    return outcome;
  }
  outcome.body = keptText(outcome.body, cut);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &outcome.status);
  return outcome;
}

}  // namespace

RequestError::RequestError(const std::string& transportMessage)
    : platform::Error("REST request failed: " + transportMessage) {}

Timeouts defaultTimeouts() {
  std::lock_guard lock(timeoutsMutex);
  return currentDefaults;
}

void setDefaultTimeouts(const Timeouts& timeouts) {
  std::lock_guard lock(timeoutsMutex);
  currentDefaults = timeouts;
}

void Request::setHeader(std::string name, std::string value) {
  std::erase_if(headers_, [&](const Header& h) { return platform::text::sameIgnoringCase(h.name, name); });
  headers_.push_back({std::move(name), std::move(value)});
}

const std::string* Request::header(std::string_view name) const {
  for (const auto& h : headers_) {
    if (platform::text::sameIgnoringCase(h.name, name)) return &h.value;
  }
  return nullptr;
}

void Request::setBody(std::string body, std::string contentType) {
  body_ = std::move(body);
  contentType_ = std::move(contentType);
}

std::string Client::address(std::string_view resource) const {
  std::string base = platform::text::trim(baseURL_);
  if (base.empty()) throw platform::Error("The base URL is empty");
  // libcurl would end the address at a NUL and send the batch elsewhere.
  const std::size_t first = baseURL_.find(base.front());  // where the trimmed text begins
  for (std::size_t i = first; i < first + base.size(); ++i) {
    const auto c = static_cast<unsigned char>(baseURL_[i]);
    if (c == 0) throw platform::Error("The base URL holds a NUL byte at offset " + std::to_string(i));
    if (c < 32 || c == 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", c);
      throw platform::Error("The base URL holds a control character (" + std::string(hex) + ") at offset " +
                            std::to_string(i));
    }
  }
  if (base.find("://") == std::string::npos) base = "http://" + base;
  if (base.find_first_not_of('/', base.find("://") + 3) == std::string::npos) {
    throw platform::Error("The base URL \"" + baseURL_ + "\" names no host");
  }
  if (base.ends_with('/')) base.pop_back();
  return base + "/" + std::string(resource);
}

void Client::execute(const Request& request, Response& response) const {
  response.clear();
  const std::string url = address(request.resource());
  const HeaderList headers = headerLines(request);
  initCurl();

  const Outcome outcome = perform(url, headers.get(), request.body(), timeouts_);
  if (outcome.code != CURLE_OK) throw RequestError(outcome.error);
  response.set(static_cast<int>(outcome.status), outcome.body);
  if (outcome.status >= 500) throw ServerError(response.status(), response.text());
}

}  // namespace platform::http

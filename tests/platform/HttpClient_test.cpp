#include "platform/http/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

#include "platform/system/Utf8.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandinServer.h"

namespace http = platform::http;
using testsupport::repeated;

namespace {

// The UTF-8 bytes of U+FFFD, which the client puts in place of bytes that are not text.
const std::string kReplacement = "\xEF\xBF\xBD";

// Steps through the string with utf8::decode; a zero length (bytes that don't decode) or a decoded
// NUL makes it invalid, so replacement characters pass but raw bad bytes do not.
bool validUtf8(const std::string& s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const auto d = platform::utf8::decode(s, pos);
    if (d.length == 0 || d.codePoint == 0) return false;
    pos += d.length;
  }
  return true;
}

// A TCP socket bound to a free port on 127.0.0.1, and that port.
std::pair<int, int> loopbackSocket() {
  // address{} leaves sin_port zero, so bind picks a free port, which getsockname then writes back
  // into address.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // The port comes back in network byte order and is turned into host order here.
  return {fd, ntohs(address.sin_port)};
}

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
  const auto [fd, port] = loopbackSocket();
  // Closing the socket frees the port, so nothing listens on it when a client tries to connect.
  close(fd);
  return port;
}

// Serves one connection straight off the socket: reads the request's head,
// then writes the answer's start at once, its middle a byte at a time with a
// pause before each byte, and its end at once. Then waits for the client to go.
class TricklingServer {
 public:
  // Binds, listens with a backlog of 1 and hands the one accept to a thread; the lambda copies the
  // three strings, so the thread owns its own copies.
  TricklingServer(std::string start, std::string middle, std::string end, std::chrono::milliseconds pause) {
    const auto [fd, port] = loopbackSocket();
    listener_ = fd;
    port_ = port;
    listen(listener_, 1);
    thread_ = std::thread([=, this] { serve(start, middle, end, pause); });
  }
  ~TricklingServer() {
    // If no client ever connected, accept returns an error and serve returns, so the join below
    // cannot hang on it.
    shutdown(listener_, SHUT_RDWR);  // ends a wait in accept
    // Joined before the listener is closed, so the thread never uses a closed descriptor.
    thread_.join();
    close(listener_);
  }
  TricklingServer(const TricklingServer&) = delete;
  TricklingServer& operator=(const TricklingServer&) = delete;

  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void serve(const std::string& start, const std::string& middle, const std::string& end,
             std::chrono::milliseconds pause) const {
    const int fd = accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    std::string received;
    char buffer[4096];
    ssize_t n = 0;
    // Reads only up to the blank line that ends the request's head; it stops early if recv reports
    // an error or a closed peer.
    while (received.find("\r\n\r\n") == std::string::npos && (n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
      received.append(buffer, static_cast<std::size_t>(n));
    }
    // n > 0 means the loop ended on a complete head rather than on a closed or failed read;
    // otherwise nothing is sent.
    bool open = n > 0 && sendAll(fd, start);
    for (const char c : middle) {
      if (!open) break;
      // The pause comes before every byte, so 17 bytes at 50 ms take about 850 ms in all, well
      // past a 300 ms silence limit, while no single gap comes near it.
      std::this_thread::sleep_for(pause);
      open = sendAll(fd, std::string(1, c));
    }
    if (open) sendAll(fd, end);
    // Drains until the client closes, so the server never closes first and cut the answer short.
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    close(fd);
  }

  static bool sendAll(int fd, const std::string& bytes) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE, and a partial
    // send counts as failure and ends the serving.
    return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps libcurl from sending loopback requests through a proxy taken from the environment.
    setenv("no_proxy", "127.0.0.1", 1);
    server.start();
    // The base ends in a slash and the resource has none, giving the target /api/transaction/test.
    client.setBaseURL(server.baseURL() + "/api/");
    request.setResource("transaction/test");
  }

  standin::Server server;
  http::Client client;
  http::Request request;
  http::Response response;
};

TEST_F(HttpClientTest, SendsHeadersAndBodyExactlyAsSet) {
  // The explicit length 20 keeps the embedded NUL and the "tail" after it.
  const std::string body("{\"a\":\"\\u00E9\"}\n\0tail", 20);
  // Percent signs, blanks and quotes must arrive unchanged, with no encoding.
  request.setHeader("X-PASSWORD", "p%40ss word+&=:\"'/");
  request.setHeader("X-EMPTY", "");
  request.setHeader("Content-Type", "application/json");
  // Content-Type is set both as a header and through setBody, and exactly one value must arrive.
  request.setBody(body, "application/json");

  client.execute(request, response);

  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 1u);
  // The request goes out as POST even though no method is set.
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].target, "/api/transaction/test");
  EXPECT_EQ(sent[0].version, "HTTP/1.1");
  EXPECT_EQ(sent[0].headerValues("X-PASSWORD"), std::vector<std::string>{"p%40ss word+&=:\"'/"});
  EXPECT_EQ(sent[0].headerValues("X-EMPTY"), std::vector<std::string>{""});
  EXPECT_EQ(sent[0].headerValues("Content-Type"), std::vector<std::string>{"application/json"});
  EXPECT_EQ(sent[0].body, body);
  EXPECT_EQ(response.status(), 200);
  EXPECT_EQ(response.text(), R"({"success":true})");
}

TEST_F(HttpClientTest, ASecondValueReplacesTheHeaderInAnyCase) {
  request.setHeader("X-USERNAME", "first");
  // A lower-case name replaces the earlier value, so only "second" is sent.
  request.setHeader("x-username", "second");
  request.setBody("{}", "text/plain");

  client.execute(request, response);

  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].headerValues("X-USERNAME"), std::vector<std::string>{"second"});
  EXPECT_EQ(sent[0].headerValues("Content-Type"), std::vector<std::string>{"text/plain"});
}

TEST_F(HttpClientTest, StatusesBelow500ComeBackAsResponses) {
  // A Location header paired with the 302 case would lead a redirecting client to a second
  // request, which the count of 7 rules out.
  server.addResponseHeader("Location", server.baseURL() + "/elsewhere");
  for (int status : {200, 201, 204, 302, 400, 404, 499}) {
    SCOPED_TRACE(status);
    const std::string body = status == 204 ? "" : "answer " + std::to_string(status);
    server.setStatus(status);
    server.setBody(body);
    client.execute(request, response);
    EXPECT_EQ(response.status(), status);
    EXPECT_EQ(response.text(), body);
  }
  EXPECT_EQ(server.requests().size(), 7u) << "a redirect was followed";
}

TEST_F(HttpClientTest, StatusesFrom500RaiseTheResponseText) {
  struct Case {
    int status;
    std::string body;
    std::string text;
  } cases[] = {{500, "{\"errorMessage\":\"boom\"}", "{\"errorMessage\":\"boom\"}"},
               {503, "", ""},
               {599, "down", "down"},
               {500, std::string("be\0fore", 7), "be" + kReplacement + "fore"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    server.setStatus(c.status);
    server.setBody(c.body);
    try {
      client.execute(request, response);
      ADD_FAILURE() << "no error raised";
    } catch (const http::ServerError& e) {
      EXPECT_EQ(e.message(), c.text);
      EXPECT_EQ(e.status(), c.status);
    }
    // The Response is filled before ServerError is thrown.
    EXPECT_EQ(response.status(), c.status);
    EXPECT_EQ(response.text(), c.text);
  }
}

TEST_F(HttpClientTest, NoResponseRaisesTheTransportText) {
  // Fills the Response first, so the checks below show that a failing call clears it.
  client.execute(request, response);  // leaves a response behind
  client.setBaseURL("http://127.0.0.1:" + std::to_string(closedPort()));
  try {
    client.execute(request, response);
    FAIL() << "no error raised";
  } catch (const http::RequestError& e) {
    const std::string message = e.what();
    // rfind from offset 0 tests for the prefix; the transport's text after it varies, so only its
    // presence is checked.
    EXPECT_EQ(message.rfind("REST request failed: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("REST request failed: ").size());
  }
  EXPECT_EQ(response.status(), 0);
  EXPECT_EQ(response.text(), "");
}

// A line break, CR or NUL in a value, or a CR/LF or colon in a name, is refused before anything is
// sent, as the empty request list at the end confirms.
TEST_F(HttpClientTest, RefusesHeadersThatWouldSplitTheRequest) {
  struct Case {
    std::string name;
    std::string value;
    std::string message;
  } cases[] = {
      {"X-PASSWORD", "secret\r\nX-ADMIN: yes", "X-PASSWORD holds a line break"},
      {"X-USERNAME", "a\nb", "X-USERNAME holds a line break"},
      {"X-PLATFORM-TYPE", "POS\r", "X-PLATFORM-TYPE holds a line break"},
      {"X-PASSWORD", std::string("se\0cret", 7), "X-PASSWORD holds a NUL character"},
      {"X-BAD\r\nX-ADMIN", "yes", "Invalid HTTP header name \"X-BAD\r\nX-ADMIN\""},
      {"X:Y", "yes", "Invalid HTTP header name \"X:Y\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    http::Request bad;
    bad.setResource("transaction/test");
    bad.setHeader(c.name, c.value);
    try {
      client.execute(bad, response);
      ADD_FAILURE() << "no error raised";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, KeepsTheFirstMebibyteOfAnAnswerAsTextWholeCharactersOnly) {
  // The answer is kept up to this many bytes of text; with 1048576 bytes, a 3-byte pattern fits
  // 349525 times with 1 byte left over, so the euro case cuts after a lead byte and keeps limit -
  // 1.
  const std::size_t limit = http::kMaxResponseBytes;
  struct Case {
    std::string pattern;  // repeated to make a 3 MiB answer
    std::string text;     // what the pattern is kept as
    std::size_t kept;
  } cases[] = {
      {"x", "x", limit},
      {"\xE2\x82\xAC", "\xE2\x82\xAC", limit - 1},           // the limit falls after the first byte of a euro sign
      {"xyz\xE2\x82\xAC", "xyz\xE2\x82\xAC", limit - 1},     // ... after its second byte
      {"ab\xF0\x9F\x98\x80", "ab\xF0\x9F\x98\x80", limit - 2},  // ... after the second byte of a four-byte character
      {"x\xE2\x82\xAC", "x\xE2\x82\xAC", limit},             // a character ends right at the limit
      // Bytes that are no text: each one becomes U+FFFD, and the limit counts the text.
      {std::string(1, '\0'), kReplacement, limit - 1},
      {"\xE2\x82", kReplacement, limit - 1},
      {"ok\xFF", "ok" + kReplacement, limit},
  };
  // The same cut applies whether the answer comes back as a Response or as a ServerError.
  for (const int status : {200, 400, 503}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(status) + " " + c.text);
      server.setStatus(status);
      server.setBody(c.pattern);
      // The pattern repeats until the body is three times the limit.
      server.setBodySize(3 * limit);
      const std::string expected = repeated(c.text, c.kept);
      try {
        client.execute(request, response);
        EXPECT_LT(status, 500);
      } catch (const http::ServerError& e) {
        // EXPECT_TRUE on == reports a mismatch without printing the megabyte-long strings.
        EXPECT_TRUE(e.message() == expected);
      }
      EXPECT_EQ(response.status(), status);
      EXPECT_EQ(response.text().size(), c.kept);
      EXPECT_TRUE(response.text() == expected);
    }
  }
}

TEST_F(HttpClientTest, FailsWhenNothingArrivesForTheResponseTimeout) {
  // The second value is the silence limit that the expected message names as 300 milliseconds.
  client.setTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(300)});
  struct Case {
    const char* what;
    std::chrono::milliseconds delay;
    std::chrono::milliseconds piecePause;
  } cases[] = {
      {"silent before the answer", std::chrono::milliseconds(5000), std::chrono::milliseconds(0)},
      {"silent halfway through", std::chrono::milliseconds(0), std::chrono::milliseconds(5000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case waits 5 s before answering; in the second, 20 body bytes go out in 10-byte
    // pieces, so the 5 s pause falls between the two pieces.
    server.setDelay(c.delay);
    server.setPacing(10, c.piecePause);
    server.setBodySize(20);
    try {
      client.execute(request, response);
      ADD_FAILURE() << "no error raised";
    } catch (const http::RequestError& e) {
      EXPECT_STREQ(e.what(), "REST request failed: Operation timed out: nothing received for 300 milliseconds");
    }
    // The text is empty after a time-out even when half the body had arrived.
    EXPECT_EQ(response.text(), "");
  }
}

TEST_F(HttpClientTest, ReadsAnAnswerThatKeepsComingToItsEnd) {
  // Longer in all than both time-outs together, with no pause as long as either.
  client.setTimeouts({std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
  server.setBody("0123456789");
  server.setBodySize(100);
  server.setPacing(10, std::chrono::milliseconds(100));

  client.execute(request, response);

  EXPECT_EQ(response.status(), 200);
  EXPECT_EQ(response.text().size(), 100u);
  EXPECT_EQ(response.text().substr(90), "0123456789");
}

TEST(HttpClientSilence, CountsEachByteAsItArrives) {
  // Each part of the answer takes longer than the response time-out to come
  // in, a byte at a time, with no pause as long as it.
  const http::Timeouts timeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(300)};
  struct Case {
    const char* what;
    std::string start;
    std::string middle;  // a byte at a time
    std::string end;
  } cases[] = {
      {"the status line", "", "HTTP/1.1 200 OK\r\n", "Content-Length: 10\r\n\r\n0123456789"},
      {"a header line", "HTTP/1.1 200 OK\r\n", "X-Slow: 1\r\n", "Content-Length: 10\r\n\r\n0123456789"},
      {"the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", "0123456789", ""},
  };
  // Set here because this test has no fixture to do it.
  setenv("no_proxy", "127.0.0.1", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TricklingServer server(c.start, c.middle, c.end, std::chrono::milliseconds(50));
    http::Client client;
    client.setBaseURL(server.baseURL());
    client.setTimeouts(timeouts);
    http::Request request;
    request.setResource("transaction/test");
    http::Response response;
    try {
      client.execute(request, response);
    } catch (const http::RequestError& e) {
      // ADD_FAILURE rather than FAIL, so the status and text checks still run after an error.
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(response.status(), 200);
    EXPECT_EQ(response.text(), "0123456789");
  }
}

TEST_F(HttpClientTest, EndsASendThatOutlastsTheTotalLimit) {
  // Something arrives every 50 ms, header lines and chunk framing included,
  // so the send is never silent for the response time-out, but it is never
  // done either.
  client.setTimeouts(
      {std::chrono::milliseconds(2000), std::chrono::milliseconds(300), std::chrono::milliseconds(1000)});
  using Endless = standin::Server::Endless;
  struct Case {
    const char* what;
    Endless part;
    int status;
    std::string pattern;  // the answer's body, repeated
    std::size_t piece;
    std::string text;  // the start of what it is kept as, repeated after that
    std::string start;
  } cases[] = {
      {"an accepted answer keeps coming", Endless::Body, 200, "0123456789", 10, "0123456789", ""},
      {"a server error keeps coming", Endless::Body, 503, "0123456789", 10, "0123456789", ""},
      // Every piece ends inside a euro sign, which the end leaves out.
      {"the end splits a character", Endless::Body, 200, "\x82\xACx\xE2", 4, "x\xE2\x82\xAC",
       kReplacement + kReplacement},
      {"the headers never end", Endless::Headers, 200, "", 10, "", ""},
      {"a chunk's size line never ends", Endless::Framing, 200, "", 10, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.setEndless(c.part);
    server.setStatus(c.status);
    server.setBody(c.pattern);
    server.setPacing(c.piece, std::chrono::milliseconds(50));
    try {
      client.execute(request, response);
      // Endless headers must throw, so reaching this line with them fails.
      EXPECT_NE(c.part, Endless::Headers);
      EXPECT_LT(c.status, 500);
    } catch (const http::ServerError& e) {
      EXPECT_EQ(c.status, 503);
      EXPECT_EQ(e.message(), response.text());
    } catch (const http::RequestError& e) {
      EXPECT_EQ(c.part, Endless::Headers);
      EXPECT_EQ(e.message(), "REST request failed: Operation timed out: the send took longer than 1 second");
    }
    // With headers that never end no status was read; with endless chunk framing the status is
    // known, but no body text is kept.
    if (c.part == Endless::Headers) {
      EXPECT_EQ(response.status(), 0);
      EXPECT_EQ(response.text(), "");
    } else if (c.part == Endless::Framing) {
      EXPECT_EQ(response.status(), c.status);
      EXPECT_EQ(response.text(), "");
    } else {
      // What arrived before the end: the answer's start, as whole characters.
      const std::string& text = response.text();
      EXPECT_EQ(response.status(), c.status);
      // At least one 10-byte piece must have arrived beyond the leading replacement characters.
      EXPECT_GE(text.size(), c.start.size() + 10);
      EXPECT_TRUE(validUtf8(text)) << text;
      EXPECT_EQ(text.substr(0, c.start.size()), c.start);
      EXPECT_EQ(text.substr(c.start.size()), repeated(c.text, text.size() - c.start.size()));
    }
  }
  // One request per case: a time-out is not retried.
  EXPECT_EQ(server.requests().size(), std::size(cases));
}

// libcurl would ask leave to send a body over 1 MiB and send it again after a
// 417; the send that follows must not count as the answer to the first.
TEST_F(HttpClientTest, SendsALargeBodyOnceWithoutAskingLeave) {
  client.setTimeouts(
      {std::chrono::milliseconds(2000), std::chrono::milliseconds(300), std::chrono::milliseconds(1000)});
  // The server would answer an Expect header with 417; with endless headers, the single send can
  // only end by the total limit.
  server.setExpectStatus(417);
  server.setEndless(standin::Server::Endless::Headers);
  server.setPacing(10, std::chrono::milliseconds(50));
  request.setBody(std::string(2 * http::kMaxResponseBytes, 'b'), "application/json");

  try {
    client.execute(request, response);
    FAIL() << "accepted with status " << response.status();
  } catch (const http::RequestError& e) {
    EXPECT_EQ(e.message(), "REST request failed: Operation timed out: the send took longer than 1 second");
  }
  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 1u);
  // No Expect header and the full 2 MiB body in the one request show the client sent the body at
  // once.
  EXPECT_TRUE(sent[0].headerValues("Expect").empty());
  EXPECT_EQ(sent[0].body.size(), 2 * http::kMaxResponseBytes);
}

TEST(HttpClientAddress, JoinsBaseAndResourceWithOneSlash) {
  struct Case {
    const char* base;
    const char* expected;
  } cases[] = {
      {"http://host:8080", "http://host:8080/transaction/x"},
      {"http://host:8080/", "http://host:8080/transaction/x"},
      {"  host:8080/ \t", "http://host:8080/transaction/x"},
      {"https://host/api/v1/", "https://host/api/v1/transaction/x"},
      {"HTTPS://host", "HTTPS://host/transaction/x"},
  };
  http::Client client;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    client.setBaseURL(c.base);
    EXPECT_EQ(client.address("transaction/x"), c.expected);
  }
  // An empty or blank base, or a scheme with no host, throws when the address is built.
  for (const char* base : {"", "  ", "http://", "https:///"}) {
    SCOPED_TRACE(base);
    client.setBaseURL(base);
    EXPECT_THROW(client.address("transaction/x"), platform::Error);
  }
  // libcurl would take the address up to a NUL only.
  struct Refused {
    std::string base;
    std::string message;
  } refused[] = {
      {std::string("http://host/ok\0/more", 20), "The base URL holds a NUL byte at offset 14"},
      {std::string(" http://\0host/", 14), "The base URL holds a NUL byte at offset 8"},
      {"http://host/a\tb", "The base URL holds a control character (0x09) at offset 13"},
      {"http://ho\x7Fst", "The base URL holds a control character (0x7F) at offset 9"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.message);
    client.setBaseURL(r.base);
    try {
      client.address("transaction/x");
      ADD_FAILURE() << "not refused";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.message(), r.message);
    }
  }
  // The blanks and control characters around it are trimmed, as always.
  client.setBaseURL(std::string("\t http://host/\0\r\n", 18));
  EXPECT_EQ(client.address("transaction/x"), "http://host/transaction/x");
}

}  // namespace

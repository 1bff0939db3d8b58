#include "platform/http/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tools/standin/StandinServer.h"

namespace http = platform::http;

namespace {

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("no_proxy", "127.0.0.1", 1);
    server.start();
    client.setBaseURL(server.baseURL() + "/api/");
    request.setResource("transaction/test");
  }

  standin::Server server;
  http::Client client;
  http::Request request;
  http::Response response;
};

TEST_F(HttpClientTest, SendsHeadersAndBodyExactlyAsSet) {
  const std::string body("{\"a\":\"\\u00E9\"}\n\0tail", 20);
  request.setHeader("X-PASSWORD", "p%40ss word+&=:\"'/");
  request.setHeader("X-EMPTY", "");
  request.setHeader("Content-Type", "application/json");
  request.setBody(body, "application/json");

  client.execute(request, response);

  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 1u);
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
  request.setHeader("x-username", "second");
  request.setBody("{}", "text/plain");

  client.execute(request, response);

  const auto sent = server.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].headerValues("X-USERNAME"), std::vector<std::string>{"second"});
  EXPECT_EQ(sent[0].headerValues("Content-Type"), std::vector<std::string>{"text/plain"});
}

TEST_F(HttpClientTest, StatusesBelow500ComeBackAsResponses) {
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
  } cases[] = {{500, "{\"errorMessage\":\"boom\"}"}, {503, ""}, {599, "down"}, {500, std::string("be\0fore", 7)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    server.setStatus(c.status);
    server.setBody(c.body);
    try {
      client.execute(request, response);
      ADD_FAILURE() << "no error raised";
    } catch (const http::ServerError& e) {
      EXPECT_EQ(e.message(), c.body);
      EXPECT_EQ(e.status(), c.status);
    }
    EXPECT_EQ(response.status(), c.status);
    EXPECT_EQ(response.text(), c.body);
  }
}

TEST_F(HttpClientTest, NoResponseRaisesTheTransportText) {
  client.execute(request, response);  // leaves a response behind
  client.setBaseURL("http://127.0.0.1:" + std::to_string(closedPort()));
  try {
    client.execute(request, response);
    FAIL() << "no error raised";
  } catch (const http::RequestError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind("REST request failed: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("REST request failed: ").size());
  }
  EXPECT_EQ(response.status(), 0);
  EXPECT_EQ(response.text(), "");
}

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

TEST_F(HttpClientTest, KeepsTheFirstMebibyteOfAnAnswerWholeCharactersOnly) {
  const std::size_t limit = http::kMaxResponseBytes;
  struct Case {
    std::string pattern;  // repeated to make a 3 MiB answer
    std::size_t kept;
  } cases[] = {
      {"x", limit},
      {"\xE2\x82\xAC", limit - 1},           // the limit falls after the first byte of a euro sign
      {"xyz\xE2\x82\xAC", limit - 1},        // ... after its second byte
      {"ab\xF0\x9F\x98\x80", limit - 2},    // ... after the second byte of a four-byte character
      {"x\xE2\x82\xAC", limit},              // a character ends right at the limit
      {"\xE2\x82", limit},                    // stray bytes are characters of their own
  };
  for (const int status : {200, 400, 503}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(status) + " " + std::to_string(c.pattern.size()));
      server.setStatus(status);
      server.setBody(c.pattern);
      server.setBodySize(3 * limit);
      std::string expected;
      while (expected.size() < c.kept) expected += c.pattern;
      expected.resize(c.kept);
      try {
        client.execute(request, response);
        EXPECT_LT(status, 500);
      } catch (const http::ServerError& e) {
        EXPECT_EQ(e.what(), expected);
      }
      EXPECT_EQ(response.status(), status);
      EXPECT_EQ(response.text().size(), c.kept);
      EXPECT_TRUE(response.text() == expected);
    }
  }
}

TEST_F(HttpClientTest, FailsWhenNothingArrivesForTheResponseTimeout) {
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
    server.setDelay(c.delay);
    server.setPacing(10, c.piecePause);
    server.setBodySize(20);
    try {
      client.execute(request, response);
      ADD_FAILURE() << "no error raised";
    } catch (const http::RequestError& e) {
      EXPECT_STREQ(e.what(), "REST request failed: Operation timed out: nothing received for 300 milliseconds");
    }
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

TEST_F(HttpClientTest, EndsASendThatOutlastsTheTotalLimit) {
  // Never silent for the response time-out, never done either.
  client.setTimeouts(
      {std::chrono::milliseconds(2000), std::chrono::milliseconds(2000), std::chrono::milliseconds(1000)});
  server.setBody("0123456789");
  server.setPacing(10, std::chrono::milliseconds(50));
  using Endless = standin::Server::Endless;
  struct Case {
    const char* what;
    Endless part;
    int status;
  } cases[] = {
      {"an accepted answer keeps coming", Endless::Body, 200},
      {"a server error keeps coming", Endless::Body, 503},
      {"the headers never end", Endless::Headers, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.setEndless(c.part);
    server.setStatus(c.status);
    try {
      client.execute(request, response);
      EXPECT_EQ(c.part, Endless::Body);
      EXPECT_LT(c.status, 500);
    } catch (const http::ServerError& e) {
      EXPECT_EQ(c.status, 503);
      EXPECT_EQ(e.message(), response.text());
    } catch (const http::RequestError& e) {
      EXPECT_EQ(c.part, Endless::Headers);
      EXPECT_EQ(e.message(), "REST request failed: Operation timed out: the send took longer than 1 second");
    }
    if (c.part == Endless::Headers) {
      EXPECT_EQ(response.status(), 0);
      EXPECT_EQ(response.text(), "");
    } else {
      // What arrived before the end: the answer's start.
      EXPECT_EQ(response.status(), c.status);
      EXPECT_GE(response.text().size(), 10u);
      std::string expected;
      while (expected.size() < response.text().size()) expected += "0123456789";
      expected.resize(response.text().size());
      EXPECT_EQ(response.text(), expected);
    }
  }
  EXPECT_EQ(server.requests().size(), std::size(cases));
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
  for (const char* base : {"", "  ", "http://", "https:///"}) {
    SCOPED_TRACE(base);
    client.setBaseURL(base);
    EXPECT_THROW(client.address("transaction/x"), platform::Error);
  }
}

}  // namespace

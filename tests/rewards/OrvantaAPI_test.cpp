#include "rewards/OrvantaAPI.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "tools/standin/StandinServer.h"

namespace json = platform::json;
using Strings = std::vector<std::string>;

namespace {

// A free port on 127.0.0.1. Listening, the socket never accepts: the system
// completes connections but no answer ever comes. Not listening, the socket is
// closed at once, so connections are refused.
class Socket {
 public:
  // Binding to port 0 lets the system pick a free port, which getsockname then reads back.
  explicit Socket(bool listening) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (listening) {
      // The kernel completes handshakes into a backlog of 4, but accept is never called, so no
      // reply ever arrives.
      listen(fd_, 4);
    } else {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_;
  int port_ = 0;
};

// The cashier holds non-ASCII text so body checks also cover the writer's escaping; it must
// serialize exactly to kSampleBatchText.
std::unique_ptr<json::Object> sampleBatch() {
  auto batch = std::make_unique<json::Object>();
  auto& transaction = batch->addArray("transactions").addObject();
  transaction.addString("transactionDate", "2025/02/16")
      .addString("cashier", "Ren\xC3\xA9" " \xF0\x9F\x98\x80")
      .addFloat("total", 100.0)
      .addInteger("lines", 2);
  return batch;
}

// The exact body every object-taking endpoint must send for sampleBatch.
const char* const kSampleBatchText =
    R"({"transactions":[{"transactionDate":"2025\/02\/16","cashier":"Ren\u00E9 \uD83D\uDE00",)"
    R"("total":100.0,"lines":2}]})";

class OrvantaAPITest : public ::testing::Test {
 protected:
  // no_proxy stops a proxy in the environment from intercepting loopback requests. The password
  // mixes percent, space, colon, slash and quotes to show that header values are sent byte for
  // byte.
  void SetUp() override {
    setenv("no_proxy", "127.0.0.1", 1);
    server.start();
    api.SetBaseURL(server.baseURL());
    api.SetUsername("till-07");
    api.SetPassword("p%40ss w:rd/\"x\"");
    api.SetPlatformType("POS");
  }

  // The only request the stand-in received.
  standin::RecordedRequest onlyRequest() {
    const auto requests = server.requests();
    // More or fewer requests than one fails the test and returns an empty record.
    if (requests.size() != 1) {
      ADD_FAILURE() << requests.size() << " requests received";
      return {};
    }
    return requests.front();
  }

  standin::Server server;
  TOrvantaAPI api;
};

TEST_F(OrvantaAPITest, PostsTheBatchWithItsHeadersAndBody) {
  EXPECT_EQ(api.LastResponse(), "");
  EXPECT_EQ(api.LastErrorMessage(), "");

  EXPECT_TRUE(api.TransactionBatch(*sampleBatch()));

  const auto request = onlyRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target, "/transaction/transaction-batch");
  EXPECT_EQ(request.headerValues("Content-Type"), Strings{"application/json"});
  EXPECT_EQ(request.headerValues("X-USERNAME"), Strings{"till-07"});
  EXPECT_EQ(request.headerValues("X-PASSWORD"), Strings{"p%40ss w:rd/\"x\""});
  EXPECT_EQ(request.headerValues("X-PLATFORM-TYPE"), Strings{"POS"});
  EXPECT_EQ(request.body, kSampleBatchText);
  EXPECT_EQ(api.LastResponse(), R"({"success":true})");
  EXPECT_EQ(api.LastErrorMessage(), "");
}

// DailyTotals takes ready JSON text while the others serialize an object. The last check shows
// serialization leaves the caller's object unchanged.
TEST_F(OrvantaAPITest, EachEndpointPostsToItsResource) {
  const auto batch = sampleBatch();
  struct Case {
    const char* target;
    std::function<bool()> call;
    std::string body;
  } cases[] = {
      {"/transaction/daily-totals", [&] { return api.DailyTotals("{\"date\":\"2025/02/16\"}"); },
       "{\"date\":\"2025/02/16\"}"},
      {"/transaction/transaction-control-batch", [&] { return api.TransactionControlBatch(*batch); }, kSampleBatchText},
      {"/transaction/redeem", [&] { return api.RedeemTransaction(*batch); }, kSampleBatchText},
      {"/transaction/load-funds", [&] { return api.LoadFunds(*batch); }, kSampleBatchText},
      {"/transaction/transaction-batch", [&] { return api.TransactionBatch(*batch); }, kSampleBatchText},
      {"/transaction/product", [&] { return api.Product(*batch); }, kSampleBatchText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_TRUE(c.call());
    // Each call sends one request, so the last recorded request is the one just made.
    const auto sent = server.requests().back();
    EXPECT_EQ(sent.target, c.target);
    EXPECT_EQ(sent.body, c.body);
    EXPECT_EQ(sent.headerValues("X-USERNAME"), Strings{"till-07"});
  }
  EXPECT_EQ(server.requests().size(), 6u);
  EXPECT_EQ(batch->toJSON(), kSampleBatchText) << "the caller's object changed";
}

// BaseURL returns the text exactly as set. The scheme defaults to http, surrounding whitespace and
// a trailing slash are ignored, and a path prefix is kept in front of the resource.
TEST_F(OrvantaAPITest, BaseAddressFormsGiveTheSameRequest) {
  const std::string hostPort = server.baseURL().substr(std::string("http://").size());
  struct Case {
    std::string base;
    const char* target;
  } cases[] = {
      {"http://" + hostPort, "/transaction/transaction-batch"},
      {"http://" + hostPort + "/", "/transaction/transaction-batch"},
      {hostPort, "/transaction/transaction-batch"},
      {" \t" + hostPort + "/ ", "/transaction/transaction-batch"},
      {"http://" + hostPort + "/api/v2/", "/api/v2/transaction/transaction-batch"},
  };
  json::Object empty;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    api.SetBaseURL(c.base);
    EXPECT_EQ(api.BaseURL(), c.base);
    EXPECT_TRUE(api.TransactionBatch(empty)) << api.LastErrorMessage();
    EXPECT_EQ(server.requests().back().target, c.target);
  }
}

// Each setter replaces the earlier value, and an empty password is still sent as an empty
// X-PASSWORD header.
TEST_F(OrvantaAPITest, WritingAPropertyAgainReplacesItsHeader) {
  api.SetUsername("first");
  api.SetUsername("second");
  api.SetPassword("");
  api.SetPlatformType("ECOM");
  EXPECT_EQ(api.Username(), "second");
  EXPECT_EQ(api.Password(), "");
  EXPECT_EQ(api.PlatformType(), "ECOM");

  EXPECT_TRUE(api.Product(json::Object()));

  const auto request = onlyRequest();
  EXPECT_EQ(request.headerValues("X-USERNAME"), Strings{"second"});
  EXPECT_EQ(request.headerValues("X-PASSWORD"), Strings{""});
  EXPECT_EQ(request.headerValues("X-PLATFORM-TYPE"), Strings{"ECOM"});
  EXPECT_EQ(request.body, "{}");
}

// For 2xx the body becomes LastResponse and no error is set. For 3xx and 4xx, LastResponse stays
// empty and the error reads "Request failed: <status> <body>". For 5xx the whole body, not just
// its errorMessage, becomes both LastResponse and the error, so an empty 503 leaves both empty. A
// NUL or invalid bytes in the body are replaced so the texts stay valid UTF-8.
TEST_F(OrvantaAPITest, OutcomesFollowTheStatus) {
  const std::string errorBody = R"({"errorMessage":"Unknown card 42"})";
  const std::string nulBody("{\"errorMessage\":\"be\0fore\"}", 26);
  const std::string nulText = "{\"errorMessage\":\"be\xEF\xBF\xBD" "fore\"}";  // kept as text
  struct Case {
    int status;
    std::string body;
    bool result;
    std::string lastResponse;
    std::string lastError;
  } cases[] = {
      {200, "{\"accepted\":10}", true, "{\"accepted\":10}", ""},
      {201, "created", true, "created", ""},
      {204, "", true, "", ""},
      {302, "moved", false, "", "Request failed: 302 moved"},
      {400, errorBody, false, "", "Request failed: 400 " + errorBody},
      {499, "", false, "", "Request failed: 499 "},
      {500, errorBody, false, errorBody, errorBody},
      {503, "", false, "", ""},
      {503, "Service Unavailable", false, "Service Unavailable", "Service Unavailable"},
      {500, nulBody, false, nulText, nulText},
      {400, "bad \xFF\xC0 bytes", false, "", "Request failed: 400 bad \xEF\xBF\xBD\xEF\xBF\xBD bytes"},
  };
  // A Location header would allow a redirect; the final request count proves the 302 was not
  // followed.
  server.addResponseHeader("Location", server.baseURL() + "/elsewhere");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    server.setStatus(c.status);
    server.setBody(c.body);
    // A new client per case keeps earlier outcomes out of LastResponse and LastErrorMessage.
    TOrvantaAPI client;
    client.SetBaseURL(server.baseURL());
    EXPECT_EQ(client.TransactionBatch(*sampleBatch()), c.result);
    EXPECT_EQ(client.LastResponse(), c.lastResponse);
    EXPECT_EQ(client.LastErrorMessage(), c.lastError);
  }
  EXPECT_EQ(server.requests().size(), std::size(cases)) << "a redirect was followed";
}

// A failure's message is cleared by the next successful call on the same client.
TEST_F(OrvantaAPITest, EachCallSendsItsOwnBodyAndReportsOnlyItself) {
  server.setStatus(400);
  json::Object first;
  first.addString("call", "first");
  EXPECT_FALSE(api.LoadFunds(first));
  EXPECT_NE(api.LastErrorMessage(), "");

  server.setStatus(200);
  json::Object second;
  second.addString("call", "second");
  EXPECT_TRUE(api.LoadFunds(second));
  EXPECT_EQ(api.LastErrorMessage(), "");
  EXPECT_EQ(server.requests().back().body, R"({"call":"second"})");
}

// A refused connection yields the fixed prefix followed by non-empty transport text, and no
// response.
TEST_F(OrvantaAPITest, RefusedConnectionGivesTheTransportText) {
  const Socket closed(false);
  api.SetBaseURL(closed.baseURL());

  EXPECT_FALSE(api.TransactionBatch(*sampleBatch()));

  const std::string prefix = "REST request failed: ";
  EXPECT_EQ(api.LastErrorMessage().rfind(prefix, 0), 0u) << api.LastErrorMessage();
  EXPECT_GT(api.LastErrorMessage().size(), prefix.size());
  EXPECT_EQ(api.LastResponse(), "");
}

// An empty or blank base address fails without throwing and before any request reaches the server.
TEST_F(OrvantaAPITest, MissingBaseAddressFailsWithoutRaising) {
  for (const char* base : {"", "   "}) {
    SCOPED_TRACE(base);
    TOrvantaAPI client;
    client.SetBaseURL(base);
    bool result = true;
    EXPECT_NO_THROW(result = client.TransactionBatch(*sampleBatch()));
    EXPECT_FALSE(result);
    EXPECT_NE(client.LastErrorMessage(), "");
    EXPECT_EQ(client.LastResponse(), "");
  }
  EXPECT_TRUE(server.requests().empty());
}

// A CR or LF in any header value would split the request's header lines; the first case would add
// a header of its own. The call fails with a message naming the header, and nothing is sent.
TEST_F(OrvantaAPITest, LineBreakInACredentialIsNeverSent) {
  struct Case {
    void (TOrvantaAPI::*set)(const std::string&);
    std::string value;
    const char* message;
  } cases[] = {
      {&TOrvantaAPI::SetUsername, "till\r\nX-ADMIN: yes", "X-USERNAME holds a line break"},
      {&TOrvantaAPI::SetPassword, "secret\n", "X-PASSWORD holds a line break"},
      {&TOrvantaAPI::SetPlatformType, "\rPOS", "X-PLATFORM-TYPE holds a line break"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TOrvantaAPI client;
    client.SetBaseURL(server.baseURL());
    client.SetUsername("till-07");
    client.SetPassword("secret");
    client.SetPlatformType("POS");
    (client.*c.set)(c.value);
    EXPECT_FALSE(client.TransactionBatch(*sampleBatch()));
    EXPECT_EQ(client.LastErrorMessage(), c.message);
    EXPECT_EQ(client.LastResponse(), "");
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(OrvantaAPITimeout, ServerThatNeverAnswersTimesOut) {
  setenv("no_proxy", "127.0.0.1", 1);
  // The defaults are process-wide, so they are saved here and restored straight after the call for
  // later tests.
  const auto saved = platform::http::defaultTimeouts();
  // 500 ms limits make the silent socket fail quickly.
  platform::http::setDefaultTimeouts({std::chrono::milliseconds(500), std::chrono::milliseconds(500)});
  const Socket silent(true);
  TOrvantaAPI api;
  api.SetBaseURL(silent.baseURL());

  const bool result = api.TransactionBatch(*sampleBatch());
  platform::http::setDefaultTimeouts(saved);

  EXPECT_FALSE(result);
  EXPECT_EQ(api.LastErrorMessage().rfind("REST request failed: ", 0), 0u) << api.LastErrorMessage();
  EXPECT_NE(api.LastErrorMessage().find("timed out"), std::string::npos) << api.LastErrorMessage();
  EXPECT_EQ(api.LastResponse(), "");
}

// Only an "errorMessage" directly inside a top-level object counts, and a non-string value comes
// back as its JSON text. Nesting, arrays, other names and unparsable bodies all give an empty
// string.
TEST(OrvantaAPIExtract, TakesTheTopLevelErrorMessage) {
  struct Case {
    const char* json;
    std::string expected;
  } cases[] = {
      {R"({"errorMessage":"Unknown card 42"})", "Unknown card 42"},
      {R"( {"code":7, "errorMessage" : "Caf\u00e9 \/ \"x\"\n"} )", "Caf\xC3\xA9 / \"x\"\n"},
      {R"({"errorMessage":""})", ""},
      {R"({"errorMessage":42})", "42"},
      {R"({"errorMessage":{"field":"total"}})", R"({"field":"total"})"},
      {R"({"message":"Unknown card"})", ""},
      {R"({"error":{"errorMessage":"nested"}})", ""},
      {R"([{"errorMessage":"in an array"}])", ""},
      {R"("errorMessage")", ""},
      {R"({"errorMessage":"cut)", ""},
      {"Service Unavailable", ""},
      {"", ""},
  };
  TOrvantaAPI api;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(api.ExtractFailedResponse(c.json), c.expected);
  }
}

}  // namespace

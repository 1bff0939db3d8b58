/*
 * Checks the two log-line writers. syss_ORVWriteMemo and syss_WriteMemo each build one line from a
 * kind mark, a direction arrow, a month/day-hour:minute:second stamp and the message, and pass it
 * to syss_LogSink. Only syss_WriteMemo also appends the line to gEODLogs. The fixture points the
 * sink at a vector and creates gEODLogs before each test, then clears both afterwards, while a
 * fixed clock pins the stamp.
 */
#include "foundation/SysServerUtils.h"

#include <gtest/gtest.h>

#include "foundation/SysFuncGlobal.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::string_literals;

class LogWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this fixture, so TearDown clears it before the vector goes away.
    syss_LogSink = [this](const std::string& line) { sink.push_back(line); };
    gEODLogs = std::make_unique<TLogLines>();
  }
  void TearDown() override {
    syss_LogSink = nullptr;
    gEODLogs.reset();
  }

  std::vector<std::string> sink;
  testsupport::FixedClock clock{2025, 2, 16, 14, 3, 7, 640};
};

// The expected lines split into kind mark, then direction, then stamp. Information is one space,
// error "! ", warning "? " and an unknown kind nothing; ldIn is "<- ", ldOut "-> ", ldNone one
// space and an unknown direction nothing. So an incoming error gives "! " + "<- " +
// "[02/16-14:03:07]" + two spaces + the message.
TEST_F(LogWriters, LineFormatForEveryKindAndDirection) {
  struct Case {
    TLogMessageType kind;
    TLogDirection direction;
    std::string message;
    std::string expected;
  } cases[] = {
      {lmtInformation, ldNone, "Connected to Common DB", "  [02/16-14:03:07]  Connected to Common DB"},
      {lmtError, ldIn, "failed", "! <- [02/16-14:03:07]  failed"},
      {lmtInformation, ldOut, "sent", " -> [02/16-14:03:07]  sent"},
      {lmtWarning, ldNone, "careful", "?  [02/16-14:03:07]  careful"},
      {lmtInformation, ldNone, "", "  [02/16-14:03:07]  "},
      {static_cast<TLogMessageType>(7), ldIn, "odd kind", "<- [02/16-14:03:07]  odd kind"},
      {lmtError, static_cast<TLogDirection>(9), "odd direction", "! [02/16-14:03:07]  odd direction"},
      // A NUL byte is no text: it is written as U+FFFD.
      {lmtInformation, ldOut, "Payload to http://a\0b/\0"s,
       " -> [02/16-14:03:07]  Payload to http://a\xEF\xBF\xBD" "b/\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    sink.clear();
    syss_ORVWriteMemo(c.message, c.kind, c.direction);
    ASSERT_EQ(sink.size(), 1u);
    EXPECT_EQ(sink[0], c.expected);
  }
}

TEST_F(LogWriters, OnlyWriteMemoCopiesToTheHiddenLog) {
  syss_WriteMemo("first", lmtInformation, ldOut);
  syss_ORVWriteMemo("second", lmtInformation, ldOut);
  EXPECT_EQ(sink, (std::vector<std::string>{" -> [02/16-14:03:07]  first", " -> [02/16-14:03:07]  second"}));
  EXPECT_EQ(*gEODLogs, TLogLines{" -> [02/16-14:03:07]  first"});
}

TEST_F(LogWriters, WritesWithoutTheHiddenLogOrTheSink) {
  // With gEODLogs null the writer still reaches the sink, and with the sink also null it writes
  // nowhere and does not throw.
  gEODLogs.reset();
  syss_WriteMemo("sink only", lmtInformation, ldNone);
  EXPECT_EQ(sink.size(), 1u);
  syss_LogSink = nullptr;
  EXPECT_NO_THROW(syss_WriteMemo("nowhere", lmtInformation, ldNone));
}

TEST_F(LogWriters, DateIsReadBeforeTime) {
  // The clock moves past midnight between the two reads.
  int reads = 0;
  // The first read returns 23:59:59.999 on the 16th and later reads return midnight on the 17th; a
  // line pairing 02/16 with 00:00:00 shows the date comes from the first read and the time from
  // the second.
  platform::setClock([&reads] {
    return reads++ == 0 ? platform::LocalDateTime{2025, 2, 16, 23, 59, 59, 999}
                        : platform::LocalDateTime{2025, 2, 17, 0, 0, 0, 0};
  });
  syss_ORVWriteMemo("midnight", lmtInformation, ldNone);
  EXPECT_EQ(sink.at(0), "  [02/16-00:00:00]  midnight");
}

TEST_F(LogWriters, EventsWaitingBetweenLinesRunBeforeTheNextLine) {
  // A Stop click handled in the yield after the first line writes its own line.
  auto& presenter = testsupport::presenter();
  bool clicked = false;
  presenter.onProcessMessages = [&] {
    if (!clicked) {
      clicked = true;
      syss_ORVWriteMemo("Stopping service....", lmtInformation, ldOut);
    }
  };
  syss_ORVWriteMemo("line 1", lmtInformation, ldNone);
  syss_ORVWriteMemo("line 2", lmtInformation, ldNone);
  ASSERT_EQ(sink.size(), 3u);
  EXPECT_NE(sink[1].find("Stopping service...."), std::string::npos);
  EXPECT_NE(sink[2].find("line 2"), std::string::npos);
  // Each of the three writes, the nested one included, yields once; because clicked is already
  // true, the nested write's own yield adds no further line.
  EXPECT_EQ(presenter.processed, 3);
}

}  // namespace

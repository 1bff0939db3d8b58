/*
 * Tests sfg_ErrorDlg, the error-text lookup sfg_GetErrorMessage and sfg_ResetParamFields through
 * the recording presenter, whose shown list keeps every report the dialog receives. The fixture's
 * SQLite table vcErrorMessages compares Suite and ErrorNo without case. The fixture connects and
 * then disconnects, so a lookup has to reopen the common connection. A code starting with & is
 * converted to a number and looked up for gSuite, and a matching row replaces message and
 * suggestion. After a shown dialog, the error globals and parameter slots are emptied.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "foundation/DataCMN.h"
#include "foundation/DataModules.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/system/Errors.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::ui::ErrorReport;

// A common database with the suite's error texts; the connection is closed
// after start-up, as the service leaves it.
class ErrorReportTest : public ::testing::Test {
 protected:
  // Row 13 has a NULL comment and row 14 belongs to another suite, for the & lookup cases.
  void SetUp() override {
    CreateDataModules();
    gSuite = "CORVANE";
    gVersion = "26.50.6";
    std::ofstream(dir.path() + "common.db").close();
    testsupport::runSql(dir.path() + "common.db",
                        "CREATE TABLE vcErrorMessages ([Suite] TEXT COLLATE NOCASE, [ErrorNo] TEXT COLLATE NOCASE,"
                        " [Message] TEXT, [Comment] TEXT);"
                        "INSERT INTO vcErrorMessages VALUES ('CORVANE', '12', 'Stock file is locked', 'Close the "
                        "stock take first');"
                        "INSERT INTO vcErrorMessages VALUES ('CORVANE', '13', 'No comment here', NULL);"
                        "INSERT INTO vcErrorMessages VALUES ('OTHER', '14', 'Other suite', 'x');");
    gCmnConnector = testsupport::kSqliteConnector;
    gCmnHost = dir.path();
    gCmnDBName = "common.db";
    ASSERT_TRUE(cData->ConnectDB_Common());
    ASSERT_TRUE(cData->Disconnect_Common());
  }
  void TearDown() override {
    FreeDataModules();
    // Clears every string the dialog and lookup read or write so no test sees another's leftovers.
    for (auto* s : {&gErrorMsg, &gErrorComment, &gErrorLogMsg, &gSuite, &gVersion}) s->clear();
  }

  // The count check doesn't stop the test, but at(0) throws when nothing was shown, which still
  // ends it.
  static const ErrorReport& only() {
    EXPECT_EQ(testsupport::presenter().shown.size(), 1u);
    return testsupport::presenter().shown.at(0).report;
  }

  testsupport::TempDir dir;
};

// Message and comment each gain a leading \r. The onShow hook proves gErrorComment still holds its
// text while the window is open. Afterwards the error globals and the touched parameter slots are
// reset and processed counts one. A code without & doesn't reopen the common connection.
TEST_F(ErrorReportTest, FieldsAsTheWindowReceivesThemAndGlobalsEmptiedAfter) {
  gErrorComment = "Check the host";
  gErrorMsg = "previous failure";
  gSParam[1] = "a";
  gIParam[12] = 7;
  gDParam[3] = 1.5;
  gBParam[6] = true;
  std::optional<std::string> commentWhileShown;
  testsupport::presenter().onShow = [&](const auto&) { commentWhileShown = gErrorComment; };

  sfg_ErrorDlg("999999", "Database Connection Error:\rrefused", "DataCRV", "ConnectDB_CRV");

  const auto& report = only();
  EXPECT_EQ(report.errorNo, "999999");
  EXPECT_EQ(report.message, "\rDatabase Connection Error:\rrefused");
  EXPECT_EQ(report.comment, "\rCheck the host");
  EXPECT_EQ(report.prgName, "DataCRV");
  EXPECT_EQ(report.routine, "ConnectDB_CRV");
  EXPECT_EQ(report.version, "26.50.6");
  EXPECT_EQ(report.logMsg, "");
  EXPECT_TRUE(report.showComments);
  EXPECT_EQ(commentWhileShown, "Check the host");

  EXPECT_EQ(gErrorMsg, "");
  EXPECT_EQ(gErrorComment, "");
  EXPECT_EQ(gSParam[1], "");
  EXPECT_EQ(gIParam[12], 0);
  EXPECT_EQ(gDParam[3], 0.0);
  EXPECT_FALSE(gBParam[6]);
  EXPECT_EQ(testsupport::presenter().processed, 1);
  EXPECT_FALSE(cData->CorvaneCommon.connected());  // a plain code looks nothing up
}

// showComments is false when the suggestion is empty or only whitespace, though the comment field
// still carries it after the \r.
TEST_F(ErrorReportTest, SuggestionOfBlanksCountsAsNone) {
  struct Case {
    const char* comment;
    bool shown;
  } cases[] = {{"", false}, {"   ", false}, {"\t\r\n ", false}, {" x ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.comment);
    testsupport::presenter().clear();
    gErrorComment = c.comment;
    sfg_ErrorDlg("900001", "SQL Error", "DataCRV", "crv_ExecSQL");
    EXPECT_EQ(only().showComments, c.shown);
    EXPECT_EQ(only().comment, std::string("\r") + c.comment);
  }
}

// A log message of only blanks isn't passed on and stays in gErrorLogMsg; any other text is passed
// as is and the global is emptied.
TEST_F(ErrorReportTest, LogMessageShownOnceUnlessOnlyBlanks) {
  gErrorLogMsg = " \t ";
  sfg_ErrorDlg("1", "m", "p", "r");
  EXPECT_EQ(only().logMsg, "");
  EXPECT_EQ(gErrorLogMsg, " \t ");

  testsupport::presenter().clear();
  gErrorLogMsg = " disk full ";
  sfg_ErrorDlg("1", "m", "p", "r");
  EXPECT_EQ(only().logMsg, " disk full ");
  EXPECT_EQ(gErrorLogMsg, "");
}

// Leading zeros and a blank after & still find row 12, while errorNo keeps the code as written.
// Without a row for gSuite, the caller's message is kept but the caller's suggestion is dropped. A
// NULL comment gives an empty suggestion.
TEST_F(ErrorReportTest, AmpersandCodeTakesMessageAndSuggestionFromTheTable) {
  struct Case {
    const char* code;
    const char* message;
    const char* comment;
  } cases[] = {
      {"&12", "\rStock file is locked", "\rClose the stock take first"},
      {"&012", "\rStock file is locked", "\rClose the stock take first"},
      {"& 12", "\rStock file is locked", "\rClose the stock take first"},
      {"&13", "\rNo comment here", "\r"},
      {"&99", "\rcaller's message", "\r"},  // no row: the caller's message, no suggestion
      {"&14", "\rcaller's message", "\r"},  // a row of another suite
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    testsupport::presenter().clear();
    gErrorComment = "caller's suggestion";
    sfg_ErrorDlg(c.code, "caller's message", "SysFuncGlobal", "sfg_Test");
    const auto& report = only();
    EXPECT_EQ(report.errorNo, c.code);
    EXPECT_EQ(report.message, c.message);
    EXPECT_EQ(report.comment, c.comment);
    EXPECT_EQ(report.showComments, std::string(c.comment) != "\r");
    EXPECT_EQ(gErrorMsg, "");
    EXPECT_EQ(gErrorComment, "");
  }
}

// The query text is checked line by line: the suite is quoted with a single quote doubled, and
// negative numbers go in as written. vcQuery1 stays open only after a hit, a miss empties
// gErrorMsg and gErrorComment, and no lookup shows a report.
TEST_F(ErrorReportTest, LookupSqlAndTheQueryLeftOpenOnlyWhenFound) {
  gSuite = "CORVANE";
  EXPECT_TRUE(sfg_GetErrorMessage(12));
  EXPECT_EQ(cData->vcQuery1.sql(), (std::vector<std::string>{
                                       "SELECT [ErrorNo], [Message], [Comment] ",
                                       " FROM vcErrorMessages WITH (NOLOCK) ",
                                       " WHERE [Suite] = 'CORVANE'",
                                       " AND [ErrorNo] = '12'",
                                   }));
  EXPECT_TRUE(cData->vcQuery1.active());
  EXPECT_EQ(gErrorMsg, "Stock file is locked");
  EXPECT_EQ(gErrorComment, "Close the stock take first");

  gErrorMsg = "x";
  gErrorComment = "y";
  EXPECT_FALSE(sfg_GetErrorMessage(-5));
  EXPECT_EQ(cData->vcQuery1.sql().back(), " AND [ErrorNo] = '-5'");
  EXPECT_FALSE(cData->vcQuery1.active());
  EXPECT_EQ(gErrorMsg, "");
  EXPECT_EQ(gErrorComment, "");

  gSuite = "CO'RVANE";
  EXPECT_FALSE(sfg_GetErrorMessage(12));
  EXPECT_EQ(cData->vcQuery1.sql()[2], " WHERE [Suite] = 'CO''RVANE'");
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

// The text after & must convert to an integer. Nothing, trailing letters or too large a value
// raise ConversionError before any dialog, leaving gErrorMsg as it was.
TEST_F(ErrorReportTest, AmpersandWithoutAWholeNumberRaisesBeforeAnyDialog) {
  struct Case {
    const char* code;
    const char* error;
  } cases[] = {{"&", "'' is not a valid integer value"},
               {"&12a", "'12a' is not a valid integer value"},
               {"&99999999999", "'99999999999' is not a valid integer value"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    gErrorMsg = "kept";
    try {
      sfg_ErrorDlg(c.code, "m", "p", "r");
      ADD_FAILURE() << "no error raised";
    } catch (const platform::ConversionError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_TRUE(testsupport::presenter().shown.empty());
    EXPECT_EQ(gErrorMsg, "kept");
  }
}

// With the table gone, the lookup first shows its own 999999 report from SysFuncGlobal, with no
// routine and the database's reason after the prefix. The caller's report follows with its own
// message, and neither carries a suggestion.
TEST_F(ErrorReportTest, FailedLookupReportsItselfThenTheCallersMessage) {
  testsupport::runSql(dir.path() + "common.db", "DROP TABLE vcErrorMessages;");
  gErrorComment = "caller's suggestion";
  sfg_ErrorDlg("&12", "caller's message", "DataCRV", "ConnectDB_CRV");

  const auto& shown = testsupport::presenter().shown;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].report.errorNo, "999999");
  EXPECT_EQ(shown[0].report.message.rfind("\rSQL Error on Table: vcErrorMessages :-\r", 0), 0u);
  EXPECT_GT(shown[0].report.message.size(), std::string("\rSQL Error on Table: vcErrorMessages :-\r").size());
  EXPECT_EQ(shown[0].report.prgName, "SysFuncGlobal");
  EXPECT_EQ(shown[0].report.routine, "");
  EXPECT_FALSE(shown[0].report.showComments);
  EXPECT_EQ(shown[1].report.errorNo, "&12");
  EXPECT_EQ(shown[1].report.message, "\rcaller's message");
  EXPECT_FALSE(shown[1].report.showComments);
  EXPECT_FALSE(cData->vcQuery1.active());
  EXPECT_EQ(gErrorMsg, "");
}

// An exception from the window passes through to the caller. The globals keep their values and
// processed stays 0, because clearing happens only after a successful show.
TEST_F(ErrorReportTest, DialogThatFailsPassesTheErrorOnAndLeavesTheGlobals) {
  testsupport::presenter().onShow = [](const auto&) { throw std::runtime_error("no window"); };
  gErrorMsg = "kept";
  gErrorComment = "kept too";
  EXPECT_THROW(sfg_ErrorDlg("999999", "m", "p", "r"), std::runtime_error);
  EXPECT_EQ(gErrorMsg, "kept");
  EXPECT_EQ(gErrorComment, "kept too");
  EXPECT_EQ(testsupport::presenter().processed, 0);
}

// An exact upper-case letter clears just its group and empty clears all four, while lower case or
// two letters clears none.
TEST(SfgResetParamFields, ClearsTheGroupOfItsType) {
  struct Case {
    const char* type;
    bool s, i, d, b;  // cleared
  } cases[] = {
      {"", true, true, true, true},       {"S", true, false, false, false}, {"I", false, true, false, false},
      {"D", false, false, true, false},   {"B", false, false, false, true}, {"s", false, false, false, false},
      {"SI", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.type + "'");
    gSParam[1] = "a";
    gSParam[15] = "b";
    gIParam[1] = 1;
    gIParam[12] = 2;
    gDParam[1] = 1.5;
    gDParam[12] = 2.5;
    gBParam[1] = true;
    gBParam[6] = true;
    sfg_ResetParamFields(c.type);
    EXPECT_EQ(gSParam[1].empty() && gSParam[15].empty(), c.s);
    EXPECT_EQ(gIParam[1] == 0 && gIParam[12] == 0, c.i);
    EXPECT_EQ(gDParam[1] == 0.0 && gDParam[12] == 0.0, c.d);
    EXPECT_EQ(!gBParam[1] && !gBParam[6], c.b);
  }
}

}  // namespace

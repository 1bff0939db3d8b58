/*
 * Tests sfg_Date and slc_GetEXETitle against a SQLite common database created in a temporary
 * folder for each test. Before each test the fixture builds the data modules, points the
 * common-connection globals at that file and connects. After each test it frees the modules and
 * clears gErrorMsg. Date cases fix the clock and compare the text date shifted by a day count.
 * Failure cases break the connection or drop a table, then check the single report the presenter
 * received.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/DataCMN.h"
#include "foundation/DataModules.h"
#include "foundation/SysFuncGlobal.h"
#include "foundation/SysLoadCommon.h"
#include "platform/system/Errors.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// The common database; its server clock is the clock the test sets.
class ServerDate : public ::testing::Test {
 protected:
  // The modules are created before cData is used, and the globals name the new file before the
  // connect; a failed connect stops the test here.
  void SetUp() override {
    CreateDataModules();
    testsupport::createDatabase(dir.path(), "common.db", "common");
    gCmnConnector = testsupport::kSqliteConnector;
    gCmnHost = dir.path();
    gCmnDBName = "common.db";
    ASSERT_TRUE(cData->ConnectDB_Common());
  }
  // gErrorMsg is cleared so a failure text left by one test cannot reach the next.
  void TearDown() override {
    FreeDataModules();
    gErrorMsg.clear();
  }

  testsupport::TempDir dir;
};

// Negative counts step back across a month and a year end. One day after the 28th of February
// gives the 29th in a leap year and March 1 otherwise. An hour of 0 still gives that same day, and
// the text is year/month/day with zero-padded parts.
TEST_F(ServerDate, AddsDaysAcrossMonthAndYearEnds) {
  struct Case {
    int y, m, d, h;
    int add;
    const char* expected;
  } cases[] = {
      {2025, 2, 16, 14, 0, "2025/02/16"},  {2025, 2, 16, 14, 1, "2025/02/17"},
      {2025, 2, 16, 14, -16, "2025/01/31"}, {2025, 2, 28, 9, 1, "2025/03/01"},
      {2024, 2, 28, 9, 1, "2024/02/29"},   {2025, 1, 1, 9, -1, "2024/12/31"},
      {2025, 2, 16, 0, 0, "2025/02/16"},  // midnight
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Each case builds its own clock inside the loop body, so every call sees only its own time.
    testsupport::FixedClock clock(c.y, c.m, c.d, c.h, 0, 0);
    EXPECT_EQ(sfg_Date(c.add), c.expected);
  }
  // The date calls must not leave vcLoadQuery1 open.
  EXPECT_FALSE(cData->vcLoadQuery1.active());
}

// After Disconnect_Common, sfg_Date still returns the date and leaves the common connection open
// again.
TEST_F(ServerDate, ReconnectsAClosedCommonDatabase) {
  ASSERT_TRUE(cData->Disconnect_Common());
  testsupport::FixedClock clock(2025, 2, 16, 14, 3, 7);
  EXPECT_EQ(sfg_Date(0), "2025/02/16");
  EXPECT_TRUE(cData->CorvaneCommon.connected());
}

// With the closed connection aimed at a file that isn't in the folder, the server-time read fails.
// sfg_Date first shows one SFG-007 report from sfg_GetServerDate, then throws ConversionError for
// the text it got back.
TEST_F(ServerDate, UnreachableServerReportsThenRaises) {
  cData->CorvaneCommon.close();
  cData->CorvaneCommon.setConnectionString("Provider=SQLite;Initial Catalog=gone.db;Data Source=" + dir.path() + ";");
  try {
    sfg_Date(0);
    ADD_FAILURE() << "no error";
  } catch (const platform::ConversionError& e) {
    EXPECT_STREQ(e.what(), "'Not Found' is not a valid date");
  }
  const auto& shown = testsupport::presenter().shown;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].report.errorNo, "SFG-007");
  // rfind at position 0 is a starts-with test, so the database's reason may follow this prefix.
  EXPECT_EQ(shown[0].report.message.rfind("\rError reading GetServerDate\r\r", 0), 0u);
  EXPECT_EQ(shown[0].report.routine, "sfg_GetServerDate");
}

// The title is looked up by the name before its first dot, so the two-dot name maps like the plain
// one and a name without a dot is used whole. A quote in the name doesn't break the lookup, and an
// unknown name gives an empty title with no report.
TEST_F(ServerDate, TitleOfTheProgramBeforeItsFirstPoint) {
  struct Case {
    const char* exe;
    const char* expected;
  } cases[] = {
      {"crvORVSvr.exe", "Orvanta Rewards Upload Service"},
      {"crvORVSvr.old.exe", "Orvanta Rewards Upload Service"},
      {"crvORVSvr", "Orvanta Rewards Upload Service"},  // no extension: the whole name
      {"crv'Quote.exe", "Quoted Program"},
      {"unknown.exe", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe);
    EXPECT_EQ(slc_GetEXETitle(c.exe), c.expected);
    EXPECT_FALSE(cData->vcLoadQuery1.active());
  }
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

// With vcMainMenu dropped, the lookup returns an empty title and shows one SLC-004 report naming
// the table.
TEST_F(ServerDate, TitleLookupFailureIsReported) {
  testsupport::runSql(dir.path() + "common.db", "DROP TABLE vcMainMenu;");
  EXPECT_EQ(slc_GetEXETitle("crvORVSvr.exe"), "");
  const auto& shown = testsupport::presenter().shown;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].report.errorNo, "SLC-004");
  EXPECT_EQ(shown[0].report.message, "\rSQL Error on : vcMainMenu");
  EXPECT_EQ(shown[0].report.prgName, "SysLoadCommon");
}

}  // namespace

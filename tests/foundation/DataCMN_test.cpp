/*
 * Tests the common-database module reached through cData. Each test builds a SQLite file holding a
 * one-row Marker table, points the gCmn* connection globals at it, and checks connect, reconnect,
 * disconnect and query closing against it. A successful connect is proven by reading the marker
 * back through the module's own vcLoadQuery1. A failure is proven by the single report the test
 * presenter records, whose fields and the gErrorMsg text are compared with the open error that the
 * same connection string yields. TearDown frees the modules and empties the global strings so no
 * test sees another's state.
 */
#include "foundation/DataCMN.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/DataModules.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/db/Database.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::openError;


// The common database as the [Common] section of the configuration names it.
class CommonModule : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDataModules();
    gVersion = "26.50.6";
    // The empty file is created first so runSql has a database to fill; the row 'cmn' is what
    // marker() expects to read back.
    std::ofstream(dir.path() + "common.db").close();
    testsupport::runSql(dir.path() + "common.db", "CREATE TABLE Marker (Name TEXT); INSERT INTO Marker VALUES ('cmn');");
    gCmnConnector = testsupport::kSqliteConnector;
    gCmnHost = dir.path();
    gCmnDBName = "common.db";
    gCmnUser = "sa";
    gCmnPswd = "pw";
  }
  // Every global a test or the module may write is cleared, so a later test expecting an empty
  // gErrorMsg or a particular gCmnString cannot pass on leftovers.
  void TearDown() override {
    FreeDataModules();
    for (auto* s : {&gErrorMsg, &gErrorComment, &gCmnString, &gCmnConnector, &gCmnHost, &gCmnDBName, &gCmnUser,
                    &gCmnPswd}) {
      s->clear();
    }
  }

  // Reading through the module's own query only succeeds if that query reaches the common
  // database; closing and clearing it first lets it be reused after earlier SQL.
  std::string marker() {
    auto& query = cData->vcLoadQuery1;
    query.close();
    query.clearSQL();
    query.addSQL("SELECT Name FROM Marker");
    query.open();
    return query.fieldByName("Name").asString();
  }

  testsupport::TempDir dir;
};

TEST_F(CommonModule, ConnectUsesTheCommonValues) {
  // Preset so the test shows that a successful connect empties the failure text.
  gErrorMsg = "left over";
  ASSERT_TRUE(cData->ConnectDB_Common());
  // The stored string must equal the one built from the five gCmn* values; the test relies on
  // kSqliteConnector being "SQLite".
  EXPECT_EQ(gCmnString, sfg_BuildConnectionStr("SQLite", dir.path(), "common.db", "sa", "pw"));
  EXPECT_EQ(gErrorMsg, "");
  EXPECT_EQ(marker(), "cmn");
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

TEST_F(CommonModule, FailedConnectReports999992WithTheSuggestion) {
  gCmnDBName = "missing.db";
  // The expected error text is obtained by opening the same string directly, so the assertions do
  // not depend on the driver's wording.
  const std::string error = openError(sfg_BuildConnectionStr("SQLite", dir.path(), "missing.db", "sa", "pw"));

  EXPECT_FALSE(cData->ConnectDB_Common());

  ASSERT_EQ(testsupport::presenter().shown.size(), 1u);
  const auto& report = testsupport::presenter().shown[0].report;
  EXPECT_EQ(report.errorNo, "999992");
  EXPECT_EQ(report.message, "\rConnection to the Common Database FAILED\r\r Database Name : missing.db");
  // The comment is the shared suggestion with a leading carriage return, and showComments must be
  // set for it to be displayed.
  EXPECT_EQ(report.comment, "\r" + ConnectSuggestion());
  EXPECT_TRUE(report.showComments);
  EXPECT_EQ(report.prgName, "DataCMN");
  EXPECT_EQ(report.routine, "ConnectDB_Common");
  EXPECT_EQ(gErrorMsg, "Common DB Connection Error: " + error);
  // The attempted string is kept even after a failed connect.
  EXPECT_EQ(gCmnString, sfg_BuildConnectionStr("SQLite", dir.path(), "missing.db", "sa", "pw"));
}

TEST_F(CommonModule, QueriesReopenTheClosedConnectionWithItsLastString) {
  ASSERT_TRUE(cData->ConnectDB_Common());
  ASSERT_TRUE(cData->Disconnect_Common());
  ASSERT_FALSE(cData->CorvaneCommon.connected());
  gCmnDBName = "changed-after-start-up.db";  // the last string counts, not the globals

  // Reading the marker here proves the query reopened the closed connection with the stored
  // gCmnString rather than rebuilding it from the changed globals.
  EXPECT_EQ(marker(), "cmn");
  EXPECT_TRUE(cData->CorvaneCommon.connected());
}

// Disconnect is true on an already closed connection and, unlike the store module's disconnect,
// leaves gErrorMsg unchanged.
TEST_F(CommonModule, DisconnectOfAClosedConnectionIsTrueAndLeavesTheFailureText) {
  gErrorMsg = "kept";
  EXPECT_TRUE(cData->Disconnect_Common());
  ASSERT_TRUE(cData->ConnectDB_Common());
  gErrorMsg = "kept";
  EXPECT_TRUE(cData->Disconnect_Common());
  EXPECT_FALSE(cData->CorvaneCommon.connected());
  EXPECT_EQ(gErrorMsg, "kept");
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

TEST_F(CommonModule, ReconnectReports999991WithoutSuggestion) {
  // Reconnect does not overwrite gCmnString on success, yet marker() still reads the database, so
  // the connection is open.
  gCmnString = "kept";
  ASSERT_TRUE(cData->ReConnect_Common());
  EXPECT_EQ(gCmnString, "kept");
  EXPECT_EQ(marker(), "cmn");

  gCmnDBName = "missing.db";
  const std::string error = openError(sfg_BuildConnectionStr("SQLite", dir.path(), "missing.db", "sa", "pw"));
  EXPECT_FALSE(cData->ReConnect_Common());
  EXPECT_FALSE(cData->CorvaneCommon.connected());
  ASSERT_EQ(testsupport::presenter().shown.size(), 1u);
  const auto& report = testsupport::presenter().shown[0].report;
  // Reconnect reports under a different number than connect, with the error inside the message and
  // no suggestion, while routine still names ConnectDB_Common.
  EXPECT_EQ(report.errorNo, "999991");
  EXPECT_EQ(report.message, "\rCommon DB Connection Error: \r\r" + error);
  EXPECT_FALSE(report.showComments);
  EXPECT_EQ(report.prgName, "DataCMN");
  EXPECT_EQ(report.routine, "ConnectDB_Common");
  EXPECT_EQ(gErrorMsg, "Common DB Connection Error: " + error);
}

TEST_F(CommonModule, CloseQueriesAndConnection) {
  cData->Close_Query_Common();  // all closed: nothing happens
  ASSERT_TRUE(cData->ConnectDB_Common());
  // Eight module queries are opened so Close_Query_Common can be shown to close each of them
  // before CloseDB_Common drops the connection.
  platform::db::Query* queries[] = {&cData->vcUpdSQL,     &cData->vcLoadQuery1, &cData->vcUpdTemplate,
                                    &cData->qryServices,  &cData->vcQuery1,     &cData->vcQuery2,
                                    &cData->vcQuery3,     &cData->vcImages};
  for (auto* query : queries) {
    query->addSQL("SELECT Name FROM Marker");
    query->open();
  }
  cData->Close_Query_Common();
  for (auto* query : queries) EXPECT_FALSE(query->active());
  cData->CloseDB_Common();
  EXPECT_FALSE(cData->CorvaneCommon.connected());
}

}  // namespace

/*
 * Tests the store module gData: connecting to a store database with explicit parameters, reporting
 * failures, replacing an open connection, disconnecting, closing its queries, and the separate
 * remote connection. SetUp writes two SQLite files, store.db and other.db, each with a Marker
 * table holding its own file name. That lets marker() on any query tell which database its
 * connection reaches. Expected error texts come from openError on the identical connection string,
 * and the recording presenter captures what would be displayed.
 */
#include "foundation/DataCRV.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/DataModules.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/db/Database.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::openError;

using testsupport::kSqliteConnector;

// The fixed ending of ConnectSuggestion() checked by the failure test; the rest of that text is
// not asserted.
const std::string kSuggestionEnd = "\r\r Check that the SQL Driver or the Host address is correct";


class StoreModule : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDataModules();
    gVersion = "26.50.6";
    makeStore("store.db");
    makeStore("other.db");
  }
  void TearDown() override {
    FreeDataModules();
    gErrorMsg.clear();
    gErrorComment.clear();
    gCrvString.clear();
  }

  // A store database file with one table naming itself.
  void makeStore(const std::string& name) {
    // Creating the empty file first lets runSql open it; the marker value is the file name itself,
    // e.g. 'store.db'.
    std::ofstream(dir.path() + name).close();
    testsupport::runSql(dir.path() + name,
                        "CREATE TABLE Marker (Name TEXT COLLATE NOCASE); INSERT INTO Marker VALUES ('" + name + "');");
  }

  // Opens, reads and closes the given query, so it leaves nothing active that could disturb later
  // active() checks.
  std::string marker(platform::db::Query& query) {
    query.close();
    query.clearSQL();
    query.addSQL("SELECT Name FROM Marker");
    query.open();
    const std::string name = query.fieldByName("Name").asString();
    query.close();
    return name;
  }

  testsupport::TempDir dir;
};

TEST_F(StoreModule, ConnectOpensTheStoreAndKeepsItsString) {
  gErrorMsg = "left over";
  // Empty user and password are accepted here for SQLite.
  ASSERT_TRUE(gData->ConnectDB_CRV(kSqliteConnector, dir.path(), "store.db", "", ""));
  EXPECT_TRUE(gData->Corvane.connected());
  EXPECT_EQ(gCrvString, sfg_BuildConnectionStr(kSqliteConnector, dir.path(), "store.db", "", ""));
  EXPECT_EQ(gErrorMsg, "");
  EXPECT_TRUE(testsupport::presenter().shown.empty());
  EXPECT_EQ(marker(gData->vQuery1), "store.db");
}

TEST_F(StoreModule, FailedConnectReportsWithTheSuggestionAndLeavesTheReason) {
  // Three distinct causes (absent file, absent folder, uninstalled provider) must all produce the
  // same report shape.
  struct Case {
    const char* name;
    std::string connector, host, db;
  } cases[] = {
      {"missing file", kSqliteConnector, dir.path(), "missing.db"},
      {"wrong host folder", kSqliteConnector, dir.path() + "nowhere/", "store.db"},
      {"provider that is not installed", "MSDASQL.9", dir.path(), "store.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The presenter is emptied each round so the size check counts only this case's report.
    testsupport::presenter().clear();
    const std::string connection = sfg_BuildConnectionStr(c.connector, c.host, c.db, "sa", "pw");
    const std::string error = openError(connection);
    // Guards that each case really fails to open; otherwise the comparisons below would prove
    // nothing.
    ASSERT_FALSE(error.empty());

    EXPECT_FALSE(gData->ConnectDB_CRV(c.connector, c.host, c.db, "sa", "pw"));

    EXPECT_FALSE(gData->Corvane.connected());
    // The attempted string is stored even though the connect failed.
    EXPECT_EQ(gCrvString, connection);
    ASSERT_EQ(testsupport::presenter().shown.size(), 1u);
    const auto& report = testsupport::presenter().shown[0].report;
    EXPECT_EQ(report.errorNo, "999999");
    EXPECT_EQ(report.message, "\rDatabase Connection Error:\r" + error);
    EXPECT_EQ(report.comment, "\r" + ConnectSuggestion());
    EXPECT_TRUE(report.showComments);
    EXPECT_EQ(report.prgName, "DataCRV");
    EXPECT_EQ(report.routine, "ConnectDB_CRV");
    EXPECT_EQ(report.version, "26.50.6");
    // gErrorMsg holds the report message without its leading carriage return, and gErrorComment
    // stays empty.
    EXPECT_EQ(gErrorMsg, "Database Connection Error:\r" + error);
    EXPECT_EQ(gErrorComment, "");
  }
  // A failed connect must not create the missing SQLite file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "missing.db"));
  ASSERT_GT(ConnectSuggestion().size(), kSuggestionEnd.size());
  EXPECT_EQ(ConnectSuggestion().substr(ConnectSuggestion().size() - kSuggestionEnd.size()), kSuggestionEnd);
}

TEST_F(StoreModule, ConnectWhileOpenClosesTheOldConnectionAndRollsItsWorkBack) {
  ASSERT_TRUE(gData->ConnectDB_CRV(kSqliteConnector, dir.path(), "store.db", "", ""));
  // An uncommitted insert is left pending on store.db before connecting elsewhere.
  gData->Corvane.beginTransaction();
  gData->Corvane.execute("INSERT INTO Marker VALUES ('uncommitted')");

  ASSERT_TRUE(gData->ConnectDB_CRV(kSqliteConnector, dir.path(), "other.db", "", ""));
  EXPECT_EQ(marker(gData->vQuery1), "other.db");
  EXPECT_FALSE(gData->Corvane.inTransaction());

  // A fresh independent connection counts store.db's rows; 1 means only the original marker
  // survived, so the pending insert was rolled back when the old connection was replaced.
  platform::db::Connection check;
  check.setConnectionString(sfg_BuildConnectionStr(kSqliteConnector, dir.path(), "store.db", "", ""));
  check.open();
  EXPECT_EQ(check.select("SELECT COUNT(*) AS n FROM Marker").rows.at(0).at(0).integer, 1);
}

TEST_F(StoreModule, FailedConnectAfterAnOpenOneLeavesItClosed) {
  ASSERT_TRUE(gData->ConnectDB_CRV(kSqliteConnector, dir.path(), "store.db", "", ""));
  // A failed reconnect does not leave the previous store connection open.
  EXPECT_FALSE(gData->ConnectDB_CRV(kSqliteConnector, dir.path(), "missing.db", "", ""));
  EXPECT_FALSE(gData->Corvane.connected());
}

TEST_F(StoreModule, DisconnectClosesAndEmptiesTheFailureText) {
  ASSERT_TRUE(gData->ConnectDB_CRV(kSqliteConnector, dir.path(), "store.db", "", ""));
  // Unlike the common module's disconnect, this one empties gErrorMsg.
  gErrorMsg = "left over";
  EXPECT_TRUE(gData->Disconnect_CRV());
  EXPECT_FALSE(gData->Corvane.connected());
  EXPECT_EQ(gErrorMsg, "");
  EXPECT_TRUE(gData->Disconnect_CRV());  // already closed
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

TEST_F(StoreModule, CloseQueriesClosesTheListedOnesOnly) {
  gData->Close_Query_CRV();  // all closed: nothing happens

  ASSERT_TRUE(gData->ConnectDB_CRV(kSqliteConnector, dir.path(), "store.db", "", ""));
  platform::db::Query* closed[] = {&gData->vLoadQuery1, &gData->vQuery1, &gData->vQuery15, &gData->qryRebCategory,
                                   &gData->qryDealTallyProd};
  // Close_Query_CRV closes only some of the module's queries: these three must stay active, and
  // the connection stays up.
  platform::db::Query* kept[] = {&gData->qryOrvanta, &gData->vUpdSQL, &gData->vqrySerials};
  for (auto* query : closed) {
    query->addSQL("SELECT Name FROM Marker");
    query->open();
  }
  for (auto* query : kept) {
    query->addSQL("SELECT Name FROM Marker");
    query->open();
  }
  gData->Close_Query_CRV();
  for (auto* query : closed) EXPECT_FALSE(query->active());
  for (auto* query : kept) EXPECT_TRUE(query->active());
  EXPECT_TRUE(gData->Corvane.connected());

  gData->CloseDB_CRV();
  EXPECT_FALSE(gData->Corvane.connected());
}

TEST_F(StoreModule, RemoteConnectShowsNothingAndTouchesTheFailureTextOnlyOnFailure) {
  gErrorMsg = "untouched";
  // The remote connection does not touch gCrvString, and on success leaves gErrorMsg as it was.
  ASSERT_TRUE(gData->ConnectDB_Remote(kSqliteConnector, dir.path(), "other.db", "", ""));
  EXPECT_EQ(gErrorMsg, "untouched");
  EXPECT_EQ(gCrvString, "");
  EXPECT_EQ(marker(gData->remQuery1), "other.db");

  gData->remLoadQuery1.addSQL("SELECT Name FROM Marker");
  gData->remLoadQuery1.open();
  gData->Close_Query_Remote();
  EXPECT_FALSE(gData->remLoadQuery1.active());
  gData->CloseDB_Remote();
  EXPECT_FALSE(gData->RemoteDB.connected());

  const std::string error =
      openError(sfg_BuildConnectionStr(kSqliteConnector, dir.path(), "missing.db", "", ""));
  // On failure the text gets a RemoteDB prefix, but nothing is shown to the user.
  EXPECT_FALSE(gData->ConnectDB_Remote(kSqliteConnector, dir.path(), "missing.db", "", ""));
  EXPECT_EQ(gErrorMsg, "RemoteDB Database Connection Error:\r" + error);
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

}  // namespace

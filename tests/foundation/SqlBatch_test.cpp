/*
 * Tests the SQL buffers and the batch runners crv_ExecSQL and cmn_ExecSQL on two SQLite files,
 * each holding a table T with a NOT NULL text column. sfg_AddSQL appends a statement plus " ;" to
 * buffer 1, and NEW as its second argument empties the buffer first. The runners execute a buffer
 * in one transaction and empty the buffer they ran, whatever the outcome. On failure they roll
 * back, write the batch to a file in the SQL folder below gEXEPath and show a report. The buffers
 * outlive a test, so the fixture clears them on both sides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/DataModules.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/db/Database.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using platform::ui::RecordingPresenter;

namespace {

// The second argument decides: empty or other text appends, and "nEw" in any letter case starts a
// new batch. " NEW", with its leading blank, only appends.
TEST(SfgAddSQL, NewInAnyCaseEmptiesFirst) {
  sfg_ClearSQL();
  EXPECT_TRUE(sfg_AddSQL("A", ""));
  sfg_AddSQL("B", "x");
  EXPECT_EQ(sfg_SQLBuffer(1), (TLineList{"A ;", "B ;"}));
  sfg_AddSQL("C", "nEw");
  EXPECT_EQ(sfg_SQLBuffer(1), TLineList{"C ;"});
  sfg_AddSQL("D", " NEW");
  EXPECT_EQ(sfg_SQLBuffer(1), (TLineList{"C ;", "D ;"}));
  sfg_ClearSQL();
  EXPECT_TRUE(sfg_SQLBuffer(1).empty());
}

// A store and a common database in a program folder with its SQL folder.
class SqlBatch : public ::testing::Test {
 protected:
  // gEXEPath points at the temporary folder so error files land in its SQL subfolder. Each
  // database file is created empty before runSql adds table T.
  void SetUp() override {
    CreateDataModules();
    gEXEPath = dir.path();
    fs::create_directory(dir.path() + "SQL");
    for (const char* db : {"store.db", "common.db"}) {
      std::ofstream(dir.path() + db).close();
      testsupport::runSql(dir.path() + db, "CREATE TABLE T (K INTEGER PRIMARY KEY, V TEXT NOT NULL);");
    }
    ASSERT_TRUE(gData->ConnectDB_CRV(testsupport::kSqliteConnector, dir.path(), "store.db", "", ""));
    gCmnConnector = testsupport::kSqliteConnector;
    gCmnHost = dir.path();
    gCmnDBName = "common.db";
    ASSERT_TRUE(cData->ConnectDB_Common());
    sfg_ClearSQL();
    // Buffer 2 is emptied through the reference sfg_SQLBuffer returns.
    sfg_SQLBuffer(2).clear();
  }
  void TearDown() override {
    FreeDataModules();
    gEXEPath.clear();
    gErrorMsg.clear();
    gErrorLogMsg.clear();
    sfg_ClearSQL();
  }

  // Renders every row of T in key order as K=V; so a whole table compares as one string, and an
  // empty table gives "".
  std::string rows(platform::db::Connection& connection) {
    const auto result = connection.select("SELECT K, V FROM T ORDER BY K");
    std::string out;
    for (const auto& row : result.rows) out += std::to_string(row[0].integer) + "=" + row[1].text + ";";
    return out;
  }

  // Read in binary so the \r\n line ends are compared exactly as written.
  std::string errorFile(const char* name) {
    std::ifstream in(dir.path() + "SQL/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::TempDir dir;
};

// A successful batch commits both rows and leaves its lines joined with \r\n in vUpdSQL. It also
// empties buffer 1 and clears gErrorLogMsg, with no error file and no report.
TEST_F(SqlBatch, TwoStatementsCommitTogether) {
  gErrorLogMsg = "old";
  sfg_AddSQL("INSERT INTO T VALUES (1, 'a')", "NEW");
  sfg_AddSQL("INSERT INTO T VALUES (2, 'b')", "");
  EXPECT_TRUE(gData->crv_ExecSQL(1));
  EXPECT_EQ(rows(gData->Corvane), "1=a;2=b;");
  EXPECT_EQ(gData->vUpdSQL.text(), "INSERT INTO T VALUES (1, 'a') ;\r\nINSERT INTO T VALUES (2, 'b') ;\r\n");
  EXPECT_TRUE(sfg_SQLBuffer(1).empty());
  EXPECT_TRUE(gErrorLogMsg.empty());
  EXPECT_FALSE(gData->Corvane.inTransaction());
  EXPECT_FALSE(fs::exists(dir.path() + "SQL/SQLError-Corvane.TXT"));
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

// The second row breaks NOT NULL, so the first insert is rolled back too. The error file holds the
// batch lines plus one extra line end. Report 900001 puts the database's text, also left in
// gErrorMsg, after "Command[1]".
TEST_F(SqlBatch, AFailingStatementRollsBackTheWholeBatch) {
  sfg_AddSQL("INSERT INTO T VALUES (1, 'a')", "NEW");
  sfg_AddSQL("INSERT INTO T VALUES (2, NULL)", "");
  EXPECT_FALSE(gData->crv_ExecSQL(1));

  EXPECT_EQ(rows(gData->Corvane), "");
  EXPECT_TRUE(sfg_SQLBuffer(1).empty());
  EXPECT_NE(gErrorMsg.find("NOT NULL constraint failed"), std::string::npos) << gErrorMsg;
  EXPECT_EQ(errorFile("SQLError-Corvane.TXT"),
            "INSERT INTO T VALUES (1, 'a') ;\r\nINSERT INTO T VALUES (2, NULL) ;\r\n\r\n");
  const auto& shown = testsupport::presenter().shown;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].report.errorNo, "900001");
  EXPECT_EQ(shown[0].report.message, "\rSQL Error on Command[1] : \r" + gErrorMsg);
  EXPECT_EQ(shown[0].report.prgName, "DataCRV");
  EXPECT_EQ(shown[0].report.routine, "crv_ExecSQL");
  EXPECT_FALSE(gData->Corvane.inTransaction());

  // A second failure replaces the file of the first.
  sfg_AddSQL("INSERT INTO T VALUES (3, NULL)", "NEW");
  // The file is rewritten, not appended: only the new batch is in it.
  EXPECT_FALSE(gData->crv_ExecSQL(1));
  EXPECT_EQ(errorFile("SQLError-Corvane.TXT"), "INSERT INTO T VALUES (3, NULL) ;\r\n\r\n");
}

// An empty batch succeeds and clears an earlier gErrorMsg. Argument 2 runs buffer 2 and leaves
// buffer 1 untouched, and argument 7 runs buffer 2 as well.
TEST_F(SqlBatch, EmptyBufferAndTheSecondBuffer) {
  gErrorMsg = "earlier";
  EXPECT_TRUE(gData->crv_ExecSQL(1));
  EXPECT_TRUE(gErrorMsg.empty());

  sfg_AddSQL("INSERT INTO T VALUES (1, 'a')", "NEW");
  EXPECT_TRUE(gData->crv_ExecSQL(2));
  EXPECT_EQ(sfg_SQLBuffer(1), TLineList{"INSERT INTO T VALUES (1, 'a') ;"});
  EXPECT_EQ(rows(gData->Corvane), "");

  sfg_SQLBuffer(2).push_back("INSERT INTO T VALUES (5, 'e') ;");
  EXPECT_TRUE(gData->crv_ExecSQL(7));
  EXPECT_EQ(rows(gData->Corvane), "5=e;");
  EXPECT_TRUE(sfg_SQLBuffer(2).empty());
}

// Unlike crv_ExecSQL, a successful cmn_ExecSQL keeps an earlier gErrorMsg. The duplicate key in
// the second batch fails with report 900002 from routine CommonSQL and writes its own error file.
TEST_F(SqlBatch, CommonBatchKeepsAnEarlierFailureTextOnSuccess) {
  gErrorMsg = "earlier";
  sfg_AddSQL("INSERT INTO T VALUES (1, 'c')", "NEW");
  EXPECT_TRUE(cData->cmn_ExecSQL());
  EXPECT_EQ(gErrorMsg, "earlier");
  EXPECT_EQ(rows(cData->CorvaneCommon), "1=c;");

  sfg_AddSQL("INSERT INTO T VALUES (1, 'dup')", "NEW");
  EXPECT_FALSE(cData->cmn_ExecSQL());
  const auto& shown = testsupport::presenter().shown;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].report.errorNo, "900002");
  EXPECT_EQ(shown[0].report.message, "\rSQL Error on Command : \r" + gErrorMsg);
  EXPECT_EQ(shown[0].report.routine, "CommonSQL");
  EXPECT_NE(errorFile("SQLError-Common.TXT").find("'dup'"), std::string::npos);
}

// The error raised names the file and still says why the database refused the batch.
TEST_F(SqlBatch, UnwritableErrorFileRaisesAfterTheRollback) {
  // A plain file in place of the SQL folder makes writing the error file fail. Both runners then
  // raise platform::Error after the rollback, with the buffer emptied.
  fs::remove(dir.path() + "SQL");
  std::ofstream(dir.path() + "SQL") << "not a folder";
  struct Case {
    const char* file;
    std::function<bool()> run;
    platform::db::Connection& connection;
    std::size_t reports;  // the common database reports before it saves the file
  } cases[] = {
      {"SQLError-Corvane.TXT", [] { return gData->crv_ExecSQL(1); }, gData->Corvane, 0},
      {"SQLError-Common.TXT", [] { return cData->cmn_ExecSQL(); }, cData->CorvaneCommon, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Reports from the previous case are dropped so each count starts at zero.
    testsupport::presenter().shown.clear();
    sfg_AddSQL("INSERT INTO T VALUES (1, 'a')", "NEW");
    sfg_AddSQL("INSERT INTO T VALUES (1, 'b')", "");
    try {
      c.run();
      ADD_FAILURE() << "no error raised";
    } catch (const platform::Error& e) {
      EXPECT_EQ(e.message().rfind("Cannot create file \"" + dir.path() + "SQL/" + c.file + "\". ", 0), 0u)
          << e.message();
      EXPECT_NE(e.message().find("\rThe batch failed and was rolled back: UNIQUE constraint failed: T.K"),
                std::string::npos)
          << e.message();
    }
    EXPECT_EQ(rows(c.connection), "");
    EXPECT_FALSE(c.connection.inTransaction());
    EXPECT_TRUE(sfg_SQLBuffer(1).empty());
    EXPECT_EQ(testsupport::presenter().shown.size(), c.reports);
  }
}

// With the store connection closed, crv_ExecSQL throws DbError before any report or error file,
// yet buffer 1 is still emptied.
TEST_F(SqlBatch, AClosedConnectionRaisesBeforeTheGuard) {
  gData->Corvane.close();
  sfg_AddSQL("INSERT INTO T VALUES (1, 'a')", "NEW");
  EXPECT_THROW(gData->crv_ExecSQL(1), platform::db::DbError);
  EXPECT_TRUE(sfg_SQLBuffer(1).empty());
  EXPECT_TRUE(testsupport::presenter().shown.empty());
  EXPECT_FALSE(fs::exists(dir.path() + "SQL/SQLError-Corvane.TXT"));
}

}  // namespace

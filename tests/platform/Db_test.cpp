/*
 * Runs one suite of tests against two connection strings, one for the SQLite provider and one for
 * the SQLite3 ODBC driver, each opening a fresh empty file in which SetUp creates the Items table.
 * The tests fix how a Query behaves as a snapshot walked with first, next and eof, how fields
 * convert and report nulls, that the driver's error text reaches DbError, how multi-statement
 * batches behave inside transactions, and how the Transaction guard and closing and reopening
 * interact with the connection. Each test gets its own temporary directory and Connection from the
 * fixture, so nothing carries over between tests.
 */
#include "platform/db/Database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "platform/system/Errors.h"
#include "tests/support/TestSupport.h"

namespace db = platform::db;
using ::testing::HasSubstr;

namespace {

// The same behaviour through the SQLite C API and through unixODBC with the
// SQLite3 ODBC driver, on a real file.
struct Backend {
  // Shown by PrintTo in failure output and used as the suffix of each test's name.
  const char* name;
  // Takes the directory and file name apart because the provider string puts them under different
  // keys, while the ODBC string joins them.
  std::function<std::string(const std::string& dir, const std::string& file)> connectionString;
};

// Found by gtest through argument-dependent lookup, so a failing case shows the backend's name
// instead of the struct's raw bytes.
void PrintTo(const Backend& backend, std::ostream* out) { *out << backend.name; }

// Two entries, so each TEST_P below runs once per backend.
const Backend kBackends[] = {
    {"SqliteProvider",
     [](const std::string& dir, const std::string& file) {
       return "Provider=SQLite;Persist Security Info=True;User ID=;Password=;Initial Catalog=" + file +
              ";Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=" + dir + ";";
     }},
    {"OdbcSqlite3Driver",
     [](const std::string& dir, const std::string& file) {
       // The directory and file are joined with nothing between them, so the directory path has to
       // end in a separator, as SetUp also assumes when it builds the file path.
       return "Driver={SQLite3};Database=" + dir + file + ";";
     }},
};

class DbBackend : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    // Creates store.db as an empty file first, so both backends open a file that already exists.
    std::ofstream(dir_.path() + "store.db").close();
    connection_.setConnectionString(GetParam().connectionString(dir_.path(), "store.db"));
    connection_.open();
    // Code is NOT NULL and UNIQUE because the error and batch tests rely on exactly those
    // constraint messages.
    connection_.execute(
        "CREATE TABLE Items (Id INTEGER PRIMARY KEY, Code TEXT NOT NULL UNIQUE, Qty INTEGER, Price REAL, Note TEXT)");
  }

  // Opens a new query on each call, so it sees what the connection holds now rather than any
  // earlier snapshot.
  int count() {
    db::Query q(connection_);
    q.addSQL("SELECT COUNT(*) AS Recs FROM Items");
    q.open();
    return q.fieldByName("Recs").asInteger();
  }

  // Declared before connection_, so it is destroyed after it: the connection closes before the
  // directory is removed.
  testsupport::TempDir dir_;
  db::Connection connection_;
};

TEST_P(DbBackend, QueryIsAStaticSnapshotWalkedLikeADataSet) {
  // A batch as the suite writes it: one statement per line, each ending in " ;".
  connection_.execute(
      "INSERT INTO Items (Id, Code, Qty, Price, Note) VALUES (1, 'A', 5, 12.5, 'first') ;\r\n"
      "INSERT INTO Items (Id, Code, Qty, Price, Note) VALUES (2, 'B', 7, 100.0, NULL) ;\r\n"
      "INSERT INTO Items (Id, Code, Qty, Price, Note) VALUES (3, 'C', NULL, NULL, 'x;y') ;\r\n\r\n");

  db::Query q(connection_);
  q.addSQL("SELECT Id, Code, Qty, Price, Note");
  q.addSQL("  FROM Items");
  q.addSQL(" ORDER BY Id");
  EXPECT_EQ(q.text(), "SELECT Id, Code, Qty, Price, Note\n  FROM Items\n ORDER BY Id");
  q.open();
  connection_.execute("DELETE FROM Items");  // the snapshot keeps its rows

  ASSERT_EQ(q.recordCount(), 3);
  std::string codes;
  // Names match regardless of case, so "code" finds the Code column.
  for (q.first(); !q.eof(); q.next()) codes += q.fieldByName("code").asString();
  EXPECT_EQ(codes, "ABC");
  // Calling next at eof keeps eof set and leaves the last row current.
  q.next();
  EXPECT_TRUE(q.eof());
  EXPECT_EQ(q.fieldByName("Code").asString(), "C");  // the last row stays current

  q.first();
  EXPECT_FALSE(q.eof());
  EXPECT_EQ(q.fieldByName("ID").asInteger(), 1);
  EXPECT_EQ(q.fieldByName("Price").asString(), "12.5");
  q.next();
  // The REAL 100.0 reads back as "100" while 12.5 keeps its fraction, so the text form of a whole
  // real has no decimal part.
  EXPECT_EQ(q.fieldByName("Price").asString(), "100");
  EXPECT_EQ(q.fieldByName("Price").asInteger(), 100);
  q.next();
  EXPECT_EQ(q.fieldByName("Note").asString(), "x;y");

  q.close();
  EXPECT_FALSE(q.active());
  // Closing drops the rows, so recordCount is 0 and eof is true until the query is opened again.
  EXPECT_EQ(q.recordCount(), 0);
  EXPECT_TRUE(q.eof());
}

TEST_P(DbBackend, NullsReadAsEmptyAndZero) {
  connection_.execute("INSERT INTO Items (Id, Code) VALUES (1, 'A')");
  db::Query q(connection_);
  q.addSQL("SELECT Qty, Price, Note FROM Items");
  q.open();
  // SCOPED_TRACE puts the column's name on any failure inside the loop.
  for (const char* column : {"Qty", "Price", "Note"}) {
    SCOPED_TRACE(column);
    const db::Field field = q.fieldByName(column);
    EXPECT_TRUE(field.isNull());
    EXPECT_EQ(field.asString(), "");
    EXPECT_EQ(field.asInteger(), 0);
    EXPECT_EQ(field.asFloat(), 0.0);
  }
}

// ' 7 ' converts to 7, so blanks around a number are allowed; '2.75' is a float but not an
// integer, and 'abc' is neither, so both of its conversions throw ConversionError.
TEST_P(DbBackend, TextConvertsOnlyWhenItIsANumber) {
  connection_.execute(
      "INSERT INTO Items (Id, Code, Note) VALUES (1, '12', ' 7 ') ;\n"
      "INSERT INTO Items (Id, Code, Note) VALUES (2, 'abc', '2.75') ;\n");
  db::Query q(connection_);
  q.addSQL("SELECT Code, Note FROM Items ORDER BY Id");
  q.open();
  EXPECT_EQ(q.fieldByName("Code").asInteger(), 12);
  EXPECT_EQ(q.fieldByName("Note").asInteger(), 7);
  q.next();
  EXPECT_THROW(q.fieldByName("Code").asInteger(), platform::ConversionError);
  EXPECT_THROW(q.fieldByName("Code").asFloat(), platform::ConversionError);
  EXPECT_EQ(q.fieldByName("Note").asFloat(), 2.75);
  EXPECT_THROW(q.fieldByName("Note").asInteger(), platform::ConversionError);
}

TEST_P(DbBackend, UnknownColumnIsNamedInTheError) {
  db::Query q(connection_);
  q.addSQL("SELECT Id FROM Items");
  // With no rows, fieldByName on a known column returns a null field instead of throwing.
  q.open();  // no rows: the columns are still known
  EXPECT_TRUE(q.fieldByName("id").isNull());
  try {
    q.fieldByName("Foo");
    FAIL() << "no error";
  } catch (const db::DbError& e) {
    EXPECT_STREQ(e.what(), "Field 'Foo' not found");
  }
}

TEST_P(DbBackend, ErrorsCarryTheDriversText) {
  struct Case {
    const char* sql;
    const char* text;
  } cases[] = {
      {"SELECT * FROM Missing", "no such table: Missing"},
      {"SELEC 1", "syntax error"},
      {"INSERT INTO Items (Id) VALUES (1)", "NOT NULL constraint failed: Items.Code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      db::Query q(connection_);
      q.addSQL(c.sql);
      q.open();
      FAIL() << "no error";
    } catch (const db::DbError& e) {
      // Only a substring is checked, since the full message can carry more than the driver's text.
      EXPECT_THAT(e.what(), HasSubstr(c.text));
    }
  }
}

// The second insert repeats Code 'A', so the batch fails partway; the transaction stays open after
// the error, and rolling it back undoes the first insert too, leaving 0 rows.
TEST_P(DbBackend, FailingStatementOfABatchLeavesNothingApplied) {
  connection_.beginTransaction();
  try {
    connection_.execute(
        "INSERT INTO Items (Id, Code) VALUES (1, 'A') ;\r\n"
        "INSERT INTO Items (Id, Code) VALUES (2, 'A') ;\r\n");
    FAIL() << "no error";
  } catch (const db::DbError& e) {
    EXPECT_THAT(e.what(), HasSubstr("UNIQUE constraint failed: Items.Code"));
  }
  EXPECT_TRUE(connection_.inTransaction());
  connection_.rollbackTransaction();
  EXPECT_FALSE(connection_.inTransaction());
  EXPECT_EQ(count(), 0);

  // The same batch with distinct codes applies both rows once committed.
  connection_.beginTransaction();
  connection_.execute(
      "INSERT INTO Items (Id, Code) VALUES (1, 'A') ;\r\n"
      "INSERT INTO Items (Id, Code) VALUES (2, 'B') ;\r\n");
  connection_.commitTransaction();
  EXPECT_EQ(count(), 2);
}

TEST_P(DbBackend, ANulInsideAValueCannotCutItsStatementShort) {
  // sizeof first - 1 drops only the literal's terminating NUL; the one inside the value stays, and
  // the explicit length keeps it in the std::string.
  const char first[] = "INSERT INTO Items (Id, Code, Note) VALUES (1, 'A', 'be\0fore') ;\r\n";
  connection_.execute(std::string(first, sizeof first - 1) +
                      "INSERT INTO Items (Id, Code, Note) VALUES (2, 'B', 'after') ;\r\n");
  EXPECT_EQ(count(), 2);

  const char select[] = "SELECT Note FROM Items WHERE Note = 'be\0fore'";
  db::Query q(connection_);
  q.addSQL(std::string(select, sizeof select - 1));
  q.open();
  ASSERT_EQ(q.recordCount(), 1);
  // The stored NUL comes back replaced by the UTF-8 bytes of U+FFFD.
  EXPECT_EQ(q.fieldByName("Note").asString(), "be\xEF\xBF\xBD" "fore");
}

TEST_P(DbBackend, TransactionGuardRollsBackUnlessCommitted) {
  {
    // Leaving the block without commit rolls the insert back in the guard's destructor.
    db::Transaction transaction(connection_);
    connection_.execute("INSERT INTO Items (Id, Code) VALUES (1, 'A')");
  }
  EXPECT_FALSE(connection_.inTransaction());
  EXPECT_EQ(count(), 0);
  {
    db::Transaction transaction(connection_);
    connection_.execute("INSERT INTO Items (Id, Code) VALUES (1, 'A')");
    transaction.commit();
  }
  EXPECT_EQ(count(), 1);
  {
    // The connection closed under the guard: its destructor stays quiet.
    db::Transaction transaction(connection_);
    connection_.close();
  }
  connection_.open();
  // After reopening there is no transaction, so commit throws; beginning a second transaction
  // while one is open throws too.
  EXPECT_THROW(connection_.commitTransaction(), db::DbError);
  connection_.beginTransaction();
  EXPECT_THROW(connection_.beginTransaction(), db::DbError);
  connection_.rollbackTransaction();
}

// Closing rolls back the open transaction, a second close does nothing, and execute on a closed
// connection throws.
TEST_P(DbBackend, CloseRollsBackAndQueriesReopenWithTheLastString) {
  connection_.beginTransaction();
  connection_.execute("INSERT INTO Items (Id, Code) VALUES (1, 'A')");
  connection_.close();
  EXPECT_FALSE(connection_.connected());
  EXPECT_FALSE(connection_.inTransaction());
  connection_.close();  // closing a closed connection does nothing
  EXPECT_THROW(connection_.execute("DELETE FROM Items"), db::DbError);

  db::Query q(connection_);
  q.addSQL("SELECT COUNT(*) AS Recs FROM Items");
  // Opening a query reconnects with the last connection string, and the count of 0 shows the
  // uncommitted insert was lost.
  q.open();
  EXPECT_TRUE(connection_.connected());
  EXPECT_EQ(q.fieldByName("Recs").asInteger(), 0);

  connection_.close();
  db::Query writer(connection_);
  writer.addSQL("INSERT INTO Items (Id, Code) VALUES (1, 'A')");
  // execSQL reconnects the same way.
  writer.execSQL();
  EXPECT_EQ(count(), 1);
}

// The lambda names each instance after its backend, so tests show up as, say,
// Both/DbBackend.NullsReadAsEmptyAndZero/SqliteProvider.
INSTANTIATE_TEST_SUITE_P(Both, DbBackend, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& p) { return std::string(p.param.name); });

}  // namespace

/*
 * Runs Connection, Query, Transaction and the bare backend against real SQLite files in a
 * temporary folder. Before each test, the DbSqlite fixture creates an empty store.db and opens it
 * through a Provider=SQLite string, since a missing file is refused. one() opens a Query and
 * returns a column of the current row as text. Standalone tests cover a schema changed by a second
 * connection and the backend used directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/Backend.h"
#include "platform/db/Database.h"
#include "platform/system/Files.h"
#include "tests/support/TestSupport.h"

namespace db = platform::db;
using ::testing::HasSubstr;

namespace {

std::string sqliteString(const std::string& dir, const std::string& file) {
  // The folder goes in Data Source and the file, relative or absolute, in Initial Catalog.
  return "Provider=SQLite;Persist Security Info=True;User ID=;Password=;Initial Catalog=" + file +
         ";Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=" + dir + ";";
}

std::string openError(const std::string& connectionString) {
  db::Connection connection;
  connection.setConnectionString(connectionString);
  try {
    connection.open();
  } catch (const db::DbError& e) {
    EXPECT_FALSE(connection.connected());
    // Returns the message text alone so callers can compare it whole. An empty return means the
    // open wrongly succeeded.
    return e.what();
  }
  ADD_FAILURE() << "opened " << connectionString;
  return "";
}

class DbSqlite : public ::testing::Test {
 protected:
  void SetUp() override {
    // SQLite accepts a zero-length file as an empty database, and the file must exist because open
    // does not create one.
    std::ofstream(dir_.path() + "store.db").close();
    connection_.setConnectionString(sqliteString(dir_.path(), "store.db"));
    connection_.open();
  }

  std::string one(const std::string& sql, const std::string& column) {
    db::Query q(connection_);
    q.addSQL(sql);
    q.open();
    return q.fieldByName(column).asString();
  }

  testsupport::TempDir dir_;
  db::Connection connection_;
};

TEST_F(DbSqlite, AMissingStoreIsAConnectionErrorAndIsNotCreated) {
  EXPECT_EQ(openError(sqliteString(dir_.path(), "missing.db")),
            "SQLite database file '" + dir_.path() + "missing.db' does not exist");
  // The failed open leaves no file behind.
  EXPECT_FALSE(platform::files::isFile(dir_.path() + "missing.db"));

  std::filesystem::create_directory(dir_.path() + "folder.db");
  // A folder bearing the file's name is reported like a missing file.
  EXPECT_THAT(openError(sqliteString(dir_.path(), "folder.db")), HasSubstr("folder.db' does not exist"));

  std::ofstream(dir_.path() + "notes.txt") << "these are not the tables you are looking for\n";
  // A file that exists but is not a database fails at open, with SQLite's own reason added.
  EXPECT_THAT(openError(sqliteString(dir_.path(), "notes.txt")),
              HasSubstr("Cannot open SQLite database '" + dir_.path() + "notes.txt': file is not a database"));
}

TEST_F(DbSqlite, AnAbsoluteCatalogIgnoresTheFolder) {
  db::Connection other;
  // The folder does not exist, yet the open succeeds because an absolute catalog ignores it.
  other.setConnectionString(sqliteString("/nonexistent", dir_.path() + "store.db"));
  other.open();
  EXPECT_TRUE(other.connected());
  EXPECT_EQ(other.database(), dir_.path() + "store.db");
  EXPECT_EQ(other.host(), "/nonexistent");
}

TEST_F(DbSqlite, AnUnsupportedProviderNamesItself) {
  EXPECT_EQ(openError("Provider=XYZ;Initial Catalog=store.db;Data Source=" + dir_.path() + ";"),
            "Provider 'XYZ' is not supported");
}

TEST_F(DbSqlite, RunsTheSystemsTSql) {
  connection_.execute(
      "CREATE TABLE SysAP (CO TEXT, AP INTEGER, FromDate TEXT, ToDate TEXT) ;\r\n"
      "INSERT INTO SysAP VALUES ('01', 5, '2025/01/01', '2025/01/31') ;\r\n"
      "INSERT INTO SysAP VALUES ('01', 6, '2025/02/01', '2025/02/28') ;\r\n"
      "INSERT INTO SysAP VALUES ('01', 7, '2025/03/01', '2025/03/31') ;\r\n");
  db::Query q(connection_);
  // The addSQL pieces join into one text that still holds TOP(2) and WITH (NOLOCK). The SQLite
  // connection rewrites these to a trailing LIMIT 2, so of AP 5, 6 and 7 sorted descending, only 7
  // and 6 return.
  q.addSQL("SELECT TOP(2) AP, FromDate, ToDate ");
  q.addSQL(" FROM SysAP WITH (NOLOCK) ");
  q.addSQL(" WHERE [CO] = '01'");
  q.addSQL(" AND [AP] <= '7'");
  q.addSQL(" ORDER BY [AP] DESC ");
  q.open();
  ASSERT_EQ(q.recordCount(), 2);
  EXPECT_EQ(q.fieldByName("AP").asInteger(), 7);
  q.next();
  EXPECT_EQ(q.fieldByName("AP").asInteger(), 6);
}

TEST_F(DbSqlite, CurrentTimestampIsThePlatformClocksLocalTime) {
  // FixedClock fixes the time that current_timestamp yields, in the suite's yyyy/mm/dd hh:mm:ss
  // form. set() then moves it, with midnight still printing its time.
  testsupport::FixedClock clock(2025, 2, 16, 9, 5, 7);
  EXPECT_EQ(one("SELECT current_timestamp as SDate", "SDate"), "2025/02/16 09:05:07");
  clock.set({2024, 12, 31, 0, 0, 0, 0});
  EXPECT_EQ(one("SELECT CURRENT_TIMESTAMP AS SDate", "SDate"), "2024/12/31 00:00:00");

  // Also as a column default, and never inside a literal.
  connection_.execute("CREATE TABLE Log (Id INTEGER, At TEXT DEFAULT CURRENT_TIMESTAMP, Note TEXT)");
  // The literal 'current_timestamp' is stored as written, while the column default takes the
  // clock.
  connection_.execute("INSERT INTO Log (Id, Note) VALUES (1, 'current_timestamp')");
  EXPECT_EQ(one("SELECT At FROM Log", "At"), "2024/12/31 00:00:00");
  EXPECT_EQ(one("SELECT Note FROM Log", "Note"), "current_timestamp");
}

TEST_F(DbSqlite, TheStatementObserverSeesWhatSqliteRunsAndOnWhichFile) {
  std::vector<std::pair<std::string, std::string>> seen;
  db::setStatementObserver(
      [&](const std::string& database, std::string_view sql) { seen.emplace_back(database, std::string(sql)); });
  {
    db::Transaction transaction(connection_);
    connection_.execute("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1)");
    transaction.commit();
  }
  { db::Transaction abandoned(connection_); }
  connection_.select("SELECT TOP(1) A FROM T WITH (NOLOCK)");
  // An empty function removes the observer, so the following select is not recorded.
  db::setStatementObserver({});
  connection_.select("SELECT A FROM T");

  const std::string file = dir_.path() + "store.db";
  // The two-statement execute is seen as one text. The select is seen rewritten: LIMIT 1 goes
  // before the blank left where WITH (NOLOCK) stood.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{
                      {file, "BEGIN IMMEDIATE"},
                      {file, "CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1)"},
                      {file, "COMMIT"},
                      {file, "BEGIN IMMEDIATE"},
                      {file, "ROLLBACK"},
                      {file, "SELECT A FROM T LIMIT 1 "},
                  }));
}

TEST_F(DbSqlite, ValuesKeepTheirStorageType) {
  const db::ResultSet result = connection_.select("SELECT 42 AS I, 2.5 AS F, 'x' AS T, NULL AS N");
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(result.columns, (std::vector<std::string>{"I", "F", "T", "N"}));
  const auto& row = result.rows[0];
  EXPECT_EQ(row[0].type, db::Value::Type::Integer);
  EXPECT_EQ(row[1].type, db::Value::Type::Float);
  EXPECT_EQ(row[2].type, db::Value::Type::Text);
  EXPECT_EQ(row[3].type, db::Value::Type::Null);

  // Floats print as the shortest text that reads back the same value. 0.1 + 0.2 is not exactly 0.3
  // in binary, so 17 digits show.
  EXPECT_EQ(one("SELECT 1e20 AS F", "F"), "1e+20");
  EXPECT_EQ(one("SELECT 0.1 + 0.2 AS F", "F"), "0.30000000000000004");
  EXPECT_EQ(one("SELECT -7 AS I", "I"), "-7");
}

TEST_F(DbSqlite, IntegersOutside32BitsAndFractionsConvertSensibly) {
  db::Query q(connection_);
  q.addSQL("SELECT 3000000000 AS Big, 2.5 AS Half, -2.5 AS MinusHalf, 7.4 AS Down");
  q.open();
  // 3000000000 is above 2147483647, the 32-bit maximum, so asInteger throws while asFloat keeps
  // the value.
  EXPECT_THROW(q.fieldByName("Big").asInteger(), platform::ConversionError);
  EXPECT_EQ(q.fieldByName("Big").asFloat(), 3000000000.0);
  // Fractions round half away from zero: 2.5 gives 3, -2.5 gives -3, and 7.4 gives 7.
  EXPECT_EQ(q.fieldByName("Half").asInteger(), 3);
  EXPECT_EQ(q.fieldByName("MinusHalf").asInteger(), -3);
  EXPECT_EQ(q.fieldByName("Down").asInteger(), 7);

  db::Query large(connection_);
  large.addSQL("SELECT 3000000000 AS Big, '-3000000000' AS Text, 3e9 AS Real, 1e19 AS TooReal, "
               "'9223372036854775808' AS TooBig, '-9223372036854775808' AS Least");
  large.open();
  // asLargeInt accepts 64-bit integers, integer text and whole reals alike. '-9223372036854775808'
  // equals INT64_MIN and so fits.
  EXPECT_EQ(large.fieldByName("Big").asLargeInt(), 3000000000);
  EXPECT_EQ(large.fieldByName("Text").asLargeInt(), -3000000000);
  EXPECT_EQ(large.fieldByName("Real").asLargeInt(), 3000000000);
  EXPECT_EQ(large.fieldByName("Least").asLargeInt(), INT64_MIN);
  // 1e19 and the text one above 9223372036854775807 lie outside int64 and throw.
  EXPECT_THROW(large.fieldByName("TooReal").asLargeInt(), platform::ConversionError);
  EXPECT_THROW(large.fieldByName("TooBig").asLargeInt(), platform::ConversionError);
}

TEST_F(DbSqlite, ABatchIsLimitedPerStatementNotAsAWhole) {
  struct Limit {
    // The destructor sets the limit back to -1 even if the test leaves early, so later tests do
    // not inherit 1000.
    Limit() { db::setSqliteStatementLimit(1000); }
    ~Limit() { db::setSqliteStatementLimit(-1); }
  } limit;
  db::Connection limited;
  limited.setConnectionString(sqliteString(dir_.path(), "store.db"));
  limited.open();
  limited.execute("CREATE TABLE T (A TEXT)");
  const auto insert = [](char c, std::size_t size) {
    return "INSERT INTO T VALUES ('" + std::string(size, c) + "') ;\r\n";
  };

  // The three inserts together exceed 1000 characters, but each single statement is under it, so
  // all run. One 1200-character insert is over the limit and throws.
  limited.execute(insert('x', 600) + insert('y', 600) + insert('z', 600));
  EXPECT_THROW(limited.execute(insert('w', 1200)), db::DbError);

  db::Query q(limited);
  q.addSQL("SELECT COUNT(*) AS N, SUM(LENGTH(A)) AS L FROM T");
  q.open();
  // The refused insert added nothing: still 3 rows, totalling 3 × 600 = 1800 characters.
  EXPECT_EQ(q.fieldByName("N").asInteger(), 3);
  EXPECT_EQ(q.fieldByName("L").asInteger(), 1800);
}

TEST_F(DbSqlite, ARepeatedTextSeesTheDataAsItIsNow) {
  connection_.execute("CREATE TABLE T (Code TEXT, Name TEXT)");
  db::Connection other;
  other.setConnectionString(connection_.connectionString());
  other.open();
  // More distinct texts than are kept prepared, each asked again after a change.
  for (int round = 0; round < 3; ++round) {
    for (int code = 0; code < 40; ++code) {
      SCOPED_TRACE(std::to_string(round) + "/" + std::to_string(code));
      const std::string c = std::to_string(code);
      const std::string lookup = "SELECT Name FROM T WITH (NOLOCK) WHERE Code = '" + c + "'";
      // Even codes are written through the reading connection and odd ones through the other, so a
      // reused prepared lookup must also see another connection's writes.
      db::Connection& writer = code % 2 == 0 ? connection_ : other;
      if (round == 0) writer.execute("INSERT INTO T VALUES ('" + c + "', 'first " + c + "')");
      if (round == 1) writer.execute("UPDATE T SET Name = 'second " + c + "' WHERE Code = '" + c + "'");
      if (round == 2) writer.execute("DELETE FROM T WHERE Code = '" + c + "'");
      // From round 1 on, this exact text has run before, so it is asked again after the data
      // changed.
      const auto rows = connection_.select(lookup).rows;
      if (round == 2) {
        EXPECT_TRUE(rows.empty());
      } else {
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].text, (round == 0 ? "first " : "second ") + c);
      }
    }
  }
  // A failing statement leaves the next run of the same text unharmed.
  connection_.execute("CREATE TABLE U (A INTEGER UNIQUE)");
  connection_.execute("INSERT INTO U VALUES (1)");
  // The UNIQUE violation throws. Once the row is gone, the same text must run normally again.
  EXPECT_THROW(connection_.execute("INSERT INTO U VALUES (1)"), db::DbError);
  connection_.execute("DELETE FROM U");
  EXPECT_NO_THROW(connection_.execute("INSERT INTO U VALUES (1)"));
}

TEST_F(DbSqlite, WaitsForAnotherWritersLockInsteadOfFailing) {
  connection_.execute("CREATE TABLE T (A INTEGER)");
  std::promise<void> locked;
  std::string writerError;
  std::thread other([&] {
    try {
      db::Connection writer;
      writer.setConnectionString(connection_.connectionString());
      writer.open();
      writer.beginTransaction();
      writer.execute("INSERT INTO T VALUES (1)");
      // Signalled only after the insert, so the writer holds the write lock through the 300 ms
      // sleep.
      locked.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      writer.commitTransaction();
    } catch (const db::DbError& e) {
      writerError = e.what();
      // Signalled on failure too, so the main thread never waits forever.
      locked.set_value();
    }
  });
  locked.get_future().wait();
  std::string error;
  try {
    // Must block until the writer commits instead of failing at once on the held lock.
    connection_.execute("INSERT INTO T VALUES (2)");  // waits for the commit
  } catch (const db::DbError& e) {
    error = e.what();
  }
  other.join();
  ASSERT_EQ(writerError, "");
  EXPECT_EQ(error, "");
  // Both inserts landed.
  EXPECT_EQ(one("SELECT COUNT(*) AS N FROM T", "N"), "2");
}

}  // namespace

namespace {

TEST(DbSqliteSchema, ColumnsFollowASchemaChangedByAnotherConnection) {
  testsupport::TempDir dir;
  std::ofstream(dir.path() + "store.db").close();
  db::Connection reader, writer;
  reader.setConnectionString(sqliteString(dir.path(), "store.db"));
  writer.setConnectionString(sqliteString(dir.path(), "store.db"));
  reader.open();
  writer.open();
  writer.execute("CREATE TABLE T (A TEXT, B TEXT, C TEXT); INSERT INTO T VALUES ('a', 'b', 'c');");
  // The reader first runs SELECT * and sees three columns.
  EXPECT_EQ(reader.select("SELECT * FROM T").columns, (std::vector<std::string>{"A", "B", "C"}));

  writer.execute("ALTER TABLE T DROP COLUMN B");
  const auto rows = reader.select("SELECT * FROM T");
  EXPECT_EQ(rows.columns, (std::vector<std::string>{"A", "C"}));
  ASSERT_EQ(rows.rows.size(), 1u);
  // After B is dropped, column 1 holds "c", so the reader must not reuse its old column list.
  EXPECT_EQ(rows.rows[0].at(1).text, "c");
}

}  // namespace

namespace {

// The backend called directly, where no connection has replaced a NUL byte:
// a text that holds one is refused whole, however it is placed.
TEST(DbSqliteBackend, RefusesATextWithANulByteAndRunsNoneOfIt) {
  testsupport::TempDir dir;
  std::ofstream(dir.path() + "store.db").close();
  // The backend is opened directly on the file path, not through a Connection.
  const auto backend = db::openSqlite(dir.path() + "store.db");
  backend->execute("CREATE TABLE T (A INTEGER)");
  using namespace std::string_literals;
  // The s suffix keeps each embedded \0 in the std::string, where a plain C string would end at
  // it.
  for (const std::string& text : {"INSERT INTO T VALUES (1);\0INSERT INTO T VALUES (2);"s,
                                  "INSERT INTO T VALUES (1); \0 INSERT INTO T VALUES (2);"s,
                                  "INSERT INTO T VALUES (1);\0"s, "\0INSERT INTO T VALUES (1);"s}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    try {
      backend->execute(text);
      ADD_FAILURE() << "no error raised";
    } catch (const db::DbError& e) {
      // The offset is the first NUL's position: 25 in the first text, just after "INSERT INTO T
      // VALUES (1);", and 0 in the last.
      EXPECT_THAT(e.what(), HasSubstr("NUL byte at offset " + std::to_string(text.find('\0'))));
    }
    EXPECT_THROW(backend->select(text), db::DbError);
  }
  // The table is still empty, so not even the statement before the NUL ran.
  EXPECT_TRUE(backend->select("SELECT A FROM T").rows.empty());
}

}  // namespace

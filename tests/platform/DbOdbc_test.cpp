/*
 * Opens real ODBC connections. The SQLite3 ODBC driver stands in for a server by naming a file,
 * while a loopback port with no listener and an unknown driver name drive the failure paths.
 * OdbcDriverSetting sets or clears the variable that picks the driver for provider strings and
 * restores it at scope end. openError checks that a failed open leaves the connection closed.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/db/Database.h"
#include "tests/support/TestSupport.h"

namespace db = platform::db;
using ::testing::HasSubstr;

namespace {

// A port on 127.0.0.1 that nothing listens on: bound once by us, then released.
int closedLocalPort() {
  // Binding to port 0 lets the kernel choose a free loopback port, and getsockname reads back
  // which one. After close nothing listens there, so a connect to it meets a closed port.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  close(fd);
  return ntohs(address.sin_port);
}

// Sets CORVANE_ODBC_DRIVER (or removes it) for one test.
class OdbcDriverSetting {
 public:
  explicit OdbcDriverSetting(const char* driver) {
    // The old value is saved before any change, so the destructor can put back exactly what was
    // there, or its absence.
    if (const char* old = std::getenv("CORVANE_ODBC_DRIVER")) old_ = old;
    if (driver != nullptr) {
      setenv("CORVANE_ODBC_DRIVER", driver, 1);
    } else {
      unsetenv("CORVANE_ODBC_DRIVER");
    }
  }
  ~OdbcDriverSetting() {
    if (old_) {
      setenv("CORVANE_ODBC_DRIVER", old_->c_str(), 1);
    } else {
      unsetenv("CORVANE_ODBC_DRIVER");
    }
  }

 private:
  // Empty when the variable was unset at construction, which tells the destructor to unset it
  // again.
  std::optional<std::string> old_;
};

db::DbError openError(const std::string& connectionString) {
  db::Connection connection;
  connection.setConnectionString(connectionString);
  try {
    connection.open();
  } catch (const db::DbError& e) {
    EXPECT_FALSE(connection.connected());
    return e;
  }
  ADD_FAILURE() << "opened " << connectionString;
  // Gives the caller something to return after ADD_FAILURE. Its empty text then fails the caller's
  // substring checks as well.
  return db::DbError("");
}

TEST(DbOdbc, DateTimeColumnsReadAsSuiteDateText) {
  testsupport::TempDir dir;
  db::Connection connection;
  connection.setConnectionString("Driver={SQLite3};Database=" + dir.path() + "dates.db;");
  connection.open();
  connection.execute(
      "CREATE TABLE D (Id INTEGER, At DATETIME) ;\n"
      "INSERT INTO D VALUES (1, '2025-02-16 10:11:12') ;\n"
      "INSERT INTO D VALUES (2, '2025-02-16 00:00:00') ;\n"
      "INSERT INTO D VALUES (3, NULL) ;\n");

  const db::ResultSet result = connection.select("SELECT At FROM D ORDER BY Id");
  ASSERT_EQ(result.rows.size(), 3u);
  EXPECT_EQ(result.rows[0][0].type, db::Value::Type::DateTime);
  // The stored "2025-02-16 10:11:12" comes back typed DateTime and written with slashes.
  EXPECT_EQ(result.rows[0][0].text, "2025/02/16 10:11:12");
  EXPECT_EQ(result.rows[1][0].text, "2025/02/16");  // midnight: date only
  EXPECT_EQ(result.rows[2][0].type, db::Value::Type::Null);

  db::Query q(connection);
  q.addSQL("SELECT At FROM D ORDER BY Id");
  q.open();
  const std::string at = q.fieldByName("At").asString();
  // Only the date part, up to the first blank, is compared.
  EXPECT_EQ(at.substr(0, at.find(' ')), "2025/02/16");
  // The field holds date text, so integer conversion throws.
  EXPECT_THROW(q.fieldByName("At").asInteger(), platform::ConversionError);
}

TEST(DbOdbc, SqlServerStringsGoToTheConfiguredDriver) {
  // The SQLite3 driver stands in for SQL Server: the mapped Database item names its file.
  testsupport::TempDir dir;
  // The file is created empty first, because the SQLite3 driver opens the Database path mapped
  // from Initial Catalog.
  std::ofstream(dir.path() + "store.db").close();
  OdbcDriverSetting driver("SQLite3");
  db::Connection connection;
  connection.setConnectionString(
      "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=secret;Initial Catalog=" + dir.path() +
      "store.db;Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=SRV01\\SQL2019;");
  connection.open();
  connection.execute("CREATE TABLE T (A INTEGER)");
  // No rewrite on ODBC: T-SQL reaches the driver as written.
  try {
    // SQLite rejects TOP, so a syntax error shows the text reached the driver without the SQLite
    // rewrite.
    connection.select("SELECT TOP 1 A FROM T");
    FAIL() << "no error";
  } catch (const db::DbError& e) {
    EXPECT_THAT(e.what(), HasSubstr("syntax error"));
  }
  // The reported values still come from Data Source and Initial Catalog, not from the driver
  // target.
  EXPECT_EQ(connection.host(), "SRV01\\SQL2019");
  EXPECT_EQ(connection.database(), dir.path() + "store.db");
}

TEST(DbOdbc, AnUnreachableServerFailsWithTheDriversText) {
  OdbcDriverSetting driver(nullptr);  // FreeTDS
  const db::DbError e = openError(
      "Provider=SQLOLEDB.1;Persist Security Info=True;User ID=sa;Password=x;Initial Catalog=Store01;"
      "Keep Alive=Yes;Connection Timeout=60;Command Timeout=0;Data Source=127.0.0.1," +
      std::to_string(closedLocalPort()) + ";");
  EXPECT_THAT(e.what(), HasSubstr("[FreeTDS]"));
  EXPECT_THAT(e.what(), HasSubstr("Unable to connect"));
  // SQLSTATE class 08 is the standard class for connection exceptions.
  EXPECT_THAT(e.sqlState(), ::testing::StartsWith("08"));
}

TEST(DbOdbc, AMissingDriverIsNamed) {
  const db::DbError e = openError("Driver={No Such Driver};Server=127.0.0.1;Initial Catalog=X;");
  // The error text must name the driver that could not be found.
  EXPECT_THAT(e.what(), HasSubstr("No Such Driver"));
}

}  // namespace

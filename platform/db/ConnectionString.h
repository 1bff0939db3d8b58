#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading the suite's connection strings and deciding how each one is opened.
namespace platform::db {

struct ConnectionItem {
  std::string key;    // trimmed, as written
  std::string value;  // as written
};

// Items "key=value;" in order. Values are not quoted, so a part without "="
// belongs to the value before it, with its ";" ("Password=a;b;" has the
// password "a;b").
std::vector<ConnectionItem> parseConnectionString(std::string_view text);

// The value of the first item with that key (letter case ignored).
std::optional<std::string> findItem(const std::vector<ConnectionItem>& items, std::string_view key);

// How a connection string is opened.
struct OpenPlan {
  enum class Kind { Sqlite, Odbc };
  Kind kind = Kind::Sqlite;
  std::string target;  // the SQLite file, or the ODBC connection string
};

// Decides the backend: "Provider=SQLite" opens the file named by Initial
// Catalog (below Data Source when relative); SQL Server providers and strings
// without a provider go to the ODBC driver `odbcDriver` with Server, Database,
// UID and PWD; strings starting with "Driver=" go to ODBC as they are, with
// Initial Catalog given as Database. Any other provider raises DbError.
OpenPlan planOpen(std::string_view connectionString, const std::string& odbcDriver);

// The ODBC driver for SQL Server: $CORVANE_ODBC_DRIVER, or "FreeTDS".
std::string sqlServerOdbcDriver();

}  // namespace platform::db

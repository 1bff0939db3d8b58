/*
 * Splits connection strings into key and value items and turns them into an open plan: a SQLite
 * file path or an ODBC connection string. planOpen first looks at the first item: a leading Driver
 * item is passed to ODBC with its values braced again where needed. Otherwise the Provider item
 * chooses between SQLite and a SQL Server string built from Data Source, Initial Catalog, User ID
 * and Password for the driver named by sqlServerOdbcDriver. findItem is the shared lookup and
 * returns the first match, so a repeated key keeps its first value.
 */
#include "platform/db/ConnectionString.h"

#include <cstdlib>

#include "platform/db/Database.h"
#include "platform/system/Text.h"

namespace platform::db {
namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool isSqlServerProvider(const std::string& upperProvider) {
  return startsWith(upperProvider, "MSOLEDBSQL") || startsWith(upperProvider, "SQLNCLI") ||
         startsWith(upperProvider, "SQLOLEDB");
}

// A value as ODBC reads it: in braces (with "}" doubled) when it would
// otherwise end early or lose its outer blanks.
std::string odbcValue(const std::string& value) {
  // Braces are needed for ";", "{" or "}" anywhere, or for a blank at either end. For example
  // "x;y" becomes "{x;y}" and "a}b" becomes "{a}}b}".
  const bool needsBraces = value.find_first_of(";{}") != std::string::npos ||
                           (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  if (!needsBraces) return value;
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

void addOdbcItem(std::string& out, const std::string& key, const std::string& value) {
  out += key;
  out += '=';
  out += value;
  out += ';';
}

std::string sqlServerString(const std::vector<ConnectionItem>& items, const std::string& driver) {
  std::string out;
  addOdbcItem(out, "Driver", "{" + driver + "}");
  addOdbcItem(out, "Server", odbcValue(findItem(items, "Data Source").value_or("")));
  addOdbcItem(out, "Database", odbcValue(findItem(items, "Initial Catalog").value_or("")));
  addOdbcItem(out, "UID", odbcValue(findItem(items, "User ID").value_or("")));
  addOdbcItem(out, "PWD", odbcValue(findItem(items, "Password").value_or("")));
  // With FreeTDS (any letter case) ClientCharset=UTF-8 is added and an Encrypt item is not passed
  // on. Other drivers get Encrypt only when the string has one.
  if (text::upperAscii(driver) == "FREETDS") {
    addOdbcItem(out, "ClientCharset", "UTF-8");
  } else if (const auto encrypt = findItem(items, "Encrypt")) {
    addOdbcItem(out, "Encrypt", odbcValue(*encrypt));
  }
  return out;
}

std::string driverString(const std::vector<ConnectionItem>& items) {
  const bool hasDatabase = findItem(items, "Database").has_value();
  std::string out;
  for (const auto& item : items) {
    std::string key = item.key;
    // Initial Catalog is renamed only when no Database item exists; when both are present both go
    // out under their own keys.
    if (!hasDatabase && text::upperAscii(key) == "INITIAL CATALOG") key = "Database";
    // A value that already starts with "{" is taken as braced by its writer and goes out
    // unchanged.
    const bool braced = !item.value.empty() && item.value.front() == '{';
    addOdbcItem(out, key, braced ? item.value : odbcValue(item.value));
  }
  return out;
}

std::string sqlitePath(const std::vector<ConnectionItem>& items) {
  const std::string file = findItem(items, "Initial Catalog").value_or("");
  if (file.empty()) throw DbError("Provider 'SQLite' needs the database file in Initial Catalog");
  const std::string folder = findItem(items, "Data Source").value_or("");
  // An absolute file, or one with no folder, is used as it is. Data Source "/data" with "shop.db"
  // gives "/data/shop.db", and "/data/" gives the same without a doubled slash.
  if (file.front() == '/' || folder.empty()) return file;
  return folder.back() == '/' ? folder + file : folder + "/" + file;
}

}  // namespace

std::vector<ConnectionItem> parseConnectionString(std::string_view text) {
  std::vector<ConnectionItem> items;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(';', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view part = text.substr(pos, end - pos);
    const std::size_t eq = part.find('=');
    // True for a blank last part. "A=1;;" keeps the value "1", while "A=1;;B=2" gives A the value
    // "1;".
    const bool trailing = end + 1 >= text.size() && text::trim(part).empty();
    if (eq != std::string_view::npos) {
      // Split at the first "=", so "Password=a=b" has the value "a=b". The key is trimmed, but the
      // value keeps its blanks.
      items.push_back({text::trim(part.substr(0, eq)), std::string(part.substr(eq + 1))});
    } else if (!items.empty() && !trailing) {
      items.back().value += ';';
      items.back().value += part;
    }
    pos = end + 1;
  }
  return items;
}

std::optional<std::string> findItem(const std::vector<ConnectionItem>& items, std::string_view key) {
  for (const auto& item : items) {
    if (text::sameIgnoringCase(item.key, key)) return item.value;
  }
  return std::nullopt;
}

OpenPlan planOpen(std::string_view connectionString, const std::string& odbcDriver) {
  if (text::trim(connectionString).empty()) throw DbError("The connection string is empty");
  const auto items = parseConnectionString(connectionString);
  // Only the first item is checked, so a Driver item further on goes down the Provider path.
  if (!items.empty() && text::upperAscii(items.front().key) == "DRIVER") {
    return {OpenPlan::Kind::Odbc, driverString(items)};
  }
  const auto provider = findItem(items, "Provider");
  if (!provider) return {OpenPlan::Kind::Odbc, sqlServerString(items, odbcDriver)};
  const std::string name = text::trim(*provider);
  const std::string upper = text::upperAscii(name);
  if (upper == "SQLITE") return {OpenPlan::Kind::Sqlite, sqlitePath(items)};
  if (isSqlServerProvider(upper)) return {OpenPlan::Kind::Odbc, sqlServerString(items, odbcDriver)};
  throw DbError("Provider '" + name + "' is not supported");
}

std::string sqlServerOdbcDriver() {
  const char* driver = std::getenv("CORVANE_ODBC_DRIVER");
  // An unset or empty variable both mean FreeTDS.
  return driver != nullptr && *driver != '\0' ? driver : "FreeTDS";
}

}  // namespace platform::db

#pragma once

#include <string>

// SQLite databases made from the checked-in fixture scripts.
namespace testsupport {

// Creates (or replaces) the SQLite file dir + name and runs schema/<kind>.sql
// on it, then, in name order, every tests/fixtures/<kind>-*.sql script (the
// test rows): kind "store" makes a store database, kind "common" the common
// database.
void createDatabase(const std::string& dir, const std::string& name, const std::string& kind);

// Runs SQL statements on the SQLite file at path.
void runSql(const std::string& path, const std::string& sql);

// The error text the database layer gives for a connection string that
// does not open; a test failure when it opens.
std::string openError(const std::string& connectionString);

// The connector values that open the SQLite file dir + name through the
// connection strings of the suite: connector "SQLite", host = the folder,
// database = the file name.
constexpr const char* kSqliteConnector = "SQLite";

}  // namespace testsupport

/*
 * Builds and changes the SQLite files the tests run on, through the platform database layer.
 * createDatabase empties the file, runs the kind's schema script, then runs the kind's fixture
 * scripts in name order, each through runSql. runSql opens its own connection and runs the text in
 * one transaction. openError opens a connection string that is expected to fail and returns the
 * error text.
 */
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/db/Database.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace testsupport {
namespace {

// Splits a file path into catalog and folder; "/tmp/x/store.db" gives "Provider=SQLite;Initial
// Catalog=store.db;Data Source=/tmp/x;".
std::string connectionString(const std::string& path) {
  const fs::path p(path);
  return "Provider=SQLite;Initial Catalog=" + p.filename().string() + ";Data Source=" + p.parent_path().string() +
         ";";
}

}  // namespace

std::string openError(const std::string& connectionString) {
  platform::db::Connection connection;
  connection.setConnectionString(connectionString);
  try {
    connection.open();
  } catch (const platform::db::DbError& e) {
    return e.what();
  }
  // Reached only when the open succeeds. ADD_FAILURE marks the test failed without stopping it,
  // and the empty text is returned.
  ADD_FAILURE() << "opened: " << connectionString;
  return {};
}

void runSql(const std::string& path, const std::string& sql) {
  platform::db::Connection connection;
  connection.setConnectionString(connectionString(path));
  connection.open();
  // The statements run under one transaction, which is committed only if execute returns.
  platform::db::Transaction transaction(connection);
  connection.execute(sql);
  transaction.commit();
  connection.close();
}

void createDatabase(const std::string& dir, const std::string& name, const std::string& kind) {
  const std::string path = dir + name;
  // dir and name are simply concatenated, so dir must already end with a separator.
  fs::remove(path);
  std::ofstream(path).close();  // the database layer opens existing files only

  // The schema, then the fixture rows of that kind, if any.
  std::vector<fs::path> scripts;
  for (const auto& entry : fs::directory_iterator(fixturesDir())) {
    const std::string file = entry.path().filename().string();
    // Only files named "<kind>-*.sql" qualify, so the kind's schema file is never picked up twice.
    if (file.rfind(kind + "-", 0) == 0 && entry.path().extension() == ".sql") scripts.push_back(entry.path());
  }
  std::sort(scripts.begin(), scripts.end());
  // The schema is put first after sorting, so fixture rows always go into existing tables.
  scripts.insert(scripts.begin(), fs::path(schemaDir() + kind + ".sql"));
  for (const auto& script : scripts) {
    std::ifstream in(script);
    if (!in) throw std::runtime_error("cannot read " + script.string());
    std::stringstream text;
    text << in.rdbuf();
    runSql(path, text.str());
  }
}

}  // namespace testsupport

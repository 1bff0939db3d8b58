#pragma once

#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/system/Clock.h"

// The private side of the database layer: one open connection of a backend.
namespace platform::db {

class Backend {
 public:
  virtual ~Backend() = default;

  // Runs every statement of the text; the first error stops the run.
  virtual void execute(const std::string& sql) = 0;
  // Runs the text and returns the rows of its first statement that has columns.
  virtual ResultSet select(const std::string& sql) = 0;

  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual bool inTransaction() const = 0;
};

// Opens an existing SQLite file; a missing file raises DbError.
std::unique_ptr<Backend> openSqlite(const std::string& path);

// Opens an ODBC connection string through unixODBC.
std::unique_ptr<Backend> openOdbc(const std::string& connectionString);

// "yyyy/mm/dd hh:nn:ss"; with dropMidnight the time is left out at exactly 00:00:00.
std::string dateTimeText(const LocalDateTime& at, bool dropMidnight);

}  // namespace platform::db

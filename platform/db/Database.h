#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "platform/system/Errors.h"

// The database layer: connections opened from a connection string, static
// read-only queries and statements that return no rows, with transactions.
// SQLite files through the SQLite C API; SQL Server through unixODBC.
namespace platform::db {

// An error of the database or its driver; message() is the driver's own text
// (ODBC: the message of each diagnostic record, one per line). sqlState() is
// the ODBC SQLSTATE of the first record ("" for SQLite); nativeCode() is the
// server's error number or SQLite's extended result code.
class DbError : public platform::Error {
 public:
  explicit DbError(const std::string& message, std::string sqlState = {}, long nativeCode = 0);
  const std::string& sqlState() const { return sqlState_; }
  long nativeCode() const { return nativeCode_; }

 private:
  std::string sqlState_;
  long nativeCode_;
};

// One cell of a result: null, or a value with the text the caller reads.
struct Value {
  enum class Type { Null, Integer, Float, Text, DateTime };
  Type type = Type::Null;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;  // Text and DateTime ("yyyy/mm/dd hh:nn:ss", no time at midnight)
};

// Rows of a query, read to the end when the query ran.
struct ResultSet {
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
};

class Backend;

// Number of commands (queries and batches) sent by all connections of the
// process so far; for measurements.
std::uint64_t commandCount();

// The longest statement that SQLite connections opened from now on take, in
// bytes; SQLite's own limit until set. For tests.
void setSqliteStatementLimit(int bytes);

// Sees every text a SQLite connection hands to SQLite (after the T-SQL
// rewrite; BEGIN IMMEDIATE, COMMIT and ROLLBACK too) with the path of its
// file; for measurements. An empty function stops it. Set it while no
// connection is running.
using StatementObserver = std::function<void(const std::string& database, std::string_view sqlText)>;
void setStatementObserver(StatementObserver observer);

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The string the next open() uses; changing it does not touch an open connection.
  void setConnectionString(const std::string& connectionString);
  const std::string& connectionString() const { return connectionString_; }

  // Opens with the current string; opening an open connection does nothing.
  // "Provider=SQLite" opens an existing SQLite file (never creates one);
  // SQL Server providers, and strings without a provider, go to the ODBC
  // driver $CORVANE_ODBC_DRIVER (default FreeTDS); "Driver={...}" strings go
  // to unixODBC as they are. Any other provider raises DbError.
  void open();
  // Rolls back an open transaction and closes; a closed connection stays closed.
  void close();
  bool connected() const;

  // Runs statements that return no rows; the text may hold several, split by
  // ";". The first failing statement raises; the ones before it stay applied
  // unless a transaction is rolled back. On SQLite the T-SQL of the system is
  // rewritten first (WITH (NOLOCK), TOP, current_timestamp). A NUL byte in
  // the text goes to the database as U+FFFD. Each statement must be within
  // the database's limits; the text as a whole may be of any length.
  void execute(const std::string& sql);
  // Runs the text and returns all rows of its first statement that has columns.
  ResultSet select(const std::string& sql);
  // execute() and select() on a closed connection raise DbError.

  // Beginning while a transaction is active, or committing or rolling back
  // without one, raises DbError.
  void beginTransaction();
  void commitTransaction();
  void rollbackTransaction();
  bool inTransaction() const;

  // Host and database named by the connection string ("" when it names none).
  std::string host() const;
  std::string database() const;
  // The database the string opens, named alike however the string spells it:
  // an SQLite file by its canonical path, a server's database by host and
  // database without letter case or a final separator.
  std::string identity() const;

 private:
  Backend& backend() const;

  std::string connectionString_;
  std::unique_ptr<Backend> backend_;
};

// A named column of the current row; it keeps a copy of the value, so it
// stays valid after its query moves on or closes.
class Field {
 public:
  // A null pointer gives a null value.
  Field(const std::string& name, const Value* value) : name_(name), value_(value != nullptr ? *value : Value{}) {}
  const std::string& name() const { return name_; }
  bool isNull() const { return value_.type == Value::Type::Null; }
  // Null gives ""; an integer is written in plain digits, a float in its
  // shortest form that reads back the same ("12.5", "100").
  std::string asString() const;
  // Null gives 0; a float is rounded to the nearest whole number; a text that
  // is no whole number, a date-time or a value outside 32 bits raises ConversionError.
  std::int32_t asInteger() const;
  // As asInteger, for values of 64 bits.
  std::int64_t asLargeInt() const;
  // Null gives 0; a text that is no number or a date-time raises ConversionError.
  double asFloat() const;

 private:
  std::string name_;
  Value value_;
};

// A fixed query: SQL lines, opened as a static read-only snapshot.
class Query {
 public:
  explicit Query(Connection& connection);

  std::vector<std::string>& sql() { return sql_; }
  void clearSQL() { sql_.clear(); }
  void addSQL(std::string line) { sql_.push_back(std::move(line)); }
  // The lines joined by "\n".
  std::string text() const;

  // Runs the text and keeps its rows; a closed connection is opened again
  // with its last string first. Opening an open query does nothing.
  void open();
  // Runs the text as statements that return no rows, opening a closed
  // connection as open() does.
  void execSQL();
  // Drops the rows; closing a closed query does nothing.
  void close();
  bool active() const { return active_; }

  // 0 while closed.
  int recordCount() const;
  void first();
  // Past the last row eof() turns true and the last row stays current.
  void next();
  // True while closed or when there are no rows.
  bool eof() const;
  bool isEmpty() const { return recordCount() == 0; }

  // The column of the current row (null when there are no rows). An unknown
  // column raises DbError "Field '<name>' not found"; a closed query raises too.
  Field fieldByName(const std::string& name) const;

  Connection& connection() { return connection_; }

 private:
  Connection& connection_;
  std::vector<std::string> sql_;
  ResultSet rows_;
  bool active_ = false;
  std::size_t position_ = 0;
  bool eof_ = true;
};

// Begins a transaction; rolls it back on destruction unless committed. Never throws from the destructor.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& connection_;
  bool done_ = false;
};

}  // namespace platform::db

/*
 * Implements the connection, field, query and transaction classes over a Backend that is opened
 * lazily from the connection string. Connection::open asks planOpen for a SQLite or ODBC backend
 * and keeps it until close, which first rolls back any open transaction. Query fetches all rows of
 * its SQL into memory when it opens, then walks them with a position and an end flag. Field
 * converts one cell to text, integer or float, raising ConversionError when it cannot. Transaction
 * begins in its constructor and rolls back in its destructor unless commit succeeded. Each execute
 * and select through a Connection adds to one file-wide command counter.
 */
#include "platform/db/Database.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include "platform/db/Backend.h"
#include "platform/db/ConnectionString.h"
#include "platform/system/Text.h"
#include "platform/system/Utf8.h"

namespace platform::db {

DbError::DbError(const std::string& message, std::string sqlState, long nativeCode)
    : platform::Error(message), sqlState_(std::move(sqlState)), nativeCode_(nativeCode) {}

std::string dateTimeText(const LocalDateTime& at, bool dropMidnight) {
  char buffer[64];
  // A value at exactly midnight prints as "yyyy/mm/dd" alone when asked to. Any other time prints
  // all six parts.
  if (dropMidnight && at.hour == 0 && at.minute == 0 && at.second == 0) {
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", at.year, at.month, at.day);
  } else {
    std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", at.year, at.month, at.day, at.hour,
                  at.minute, at.second);
  }
  return buffer;
}

// Connection

Connection::Connection() = default;

Connection::~Connection() {
  try {
    close();
  } catch (...) {
    // a destructor has no one to report to
  }
}

void Connection::setConnectionString(const std::string& connectionString) { connectionString_ = connectionString; }

void Connection::open() {
  // Nothing happens while a backend is held, so a new connection string takes effect only after
  // close.
  if (backend_) return;
  const OpenPlan plan = planOpen(connectionString_, sqlServerOdbcDriver());
  backend_ = plan.kind == OpenPlan::Kind::Sqlite ? openSqlite(plan.target) : openOdbc(plan.target);
}

void Connection::close() {
  if (!backend_) return;
  // The backend is moved out first, so connected() is already false if the rollback throws. The
  // local pointer destroys the backend when it leaves scope.
  std::unique_ptr<Backend> closing = std::move(backend_);
  if (closing->inTransaction()) {
    try {
      closing->rollback();
    } catch (const DbError&) {
      // closing the handle discards the transaction anyway
    }
  }
}

bool Connection::connected() const { return backend_ != nullptr; }

Backend& Connection::backend() const {
  if (!backend_) throw DbError("The connection is closed");
  return *backend_;
}

namespace {

// Counts every execute and select on any Connection. Nothing in this file resets it.
std::uint64_t commands = 0;

// The drivers read a statement's text only up to a NUL byte, so a NUL inside
// a value would cut its statement short: it goes out as U+FFFD instead.
using platform::utf8::withoutNul;

}  // namespace

std::uint64_t commandCount() { return commands; }

void Connection::execute(const std::string& sql) {
  ++commands;
  std::string scratch;
  backend().execute(withoutNul(sql, scratch));
}

ResultSet Connection::select(const std::string& sql) {
  ++commands;
  std::string scratch;
  return backend().select(withoutNul(sql, scratch));
}

void Connection::beginTransaction() {
  Backend& b = backend();
  // Nested transactions are refused with DbError instead of reaching the backend.
  if (b.inTransaction()) throw DbError("A transaction is already active");
  b.begin();
}

void Connection::commitTransaction() {
  Backend& b = backend();
  if (!b.inTransaction()) throw DbError("No transaction is active");
  b.commit();
}

void Connection::rollbackTransaction() {
  Backend& b = backend();
  if (!b.inTransaction()) throw DbError("No transaction is active");
  b.rollback();
}

bool Connection::inTransaction() const { return backend_ && backend_->inTransaction(); }

std::string Connection::host() const {
  const auto items = parseConnectionString(connectionString_);
  // Each call parses the string again; Data Source wins over Server.
  if (auto value = findItem(items, "Data Source")) return *value;
  return findItem(items, "Server").value_or("");
}

std::string Connection::database() const {
  const auto items = parseConnectionString(connectionString_);
  if (auto value = findItem(items, "Initial Catalog")) return *value;
  return findItem(items, "Database").value_or("");
}

namespace {

std::string withoutFinalSeparator(std::string name) {
  while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
  return name;
}

}  // namespace

// SQLite strings are named "SQLite:" plus the resolved file path. All others, including strings
// planOpen rejects, become "Server:" plus host and database, upper-cased with trailing slashes
// removed: "Data Source=srv\;Initial Catalog=Shop" gives "Server:SRV" and "SHOP" on two lines.
std::string Connection::identity() const {
  std::optional<OpenPlan> plan;
  try {
    plan = planOpen(connectionString_, sqlServerOdbcDriver());
  } catch (const DbError&) {
    // a string that opens nothing is named by what it says
  }
  if (plan && plan->kind == OpenPlan::Kind::Sqlite) {
    std::error_code error;
    // Resolves "..", and links in the parts that exist. On an error it falls back to a purely
    // lexical cleanup of the path.
    std::filesystem::path file = std::filesystem::weakly_canonical(plan->target, error);
    if (error) file = std::filesystem::path(plan->target).lexically_normal();
    return "SQLite:" + file.string();
  }
  return "Server:" + text::upperAscii(withoutFinalSeparator(host())) + "\n" +
         text::upperAscii(withoutFinalSeparator(database()));
}

// Field

std::string Field::asString() const {
  switch (value_.type) {
    case Value::Type::Null:
      return "";
    case Value::Type::Integer:
      return std::to_string(value_.integer);
    case Value::Type::Float: {
      char buffer[64];
      // to_chars writes the shortest text that reads back as the same double, so 0.1 prints as
      // "0.1".
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, value_.real);
      return std::string(buffer, result.ptr);
    }
    case Value::Type::Text:
    case Value::Type::DateTime:
      return value_.text;
  }
  return "";
}

namespace {

template <typename Int, typename Shown>
Int wholeNumber(const Value& value, const Shown& shown, Int (*parse)(std::string_view)) {
  const auto notInteger = [&] { return ConversionError("'" + shown() + "' is not a valid integer value"); };
  switch (value.type) {
    case Value::Type::Null:
      return 0;
    case Value::Type::Integer:
      // An integer cell out of range for Int raises: for 32 bits, 3000000000 is refused and not
      // truncated.
      if (value.integer < std::numeric_limits<Int>::min() || value.integer > std::numeric_limits<Int>::max()) {
        throw notInteger();
      }
      return static_cast<Int>(value.integer);
    case Value::Type::Float: {
      // The bounds as doubles: 2^63 itself is out of range for 64 bits.
      const double rounded = std::round(value.real);
      if (!std::isfinite(rounded) || rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
          rounded >= -static_cast<double>(std::numeric_limits<Int>::min())) {
        throw notInteger();
      }
      return static_cast<Int>(rounded);
    }
    case Value::Type::Text:
      return parse(text::trim(value.text));
    case Value::Type::DateTime:
      // A date-time cell never converts to a whole number, whatever its text.
      throw notInteger();
  }
  return 0;
}

}  // namespace

std::int32_t Field::asInteger() const {
  return wholeNumber(value_, [this] { return asString(); }, &text::toInt);
}

std::int64_t Field::asLargeInt() const {
  return wholeNumber(value_, [this] { return asString(); }, &text::toInt64);
}

double Field::asFloat() const {
  switch (value_.type) {
    case Value::Type::Null:
      return 0;
    case Value::Type::Integer:
      return static_cast<double>(value_.integer);
    case Value::Type::Float:
      return value_.real;
    case Value::Type::Text: {
      std::string number = text::trim(value_.text);
      // from_chars does not accept a leading "+", so it is stripped. Empty text, or text with
      // anything left over such as "1.5x", raises.
      if (!number.empty() && number.front() == '+') number.erase(0, 1);
      double result = 0;
      const char* end = number.data() + number.size();
      const auto parsed = std::from_chars(number.data(), end, result);
      if (number.empty() || parsed.ec != std::errc() || parsed.ptr != end) {
        throw ConversionError("'" + value_.text + "' is not a valid floating point value");
      }
      return result;
    }
    case Value::Type::DateTime:
      throw ConversionError("'" + value_.text + "' is not a valid floating point value");
  }
  return 0;
}

// Query

Query::Query(Connection& connection) : connection_(connection) {}

std::string Query::text() const {
  std::string out;
  for (std::size_t i = 0; i < sql_.size(); ++i) {
    if (i > 0) out += '\n';
    out += sql_[i];
  }
  return out;
}

void Query::open() {
  if (active_) return;
  if (!connection_.connected()) connection_.open();
  // A single statement goes out as it is; several are joined with newlines into one text.
  rows_ = sql_.size() == 1 ? connection_.select(sql_.front()) : connection_.select(text());
  active_ = true;
  // Sets the end flag at once when the result has no rows.
  first();
}

void Query::execSQL() {
  if (!connection_.connected()) connection_.open();
  if (sql_.size() == 1) {
    connection_.execute(sql_.front());
  } else {
    connection_.execute(text());
  }
}

void Query::close() {
  rows_ = ResultSet{};
  active_ = false;
  position_ = 0;
  eof_ = true;
}

int Query::recordCount() const { return active_ ? static_cast<int>(rows_.rows.size()) : 0; }

void Query::first() {
  position_ = 0;
  eof_ = rows_.rows.empty();
}

void Query::next() {
  // At the last row only the end flag is set, and the position stays there. fieldByName then still
  // reads the last row after eof.
  if (position_ + 1 < rows_.rows.size()) {
    ++position_;
  } else {
    eof_ = true;
  }
}

bool Query::eof() const { return !active_ || eof_; }

Field Query::fieldByName(const std::string& name) const {
  if (!active_) throw DbError("Cannot read field '" + name + "': the query is not open");
  for (std::size_t column = 0; column < rows_.columns.size(); ++column) {
    if (!text::sameIgnoringCase(rows_.columns[column], name)) continue;
    // With no rows the field gets no cell to read.
    if (rows_.rows.empty()) return Field(name, nullptr);
    return Field(name, &rows_.rows[position_][column]);
  }
  // Names match case-insensitively, and the first matching column wins.
  throw DbError("Field '" + name + "' not found");
}

// Transaction

Transaction::Transaction(Connection& connection) : connection_(connection) { connection_.beginTransaction(); }

Transaction::~Transaction() {
  if (done_) return;
  // Rolls back only if a transaction is still active, so a commit that already ended it is not
  // undone.
  try {
    if (connection_.inTransaction()) connection_.rollbackTransaction();
  } catch (...) {
    // never throw from a destructor; the connection's close discards it at the latest
  }
}

void Transaction::commit() {
  // If the commit throws, done_ stays false and the destructor tries a rollback.
  connection_.commitTransaction();
  done_ = true;
}

}  // namespace platform::db

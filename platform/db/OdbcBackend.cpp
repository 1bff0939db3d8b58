/*
 * Runs the database layer's statements and queries on a server through the ODBC API, as the
 * Backend that openOdbc hands out. The constructor sets up an environment and a connection handle,
 * logs in with the connection string and asks whether the driver takes batches. run() then sends
 * the text whole or split into statements, each on a fresh statement handle, and walks every
 * result with SQLMoreResults, reading only the first one with columns. Each cell is fetched by
 * SQLGetData into a Value chosen by the column's SQL type. Transactions turn autocommit off and
 * back on around SQLEndTran, and every failing call raises DbError built from its handle's
 * diagnostic records.
 */
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Backend.h"
#include "platform/db/SqlText.h"

namespace platform::db {
namespace {

// Seconds the driver may wait for the login; it is set on the connection handle before
// SQLDriverConnect, because it applies to that call.
constexpr SQLULEN kLoginTimeoutSeconds = 15;
// Caps the records read for one error; the loop also stops at the first record number that
// SQLGetDiagRec does not return.
constexpr int kMaxDiagnostics = 20;

// A diagnostic's text as long as the driver says it is, so that a NUL byte
// inside it does not end it; never past the buffer or into its unused end.
std::string diagnosticText(const std::vector<SQLCHAR>& buffer, SQLSMALLINT length) {
  const auto* data = reinterpret_cast<const char*>(buffer.data());
  // The last byte is kept back for the terminator the driver writes, and a negative length counts
  // as 0.
  const std::size_t room = buffer.size() - 1;
  const std::size_t told = std::min(static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), room);
  // Taking the larger of strnlen and the reported length keeps text after an embedded NUL, and
  // still finds the text when the reported length is 0; trailing NULs from the zeroed buffer are
  // then cut. Example: a 1024-byte buffer and a reported length of 2000 give told = 1023.
  std::size_t n = std::max(strnlen(data, room), told);
  while (n > 0 && data[n - 1] == '\0') --n;
  return std::string(data, n);
}

// The messages of a handle's diagnostic records, one per line (repeats left
// out), with the SQLSTATE and native code of the first record.
DbError diagnostics(SQLSMALLINT type, SQLHANDLE handle, SQLRETURN rc) {
  std::string text;
  std::string firstState;
  long firstNative = 0;
  // Records are numbered from 1; the loop ends at the first record that cannot be read, which
  // includes SQL_NO_DATA after the last one.
  for (SQLSMALLINT record = 1; record <= kMaxDiagnostics; ++record) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    std::vector<SQLCHAR> message(1024);
    SQLSMALLINT length = 0;
    SQLRETURN got = SQLGetDiagRec(type, handle, record, state, &native, message.data(),
                                  static_cast<SQLSMALLINT>(message.size()), &length);
    // A length at or above the buffer size means the message was cut, so the record is read again
    // into length + 1 bytes. Example: a length of 1500 grows the buffer to 1501.
    if (got == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
      message.resize(static_cast<std::size_t>(length) + 1);
      got = SQLGetDiagRec(type, handle, record, state, &native, message.data(),
                          static_cast<SQLSMALLINT>(message.size()), &length);
    }
    if (!SQL_SUCCEEDED(got)) break;
    const std::string line = diagnosticText(message, length);
    if (record == 1) {
      // Only the first record's SQLSTATE and native code reach DbError, even when its message is
      // empty or left out.
      firstState = reinterpret_cast<const char*>(state);
      firstNative = native;
    }
    // find() looks for the line anywhere in the text so far, so a line that is only part of an
    // earlier, longer line is also left out.
    if (line.empty() || text.find(line) != std::string::npos) continue;
    if (!text.empty()) text += '\n';
    text += line;
  }
  // With no message, the return code is the only detail, e.g. -1 for SQL_ERROR.
  if (text.empty()) text = "ODBC call failed with return code " + std::to_string(rc);
  return DbError(text, firstState, firstNative);
}

// Every ODBC call goes through here: a failure raises DbError with the
// driver's diagnostics; SQL_NO_DATA passes when `noDataOk`.
SQLRETURN check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, bool noDataOk = false) {
  // SQL_SUCCESS_WITH_INFO passes without its warnings being read; SQL_NO_DATA is a failure unless
  // the caller expects it, as at the end of a fetch.
  if (SQL_SUCCEEDED(rc) || (noDataOk && rc == SQL_NO_DATA)) return rc;
  throw diagnostics(type, handle, rc);
}

// One ODBC handle, freed with its owner.
class Handle {
 public:
  // An environment handle.
  Handle() : type_(SQL_HANDLE_ENV) {
    // A failed environment allocation leaves no handle to read diagnostics from, so the error
    // carries only a fixed message.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle_))) {
      handle_ = SQL_NULL_HANDLE;
      throw DbError("Cannot allocate an ODBC environment");
    }
  }
  // A connection handle of an environment, or a statement handle of a connection.
  Handle(SQLSMALLINT type, const Handle& parent) : type_(type) {
    const SQLRETURN rc = SQLAllocHandle(type, parent.get(), &handle_);
    if (!SQL_SUCCEEDED(rc)) {
      handle_ = SQL_NULL_HANDLE;
      // ODBC records a failed allocation on the parent handle, so the parent's diagnostics
      // describe it.
      parent.check(rc);
    }
  }
  ~Handle() {
    if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
  }
  // The moved-from handle holds null, so its destructor frees nothing.
  Handle(Handle&& other) noexcept : type_(other.type_), handle_(std::exchange(other.handle_, SQLHANDLE{})) {}
  Handle& operator=(Handle&& other) noexcept {
    // Swapping hands the old handle to `other`, whose destructor frees it.
    std::swap(type_, other.type_);
    std::swap(handle_, other.handle_);
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  SQLHANDLE get() const { return handle_; }
  SQLRETURN check(SQLRETURN rc, bool noDataOk = false) const { return db::check(rc, type_, handle_, noDataOk); }

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

enum class Fetch { Integer, Float, Decimal, Timestamp, Time, Text };

// Maps the SQL type from SQLDescribeCol to a Fetch kind; any type not listed (character, binary
// and others) is read as text.
Fetch fetchKind(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_BIT:
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      return Fetch::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return Fetch::Float;
    // Decimals are read as text so their digits are not lost to a C double on the way;
    // decimalValue converts them afterwards.
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return Fetch::Decimal;
    // Dates are fetched as timestamps, so their time part comes back as midnight.
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
      return Fetch::Timestamp;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return Fetch::Time;
    default:
      return Fetch::Text;
  }
}

// What readRows learns once per column; the scale decides whether a decimal becomes an integer or
// a float.
struct Column {
  std::string name;
  Fetch fetch;
  SQLSMALLINT scale;
};

class OdbcBackend final : public Backend {
 public:
  explicit OdbcBackend(const std::string& connectionString)
      : dbc_(makeConnection(env_)) {
    dbc_.check(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_LOGIN_TIMEOUT,
                                 reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), SQL_IS_UINTEGER));
    // SQLDriverConnect takes a non-const buffer, hence the copy; SQL_DRIVER_NOPROMPT makes an
    // incomplete string fail instead of asking for details.
    std::string text = connectionString;
    dbc_.check(SQLDriverConnect(dbc_.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0,
                                nullptr, SQL_DRIVER_NOPROMPT));
    // Set only after a successful connect, so the destructor disconnects only a live connection.
    connected_ = true;
    SQLUINTEGER support = 0;
    // If the driver cannot answer, batches_ keeps its default of true and texts are sent whole.
    if (SQL_SUCCEEDED(SQLGetInfo(dbc_.get(), SQL_BATCH_SUPPORT, &support, sizeof support, nullptr))) {
      batches_ = (support & SQL_BS_ROW_COUNT_EXPLICIT) != 0;
    }
  }

  ~OdbcBackend() override {
    // Disconnecting comes before the members free the connection and environment handles, because
    // ODBC frees no connected connection handle.
    if (connected_) SQLDisconnect(dbc_.get());
  }

  void execute(const std::string& sql) override { run(sql, nullptr); }

  ResultSet select(const std::string& sql) override {
    ResultSet result;
    run(sql, &result);
    return result;
  }

  void begin() override {
    // With autocommit off, the next statement starts the transaction implicitly.
    setAutocommit(false);
    inTransaction_ = true;
  }

  void commit() override {
    // A failing SQLEndTran raises before the flag and autocommit change, so the transaction still
    // counts as open.
    dbc_.check(SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_COMMIT));
    inTransaction_ = false;
    setAutocommit(true);
  }

  void rollback() override {
    // The flag is cleared and autocommit is restored even when the rollback fails; that failure is
    // raised afterwards, unless restoring autocommit raises first.
    inTransaction_ = false;
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_.get(), SQL_ROLLBACK);
    std::optional<DbError> failure;
    if (!SQL_SUCCEEDED(rc)) failure = diagnostics(SQL_HANDLE_DBC, dbc_.get(), rc);
    setAutocommit(true);
    if (failure) throw *failure;
  }

  bool inTransaction() const override { return inTransaction_; }

 private:
  static Handle makeConnection(const Handle& env) {
    // The ODBC version must be set on the environment before a connection handle is allocated from
    // it.
    env.check(SQLSetEnvAttr(env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    return Handle(SQL_HANDLE_DBC, env);
  }

  void setAutocommit(bool on) {
    const auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    dbc_.check(SQLSetConnectAttr(dbc_.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value),
                                 SQL_IS_UINTEGER));
  }

  // A server that takes batches gets the whole text in one exchange and is
  // asked for every result, so that an error of a later statement is seen.
  // A driver without batches gets the statements one by one.
  void run(const std::string& sql, ResultSet* result) {
    if (batches_) {
      runText(sql, result);
      return;
    }
    // Rows still come only from the first statement with columns, because runText skips every
    // result once result->columns is filled.
    for (const auto& statement : sql::splitStatements(sql)) runText(statement, result);
  }

  void runText(const std::string& sql, ResultSet* result) {
    Handle statement(SQL_HANDLE_STMT, dbc_);
    std::string text = sql;
    // SQL_NO_DATA is accepted because an UPDATE or DELETE that touches no row returns it.
    statement.check(SQLExecDirect(statement.get(), reinterpret_cast<SQLCHAR*>(text.data()),
                                  static_cast<SQLINTEGER>(text.size())),
                    true);
    // Every result of a batch is visited, so an error in a later statement surfaces through
    // SQLMoreResults.
    do {
      SQLSMALLINT columns = 0;
      statement.check(SQLNumResultCols(statement.get(), &columns));
      // A first result with columns but no rows still counts, because its column names are stored.
      if (columns > 0 && result != nullptr && result->columns.empty()) readRows(statement, columns, *result);
    } while (statement.check(SQLMoreResults(statement.get()), true) != SQL_NO_DATA);
  }

  static void readRows(const Handle& statement, SQLSMALLINT count, ResultSet& result) {
    std::vector<Column> columns;
    for (SQLSMALLINT c = 1; c <= count; ++c) {
      SQLCHAR name[512] = {};
      SQLSMALLINT nameLength = 0;
      SQLSMALLINT type = 0;
      SQLULEN size = 0;
      SQLSMALLINT scale = 0;
      SQLSMALLINT nullable = 0;
      statement.check(SQLDescribeCol(statement.get(), static_cast<SQLUSMALLINT>(c), name, sizeof name, &nameLength,
                                     &type, &size, &scale, &nullable));
      columns.push_back({reinterpret_cast<const char*>(name), fetchKind(type), scale});
      result.columns.push_back(columns.back().name);
    }
    while (statement.check(SQLFetch(statement.get()), true) != SQL_NO_DATA) {
      std::vector<Value> row;
      row.reserve(columns.size());
      // Columns are read left to right, the order SQLGetData needs on drivers that do not allow
      // any order.
      for (std::size_t c = 0; c < columns.size(); ++c) {
        row.push_back(readValue(statement, static_cast<SQLUSMALLINT>(c + 1), columns[c]));
      }
      result.rows.push_back(std::move(row));
    }
  }

  static Value readValue(const Handle& statement, SQLUSMALLINT column, const Column& info) {
    Value value;
    SQLLEN indicator = 0;
    switch (info.fetch) {
      case Fetch::Integer: {
        SQLBIGINT number = 0;
        statement.check(SQLGetData(statement.get(), column, SQL_C_SBIGINT, &number, sizeof number, &indicator));
        // A null leaves the default Value, of type Null.
        if (indicator == SQL_NULL_DATA) return value;
        value.type = Value::Type::Integer;
        value.integer = number;
        return value;
      }
      case Fetch::Float: {
        SQLDOUBLE number = 0;
        statement.check(SQLGetData(statement.get(), column, SQL_C_DOUBLE, &number, sizeof number, &indicator));
        if (indicator == SQL_NULL_DATA) return value;
        value.type = Value::Type::Float;
        value.real = number;
        return value;
      }
      case Fetch::Timestamp: {
        SQL_TIMESTAMP_STRUCT at = {};
        statement.check(SQLGetData(statement.get(), column, SQL_C_TYPE_TIMESTAMP, &at, sizeof at, &indicator));
        if (indicator == SQL_NULL_DATA) return value;
        value.type = Value::Type::DateTime;
        // Fractions of a second are dropped; 0 goes in their place.
        value.text = dateTimeText({at.year, at.month, at.day, at.hour, at.minute, at.second, 0}, true);
        return value;
      }
      case Fetch::Time: {
        SQL_TIME_STRUCT at = {};
        statement.check(SQLGetData(statement.get(), column, SQL_C_TYPE_TIME, &at, sizeof at, &indicator));
        if (indicator == SQL_NULL_DATA) return value;
        value.type = Value::Type::DateTime;
        char buffer[32];
        // A time of day is kept as text under the DateTime type, e.g. 9:05:00 gives "09:05:00".
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", at.hour, at.minute, at.second);
        value.text = buffer;
        return value;
      }
      case Fetch::Decimal:
      case Fetch::Text:
        break;
    }
    if (!readText(statement, column, value.text)) return value;
    value.type = Value::Type::Text;
    if (info.fetch == Fetch::Decimal) decimalValue(value, info.scale);
    return value;
  }

  // Reads a column as text in pieces; false for null.
  static bool readText(const Handle& statement, SQLUSMALLINT column, std::string& out) {
    // SQL_C_CHAR ends each piece with a NUL, so a full piece carries 4095 bytes of text.
    char buffer[4096];
    for (;;) {
      SQLLEN indicator = 0;
      const SQLRETURN rc = statement.check(
          SQLGetData(statement.get(), column, SQL_C_CHAR, buffer, sizeof buffer, &indicator), true);
      if (rc == SQL_NO_DATA) return true;
      if (indicator == SQL_NULL_DATA) return false;
      // `indicator` is the length still left before this call, and below the buffer size this
      // piece is the last. Example: 10000 bytes come as 4095, 4095 and 1810, with indicators
      // 10000, 5905 and 1810.
      const bool whole = indicator != SQL_NO_TOTAL && indicator < static_cast<SQLLEN>(sizeof buffer);
      out.append(buffer, whole ? static_cast<std::size_t>(indicator) : sizeof buffer - 1);
      if (rc == SQL_SUCCESS || whole) return true;
    }
  }

  // A decimal read as text becomes an integer (no scale) or a float.
  static void decimalValue(Value& value, SQLSMALLINT scale) {
    const char* begin = value.text.data();
    const char* end = begin + value.text.size();
    // With no scale, the text is tried as a 64-bit integer first; a value out of range, such as a
    // 20-digit one, falls through to a float.
    if (scale == 0) {
      std::int64_t whole = 0;
      const auto parsed = std::from_chars(begin, end, whole);
      if (parsed.ec == std::errc() && parsed.ptr == end) {
        value.type = Value::Type::Integer;
        value.integer = whole;
        return;
      }
    }
    double real = 0;
    const auto parsed = std::from_chars(begin, end, real);
    // A text that from_chars does not read in full stays a Text value; value.text keeps the digits
    // in either case.
    if (parsed.ec == std::errc() && parsed.ptr == end) {
      value.type = Value::Type::Float;
      value.real = real;
    }
  }

  // env_ comes before dbc_, so it is constructed first, which makeConnection needs, and destroyed
  // last, after the connection handle that depends on it.
  Handle env_;
  Handle dbc_;
  bool connected_ = false;
  bool batches_ = true;
  bool inTransaction_ = false;
};

}  // namespace

// The class sits in an unnamed namespace, so this is the only way to make one; the constructor
// connects, so a failed login raises here.
std::unique_ptr<Backend> openOdbc(const std::string& connectionString) {
  return std::make_unique<OdbcBackend>(connectionString);
}

}  // namespace platform::db

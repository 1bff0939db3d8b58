#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/db/Backend.h"
#include "platform/db/SqlText.h"
#include "platform/system/Clock.h"
#include "platform/system/Files.h"

namespace platform::db {
namespace {

constexpr int kBusyTimeoutMs = 15000;

std::atomic<int> statementLimit{-1};  // -1: SQLite's own
StatementObserver statementObserver;

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Every SQLite call goes through here: anything but OK, ROW or DONE raises
// DbError with SQLite's own text and its extended result code.
int check(sqlite3* db, int rc) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
  const int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
  const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  throw DbError(message, {}, code);
}

void localNow(sqlite3_context* context, int, sqlite3_value**) {
  const std::string now = dateTimeText(platform::localNow(), false);
  sqlite3_result_text(context, now.c_str(), static_cast<int>(now.size()), SQLITE_TRANSIENT);
}

Value readValue(sqlite3_stmt* statement, int column) {
  Value value;
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      value.type = Value::Type::Integer;
      value.integer = sqlite3_column_int64(statement, column);
      break;
    case SQLITE_FLOAT:
      value.type = Value::Type::Float;
      value.real = sqlite3_column_double(statement, column);
      break;
    case SQLITE_TEXT: {
      value.type = Value::Type::Text;
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      value.text.assign(text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
      break;
    }
    case SQLITE_BLOB: {
      value.type = Value::Type::Text;
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
      if (bytes != nullptr) value.text.assign(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
      break;
    }
    default:
      break;
  }
  return value;
}

class SqliteBackend final : public Backend {
 public:
  explicit SqliteBackend(const std::string& path) : path_(path) {
    // A store that is not there is a connection error, never a new empty file.
    if (!files::isFile(path)) throw DbError("SQLite database file '" + path + "' does not exist");
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    db_.reset(raw);
    try {
      check(db_.get(), rc);
      check(db_.get(), sqlite3_extended_result_codes(db_.get(), 1));
      check(db_.get(), sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs));
      if (const int limit = statementLimit.load(); limit >= 0) sqlite3_limit(db_.get(), SQLITE_LIMIT_SQL_LENGTH, limit);
      check(db_.get(), sqlite3_create_function_v2(db_.get(), sql::kLocalNowFunction, 0, SQLITE_UTF8, nullptr,
                                                  &localNow, nullptr, nullptr, nullptr));
      // Reading the schema finds a file that is no database now rather than at the first query.
      run("SELECT count(*) FROM sqlite_master", nullptr, nullptr);
    } catch (const DbError& e) {
      throw DbError("Cannot open SQLite database '" + path + "': " + e.message(), e.sqlState(), e.nativeCode());
    }
  }

  void execute(const std::string& sql) override { runTSql(sql, nullptr); }

  ResultSet select(const std::string& sql) override {
    ResultSet result;
    runTSql(sql, &result);
    return result;
  }

  void begin() override { runTSql("BEGIN IMMEDIATE", nullptr); }
  void commit() override { runTSql("COMMIT", nullptr); }
  void rollback() override { runTSql("ROLLBACK", nullptr); }
  bool inTransaction() const override { return sqlite3_get_autocommit(db_.get()) == 0; }

 private:
  // Texts of one short statement keep their prepared statement for the next
  // time: the lookups of a pass repeat a few texts many times.
  static constexpr std::size_t kPreparedTextLimit = 1024;
  static constexpr std::size_t kPreparedCount = 32;

  struct Prepared {
    std::string tsql;  // as the caller gave it
    std::string sql;   // as SQLite runs it
    StatementHandle statement;
  };

  // Runs the system's T-SQL, rewritten where SQLite needs it.
  void runTSql(const std::string& tsql, ResultSet* result) {
    const bool keep = tsql.size() <= kPreparedTextLimit;
    if (keep) {
      if (const auto found = preparedIndex_.find(tsql); found != preparedIndex_.end()) {
        prepared_.splice(prepared_.begin(), prepared_, found->second);
        const Prepared& entry = prepared_.front();
        if (statementObserver) statementObserver(path_, entry.sql);
        stepAll(entry.statement.get(), result);
        return;
      }
    }
    if (sql::needsSqliteRewrite(tsql)) {
      run(sql::rewriteForSqlite(tsql), result, keep ? &tsql : nullptr);
    } else {
      run(tsql, result, keep ? &tsql : nullptr);
    }
  }

  // Runs each statement of the text in turn; the rows of the first one with
  // columns go to `result` when one is given. A text of one statement is kept
  // prepared under `key` when one is given.
  void run(const std::string& text, ResultSet* result, const std::string* key) {
    // SQLite reads a text only up to a NUL byte: what follows one would be
    // left unread, so such a text is refused before any of it runs.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
      throw DbError("The SQL text holds a NUL byte at offset " + std::to_string(nul));
    }
    if (statementObserver) statementObserver(path_, text);
    bool captured = false;
    const char* tail = text.c_str();
    const char* end = text.c_str() + text.size();
    while (tail < end) {
      sqlite3_stmt* raw = nullptr;
      const char* next = nullptr;
      // Read up to the terminating NUL: SQLite then parses and measures one
      // statement at a time, where a length would hold the whole rest of the
      // text against its limit and be copied for every statement.
      check(db_.get(), sqlite3_prepare_v2(db_.get(), tail, -1, &raw, &next));
      StatementHandle statement(raw);
      if (next == nullptr || next <= tail) {
        throw DbError("SQLite read no further than offset " + std::to_string(tail - text.c_str()) + " of the SQL text");
      }
      const bool first = tail == text.c_str();
      tail = next;
      if (!statement) continue;  // only blanks or comments

      captured = stepAll(statement.get(), captured ? nullptr : result) || captured;
      const bool alone = first && std::all_of(tail, end, [](char c) { return static_cast<unsigned char>(c) <= ' '; });
      if (key != nullptr && alone) keepPrepared(*key, text, std::move(statement));
    }
  }

  // Steps the statement to its end and leaves it reset; its rows go to
  // `result` when one is given and the statement has columns (then true).
  bool stepAll(sqlite3_stmt* statement, ResultSet* result) {
    struct Reset {
      sqlite3_stmt* statement;
      ~Reset() { sqlite3_reset(statement); }
    } reset{statement};
    // The first step may prepare the statement again after another
    // connection changed the schema, so the columns are read after it.
    int rc = check(db_.get(), sqlite3_step(statement));
    const int columns = sqlite3_column_count(statement);
    const bool capture = result != nullptr && columns > 0;
    if (capture) {
      for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(statement, c);
        result->columns.emplace_back(name != nullptr ? name : "");
      }
    }
    for (; rc == SQLITE_ROW; rc = check(db_.get(), sqlite3_step(statement))) {
      if (!capture) continue;
      std::vector<Value> row;
      row.reserve(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) row.push_back(readValue(statement, c));
      result->rows.push_back(std::move(row));
    }
    return capture;
  }

  void keepPrepared(const std::string& tsql, const std::string& sql, StatementHandle statement) {
    if (prepared_.size() == kPreparedCount) {
      preparedIndex_.erase(prepared_.back().tsql);
      prepared_.pop_back();
    }
    prepared_.push_front({tsql, sql, std::move(statement)});
    preparedIndex_.emplace(prepared_.front().tsql, prepared_.begin());
  }

  std::string path_;
  DatabaseHandle db_;
  // Declared after the database, so the statements go first.
  std::list<Prepared> prepared_;  // the most recently used first
  std::unordered_map<std::string_view, std::list<Prepared>::iterator> preparedIndex_;
};

}  // namespace

void setStatementObserver(StatementObserver observer) { statementObserver = std::move(observer); }

std::unique_ptr<Backend> openSqlite(const std::string& path) { return std::make_unique<SqliteBackend>(path); }

void setSqliteStatementLimit(int bytes) { statementLimit = bytes; }

}  // namespace platform::db

// One trigger cycle of the service beside the floor of the same work: the
// texts the cycle handed to SQLite, recorded from the cycle and replayed
// through the plain SQLite C API on the same files, and one plain libcurl POST
// of the request the cycle sent to the stand-in platform. The two alternate;
// each shape prints the medians and the median of the per-pair ratios.
//
//   floor_bench [shape ...]     shapes as 1x1, 10x20, 10x200 (default: all)
#include <curl/curl.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/TriggerSite.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "rewards/SysORVControl.h"

namespace {

// The first 3 alternating pairs are run but dropped; the next 30 are measured.
constexpr int kWarmups = 3;
constexpr int kPairs = 30;

struct Shape {
  int triggers;
  int lines;
};
// Each shape is triggers x lines; its name, such as "10x20", is what main matches on the command
// line.
constexpr Shape kShapes[] = {{1, 1}, {10, 20}, {10, 200}};

void expect(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

// The service's current_timestamp on SQLite: local time, "yyyy/mm/dd hh:nn:ss".
void localNow(sqlite3_context* context, int, sqlite3_value**) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  const std::size_t size = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  sqlite3_result_text(context, text, static_cast<int>(size), SQLITE_TRANSIENT);
}

// Fetches each value by its type so the replay pays for reading results; NULL values are skipped.
void readColumn(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: sqlite3_column_int64(statement, column); break;
    case SQLITE_FLOAT: sqlite3_column_double(statement, column); break;
    case SQLITE_TEXT:
      sqlite3_column_text(statement, column);
      sqlite3_column_bytes(statement, column);
      break;
    case SQLITE_BLOB:
      sqlite3_column_blob(statement, column);
      sqlite3_column_bytes(statement, column);
      break;
    default: break;
  }
}

// A plain connection to one database file.
class PlainDatabase {
 public:
  explicit PlainDatabase(const std::string& path) {
    sqlite3* raw = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing file fails. The handle goes into db_ before
    // check so it is closed even when the open failed.
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    db_.reset(raw);
    check(rc);
    check(sqlite3_create_function_v2(db_.get(), platform::db::sql::kLocalNowFunction, 0, SQLITE_UTF8, nullptr,
                                     &localNow, nullptr, nullptr, nullptr));
  }

  // Runs each statement of the text and reads every column of every row.
  void run(std::string_view text) {
    const char* tail = text.data();
    const char* end = text.data() + text.size();
    while (tail < end) {
      sqlite3_stmt* statement = nullptr;
      // prepare_v2 advances tail past each statement. A trailing part with no statement yields a
      // null statement, and the loop continues from the advanced tail.
      check(sqlite3_prepare_v2(db_.get(), tail, static_cast<int>(end - tail), &statement, &tail));
      if (statement == nullptr) continue;
      int rc;
      while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) readColumn(statement, c);
      }
      sqlite3_finalize(statement);
      if (rc != SQLITE_DONE) check(rc);
    }
  }

  // The integer in the first column of the first row.
  std::int64_t number(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db_.get(), sql, -1, &statement, nullptr));
    const int rc = sqlite3_step(statement);
    // Returns 0 when the query gives no row.
    const std::int64_t value = rc == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    check(rc);
    return value;
  }

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };

  void check(int rc) const {
    // SQLITE_ROW and SQLITE_DONE pass because step results are checked here too.
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_.get()));
  }

  std::unique_ptr<sqlite3, Close> db_;
};

// libcurl write callback: appends each chunk to the target string and returns the full size so the
// transfer goes on.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

// What one cycle did, recorded from the cycle.
struct Recording {
  struct Statement {
    std::string database;
    std::string sql;
  };
  std::vector<Statement> statements;
  std::uint64_t commands = 0;
  standin::RecordedRequest request;
};

// Floor expects the recorded statements minus these three texts to equal the recorded command
// count.
bool transactionControl(std::string_view sql) {
  return sql == "BEGIN IMMEDIATE" || sql == "COMMIT" || sql == "ROLLBACK";
}

Recording record(TriggerSite& site) {
  Recording recording;
  // The observer sees every statement of the cycle; it is cleared with an empty function right
  // after.
  platform::db::setStatementObserver([&](const std::string& database, std::string_view sql) {
    recording.statements.push_back({database, std::string(sql)});
  });
  const std::uint64_t before = platform::db::commandCount();
  sysORV_ProcessTransactionBatch();
  recording.commands = platform::db::commandCount() - before;
  platform::db::setStatementObserver({});
  // Requires that the cycle posted at least once, since back() is taken on the platform's request
  // list.
  recording.request = site.platform().requests().back();
  return recording;
}

// The recorded work of a cycle, replayed without the service: the reads of
// the store, the POST, then the write-back, which starts where the cycle first
// asks the common database for the server date.
class Floor {
 public:
  // Opens both files keyed by the same paths the observer reports; a statement on any other name
  // fails the expect.
  Floor(TriggerSite& site, const Recording& recording)
      : url_(site.platform().baseURL() + recording.request.target), body_(recording.request.body) {
    databases_.emplace(site.storePath(), std::make_unique<PlainDatabase>(site.storePath()));
    databases_.emplace(site.commonPath(), std::make_unique<PlainDatabase>(site.commonPath()));
    store_ = databases_.at(site.storePath()).get();
    std::size_t controls = 0;
    for (const auto& s : recording.statements) {
      const auto database = databases_.find(s.database);
      expect(database != databases_.end(), "a statement ran on " + s.database);
      if (transactionControl(s.sql)) ++controls;
      statements_.push_back({database->second.get(), s.sql});
    }
    expect(statements_.size() - controls == recording.commands,
           "the recording holds " + std::to_string(statements_.size() - controls) + " statements for " +
               std::to_string(recording.commands) + " commands");
    const PlainDatabase* common = databases_.at(site.commonPath()).get();
    // writeBack_ is the index of the first statement on the common database. If there is none, it
    // equals the statement count, and every statement runs before the POST.
    writeBack_ = static_cast<std::size_t>(std::find_if(statements_.begin(), statements_.end(),
                                                       [&](const Statement& s) { return s.database == common; }) -
                                          statements_.begin());
    // libcurl writes Host and Content-Length from the address and the body.
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : recording.request.headers) {
      if (name == "Host" || name == "Content-Length") continue;
      // A header with an empty value is given as "Name;", which libcurl sends as an empty header
      // instead of dropping it.
      headers = curl_slist_append(headers, (value.empty() ? name + ";" : name + ": " + value).c_str());
    }
    headers_.reset(headers);
  }

  // Same order as the cycle: store reads, then the POST, then the write-back.
  void run() {
    for (std::size_t i = 0; i < writeBack_; ++i) statements_[i].database->run(statements_[i].sql);
    post();
    for (std::size_t i = writeBack_; i < statements_.size(); ++i) statements_[i].database->run(statements_[i].sql);
  }

  void resetTriggers() { store_->run(TriggerSite::kResetTriggers); }
  // Counts triggers whose Status is '9', the value the resets and checks treat as processed.
  std::int64_t processedTriggers() { return store_->number("SELECT count(*) FROM SvrTrig WHERE Status = '9'"); }

 private:
  struct Statement {
    PlainDatabase* database;
    std::string sql;
  };
  struct FreeList {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  };

  // One easy handle per POST, as the service has.
  void post() {
    CURL* curl = curl_easy_init();
    std::string response;
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    // POSTFIELDS does not copy the body; body_ lives as long as the Floor, so the pointer stays
    // valid during perform.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body_.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers_.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    // Anything but a completed transfer with HTTP 200 throws and ends the run.
    expect(code == CURLE_OK && status == 200, "the floor's POST failed");
  }

  std::map<std::string, std::unique_ptr<PlainDatabase>> databases_;
  PlainDatabase* store_ = nullptr;
  std::vector<Statement> statements_;
  std::size_t writeBack_ = 0;
  std::string url_;
  std::string body_;
  std::unique_ptr<curl_slist, FreeList> headers_;
};

// Header lines in a comparable order.
std::vector<std::pair<std::string, std::string>> sorted(std::vector<std::pair<std::string, std::string>> headers) {
  // Sorted by name, then value, so the two header lists compare regardless of send order.
  std::sort(headers.begin(), headers.end());
  return headers;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // For an even count the two middle values are averaged, e.g. {1, 2, 3, 4} → 2.5; values must not
  // be empty.
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename Work>
double milliseconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Records one cycle and checks it processed every trigger. The floor is then checked to post the
// same body and headers before any timing. Each pair resets, runs the cycle, resets, and runs the
// floor, checking the command count and processed triggers each time. Per-pair ratios are kept so
// their median is taken, e.g. 12 ms against 4 ms gives 3.0.
void measure(const Shape& shape) {
  TriggerSite site(shape.triggers, shape.lines);
  site.resetTriggers();
  const Recording recording = record(site);
  Floor floor(site, recording);
  expect(floor.processedTriggers() == shape.triggers, "the cycle did not process every trigger");

  floor.resetTriggers();
  floor.run();
  const standin::RecordedRequest posted = site.platform().requests().back();
  expect(posted.body == recording.request.body, "the floor posted another body");
  expect(sorted(posted.headers) == sorted(recording.request.headers), "the floor posted other headers");

  std::vector<double> project, plain, ratio;
  for (int i = 0; i < kWarmups + kPairs; ++i) {
    site.resetTriggers();
    const std::uint64_t before = platform::db::commandCount();
    const double projectMs = milliseconds(sysORV_ProcessTransactionBatch);
    expect(platform::db::commandCount() - before == recording.commands, "the cycle sent another number of commands");
    expect(floor.processedTriggers() == shape.triggers, "the cycle did not process every trigger");

    floor.resetTriggers();
    const double floorMs = milliseconds([&] { floor.run(); });
    expect(floor.processedTriggers() == shape.triggers, "the floor did not write every trigger back");

    if (i < kWarmups) continue;
    project.push_back(projectMs);
    plain.push_back(floorMs);
    ratio.push_back(projectMs / floorMs);
  }
  std::printf("%dx%d: project %.2f ms, floor %.2f ms, statements %llu, project/floor = %.2f\n", shape.triggers,
              shape.lines, median(project), median(plain), static_cast<unsigned long long>(recording.commands),
              median(ratio));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    for (const Shape& shape : kShapes) {
      const std::string name = std::to_string(shape.triggers) + "x" + std::to_string(shape.lines);
      // Without arguments every shape runs; with arguments, only shapes whose names appear do.
      if (argc > 1 && std::find(argv + 1, argv + argc, name) == argv + argc) continue;
      measure(shape);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "floor_bench: %s\n", e.what());
    return 1;
  }
}

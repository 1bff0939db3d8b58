/*
 * Runs sysORV_ProcessTransactionBatch end to end against SQLite store and common databases in a
 * temporary folder, with a local HTTP platform server that records each request it receives. The
 * TriggerCycle fixture connects both databases, fills the parameter grid with the platform address
 * and credentials, and captures every log line. Its helpers read back SvrTrig rows, failure-log
 * rows and bare message texts. Each test seeds documents through StoreSeed, calls write() before
 * running one or more cycles, then checks the requests and the row status codes: "0" pending, "9"
 * processed, "5" failed. Parameterized suites cover odd platform answers, outcomes kept because
 * they could not be written, and which store a kept outcome belongs to.
 */
#include "rewards/SysORVControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/DataModules.h"
#include "foundation/SysFuncCorvane.h"
#include "foundation/SysFuncGlobal.h"
#include "foundation/SysServerUtils.h"
#include "platform/db/Database.h"
#include "platform/http/HttpClient.h"
#include "platform/json/Json.h"
#include "platform/system/Text.h"
#include "rewards/SysOrvanta.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandinServer.h"

namespace {

using testsupport::SeedDocument;
using testsupport::SeedLine;
using testsupport::repeated;

// A store database trigger that refuses every update of a trigger row.
const char kRefuseUpdates[] =
    "CREATE TRIGGER refuse BEFORE UPDATE ON SvrTrig BEGIN SELECT RAISE(ABORT, 'row locked'); END";

// A store with its common database, the platform settings in the parameter
// grid and the stand-in platform on 127.0.0.1.
class TriggerCycle : public ::testing::Test {
 public:
  // The order matters. The data modules exist before any connection is made, and the common
  // connection globals are set before ConnectDB_Common. setParams runs after platform.start(),
  // because the base URL it stores is read from the running server.
  void SetUp() override {
    CreateDataModules();
    // gEXEPath points at the temporary folder. Failing SQL statements are saved to
    // SQL/SQLError-Corvane.TXT in this folder, which is why the SQL subfolder is created here and
    // why one test removes it.
    gEXEPath = dir.path();
    std::filesystem::create_directory(dir.path() + "SQL");
    testsupport::createDatabase(dir.path(), "store.db", "store");
    testsupport::createDatabase(dir.path(), "common.db", "common");
    gCmnConnector = testsupport::kSqliteConnector;
    gCmnHost = dir.path();
    gCmnDBName = "common.db";
    // An ASSERT in SetUp ends the test at once if either database cannot be opened.
    ASSERT_TRUE(cData->ConnectDB_Common());
    ASSERT_TRUE(gData->ConnectDB_CRV(testsupport::kSqliteConnector, dir.path(), "store.db", "", ""));
    gPCName = "PC01";

    platform.start();
    sfcrv_InitSystem();
    // Each row is group, number and value. 211 is the base URL and 213 is the password, as the
    // tests that change them show. The quote in "pa'ss" lets the rejection test check that the
    // failure log stores the value exactly as given.
    setParams({{"SYS", "211", platform.baseURL()},
               {"SYS", "212", "orv-user"},
               {"SYS", "213", "pa'ss"},
               {"SYS", "214", "POS"},
               {"SYS", "215", "PARTNER01"},
               {"CO", "76", "CASH"}});
    // Only triggers of this company and branch are selected; these match the defaults of sale().
    sysORV_CO = "01";
    sysORV_Branch = "001";
    // The sink captures `this`, so TearDown must clear it before the fixture goes away.
    syss_LogSink = [this](const std::string& line) { log.push_back(line); };
  }

  // Global state is cleared so the next test does not start with this one's error message, SQL
  // list or sink.
  void TearDown() override {
    syss_LogSink = nullptr;
    platform.stop();
    FreeDataModules();
    gEXEPath.clear();
    gErrorMsg.clear();
    sfg_ClearSQL();
  }

  // Grid row 0 is skipped. Entry i goes to grid row i + 1, with the group in column 0, the number
  // in column 1 and the value in column 3. For example, three entries set the row count to 4 and
  // fill rows 1 to 3.
  void setParams(const std::vector<std::vector<std::string>>& rows) {
    grdParams->setRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      grdParams->setCell(0, static_cast<int>(i) + 1, rows[i][0]);
      grdParams->setCell(1, static_cast<int>(i) + 1, rows[i][1]);
      grdParams->setCell(3, static_cast<int>(i) + 1, rows[i][2]);
    }
  }

  // A pending trigger with a one-line cash sale.
  static SeedDocument sale(const std::string& docNo, const std::string& createTime, const std::string& co = "01",
                           const std::string& branch = "001") {
    // The line total of 10 and VAT of 1.3 match the header totals below, and the sale is paid
    // fully in cash.
    SeedLine bread{.stockCode = "BREAD", .barcode = "6001001", .description = "Bread", .deptCode = "BAK"};
    bread.lineTotalIncl = 10;
    bread.lineVAT = 1.3;
    return SeedDocument{.co = co, .branch = branch, .docNo = docNo, .createTime = createTime, .totalIncl = 10,
                        .totalVAT = 1.3, .cash = 10, .lines = {bread}};
  }

  // The fields follow the column order of the SELECT in triggers().
  struct Row {
    std::string docNo, status, returnMsg, request, response, date, time, user, mac;
  };

  // This opens a separate connection to store.db, so it reads what was committed to the file
  // rather than what the code's own connection holds. ORDER BY RecID returns the rows in the order
  // they were seeded.
  std::vector<Row> triggers() {
    platform::db::Connection c;
    c.setConnectionString("Provider=SQLite;Initial Catalog=store.db;Data Source=" + dir.path() + ";");
    c.open();
    std::vector<Row> out;
    for (const auto& r : c.select("SELECT DocNo, Status, ReturnMsg, APIRequest, APIResponse, ProcessDate, "
                                  "ProcessTime, ProcessUser, ProcessMacID FROM SvrTrig ORDER BY RecID")
                             .rows) {
      // A NULL DocNo comes back as "", as the AValueReadAsEmptyThatIsNull case relies on.
      out.push_back({r[0].text, r[1].text, r[2].text, r[3].text, r[4].text, r[5].text, r[6].text, r[7].text,
                     r[8].text});
    }
    return out;
  }

  // The common database, and so the server date, now comes from `file` of the folder.
  void useCommon(const std::string& file) {
    cData->CorvaneCommon.close();
    cData->CorvaneCommon.setConnectionString("Provider=SQLite;Initial Catalog=" + file + ";Data Source=" +
                                             dir.path() + ";");
  }

  // A batch that could not be built: nothing sent, every row failed.
  void expectFailedUnsent() {
    // Any row that was sent would carry a request body, so the empty request on every row confirms
    // the batch was never built.
    EXPECT_TRUE(platform.requests().empty());
    for (const auto& row : triggers()) {
      EXPECT_EQ(row.status, "5");
      EXPECT_EQ(row.returnMsg, "Unable to Create Orvanta Transaction Batch Payload!");
      EXPECT_EQ(row.request, "");
    }
  }

  // The columns come back in this order, so index 3 is DocNo, 5 the request body, 6 the response,
  // 7 the error message, 8 the endpoint, 11 XPassword and 13 CardNo. The tests index rows by these
  // positions.
  std::vector<std::vector<platform::db::Value>> logRows() {
    platform::db::Connection c;
    c.setConnectionString("Provider=SQLite;Initial Catalog=store.db;Data Source=" + dir.path() + ";");
    c.open();
    return c.select("SELECT CO, Branch, LogDate, DocNo, TxTp, APIRequestbody, APIResponse, APIErrorMsg, "
                    "APIEndpoint, BaseURL, XUsername, XPassword, XPlatformType, CardNo FROM SysOrvantaLogs")
        .rows;
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    // Each log line starts with a marker and a timestamp closed by "]" plus two spaces, as in "!
    // <- [02/16-14:03:07]  text". Adding 3 to the position of that closing text keeps only the
    // message.
    for (const auto& line : log) out.push_back(line.substr(line.find("]  ") + 3));
    return out;
  }

  // Members are built in declaration order, so dir exists before seed takes its path.
  testsupport::TempDir dir;
  testsupport::StoreSeed seed{dir.path() + "store.db"};
  // The fixed clock supplies the ProcessTime "14:03:07" the tests expect. Tests move it later with
  // clock.set.
  testsupport::FixedClock clock{2025, 2, 16, 14, 3, 7};
  standin::Server platform;
  std::vector<std::string> log;
};

// The only trigger belongs to company "02", not to sysORV_CO "01", so the cycle finds nothing. It
// logs the closing " " line and leaves the status at "0".
TEST_F(TriggerCycle, NothingPendingLogsAndWritesNothing) {
  seed.document([] {
    auto other = sale("OTHERCO", "08:00:00");
    other.co = "02";
    return other;
  }());
  seed.write();
  sysORV_ProcessTransactionBatch();
  EXPECT_EQ(messages(), (std::vector<std::string>{"Processing Transaction Batch...",
                                                  "No local triggers found to process.", " "}));
  EXPECT_TRUE(platform.requests().empty());
  EXPECT_EQ(triggers().at(0).status, "0");
}

TEST_F(TriggerCycle, AcceptedBatchMarksTheTenOldestProcessed) {
  // Documents are seeded from DOC12 down to DOC1, timed 09:12 down to 09:01, so DOC1 has the
  // highest RecID but the oldest time. Only DOC1 to DOC10 are expected in the batch. DOC11 and
  // DOC12 have the lowest keys but the newest times, which shows that the ten are chosen by create
  // time, not by key.
  for (int i = 12; i >= 1; --i) {
    char time[16];
    // For example, i = 9 gives "09:09:00"; 16 bytes leave ample room.
    std::snprintf(time, sizeof time, "09:%02d:00", i);
    seed.document(sale("DOC" + std::to_string(i), time));
  }
  // Not selected: another branch, another trigger type, and rows already done.
  auto otherBranch = sale("OTHERBR", "08:00:00");
  otherBranch.branch = "002";
  seed.document(otherBranch);
  // A trigger type other than POSORV, a failed row and a processed row: none of them may be
  // selected.
  seed.sql("INSERT INTO SvrTrig (CO, Branch, TxTp, Status, CreateDate, CreateTime, DocNo) "
           "VALUES ('01', '001', 'POSXYZ', '0', '2025/02/16', '08:00:00', 'OTHERTYPE'), "
           "('01', '001', 'POSORV', '5', '2025/02/16', '08:00:00', 'FAILED'), "
           "('01', '001', 'POSORV', '9', '2025/02/16', '08:00:00', 'DONE')");
  seed.write();
  // This answer is expected as the stored response of each of the ten rows.
  platform.setBody("{\"accepted\":10}");

  sysORV_ProcessTransactionBatch();

  const auto requests = platform.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto body = platform::json::parse(requests[0].body);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(requests[0].body.find("\"DOC11\""), std::string::npos);
  EXPECT_EQ(requests[0].body.find("\"DOC12\""), std::string::npos);

  int processed = 0;
  for (const auto& row : triggers()) {
    SCOPED_TRACE(row.docNo);
    // rfind("DOC", 0) == 0 tests the prefix. "DONE", "OTHERBR" and "OTHERTYPE" do not start with
    // "DOC".
    const bool oldestTen = row.docNo.rfind("DOC", 0) == 0 && row.docNo != "DOC11" && row.docNo != "DOC12";
    if (!oldestTen) {
      // Of the rows left out, only the seeded DONE row may already hold "9", and none may carry a
      // request.
      EXPECT_TRUE(row.status != "9" || row.docNo == "DONE");
      EXPECT_EQ(row.request, "");
      continue;
    }
    ++processed;
    EXPECT_EQ(row.status, "9");
    EXPECT_EQ(row.returnMsg, "Successfully Processed!");
    EXPECT_EQ(row.request, requests[0].body);
    EXPECT_EQ(row.response, "{\"accepted\":10}");
    // The date comes from the server date of the common database, the time from the fixed clock,
    // and the machine from gPCName.
    EXPECT_EQ(row.date, "2025/02/16");
    EXPECT_EQ(row.time, "14:03:07");
    EXPECT_EQ(row.user, "OTSVR");
    EXPECT_EQ(row.mac, "PC01");
  }
  EXPECT_EQ(processed, 10);
  // The count message is the last line before the closing " " line.
  EXPECT_EQ(messages().at(messages().size() - 2), "10 records processed.");
  EXPECT_TRUE(logRows().empty());
  // The cycle is expected to leave these globals null once it ends.
  EXPECT_EQ(oOrvantaAPI, nullptr);
  EXPECT_EQ(vQryDocHeader, nullptr);
}

TEST_F(TriggerCycle, RejectedBatchMarksEveryRowFailedAndLogsTheSend) {
  seed.document(sale("DOC1", "09:01:00"));
  auto last = sale("DOC2", "09:02:00");
  last.co = "01";
  // The card number of the batch's last document is expected in column 13 of the failure log.
  last.cardNo = "CARD-2";
  seed.document(last);
  seed.write();
  platform.setStatus(400);
  // The 220 'x' make the failure reason longer than 200 characters, so the expected ReturnMsg is
  // the reason cut to 200. The apostrophe in "can't" checks that quoting leaves the text
  // unchanged.
  const std::string body = "{\"errorMessage\":\"can't take " + std::string(220, 'x') + "\"}";
  platform.setBody(body);

  sysORV_ProcessTransactionBatch();

  const std::string reason = "[si_OrvantaUpdates] Failed To Send Transaction Batch! Reason: Request failed: 400 " + body;
  const auto requests = platform.requests();
  ASSERT_EQ(requests.size(), 1u);
  for (const auto& row : triggers()) {
    SCOPED_TRACE(row.docNo);
    EXPECT_EQ(row.status, "5");
    EXPECT_EQ(row.returnMsg, reason.substr(0, 200));  // the quote inside is stored as it is
    EXPECT_EQ(row.request, requests[0].body);
    EXPECT_EQ(row.response, "");
  }
  // One failure-log row is written per failed send, not one per document.
  const auto logged = logRows();
  ASSERT_EQ(logged.size(), 1u);
  const auto& l = logged[0];
  EXPECT_EQ(l[0].text, "01");
  EXPECT_EQ(l[2].text, "2025/02/16");
  EXPECT_EQ(l[3].text, "DOC2");  // the last document of the batch
  EXPECT_EQ(l[5].text, requests[0].body);
  EXPECT_EQ(l[6].text, "");
  EXPECT_EQ(l[7].text, "Request failed: 400 " + body);
  EXPECT_EQ(l[8].text, "Transaction Batch");
  EXPECT_EQ(l[11].text, "pa'ss");
  EXPECT_EQ(l[13].text, "CARD-2");

  // Failed rows are not selected again.
  log.clear();
  // Rows with status "5" are not selected again, so the second cycle finds nothing and the request
  // count stays at 1.
  sysORV_ProcessTransactionBatch();
  EXPECT_EQ(messages().at(1), "No local triggers found to process.");
  EXPECT_EQ(platform.requests().size(), 1u);
}

// withHeader = false seeds DOC2's trigger without its header. The whole batch cannot be built, so
// DOC1 fails too, although its own document is complete.
TEST_F(TriggerCycle, MissingDocumentFailsTheBatchWithoutARequest) {
  seed.document(sale("DOC1", "09:01:00"));
  auto missing = sale("DOC2", "09:02:00");
  missing.withHeader = false;
  seed.document(missing);
  seed.write();

  sysORV_ProcessTransactionBatch();

  expectFailedUnsent();
}

// A redemption or department lookup that fails in the database would send a
// guess ("VOUCHER", "N/A") as the truth: the batch fails unsent instead.
TEST_F(TriggerCycle, ALookupThatFailsInTheDatabaseFailsTheBatchUnsent) {
  // Each fault runs against a freshly created store. Renaming DOCPayments.RecID breaks the lookup
  // for the voucher payment, and dropping STKDept.Description breaks the lookup for the bread
  // line's department. Both are expected to fail the batch unsent and show one report numbered
  // "002-060".
  for (const char* fault :
       {"ALTER TABLE DOCPayments RENAME COLUMN RecID TO PayID", "ALTER TABLE STKDept DROP COLUMN Description"}) {
    SCOPED_TRACE(fault);
    // The connection is closed before the store file is recreated under it, and it is reopened
    // only after the new seed is written.
    gData->CloseDB_CRV();
    testsupport::createDatabase(dir.path(), "store.db", "store");
    auto redeemed = sale("DOC1", "09:01:00");
    // A total of 10 is paid by a single payment of voucher type "I" instead of cash.
    redeemed.cash = 0;
    redeemed.vouchers = 10;
    redeemed.payments = {{.voucherType = "I", .amount = 10}};
    testsupport::StoreSeed store(dir.path() + "store.db");
    // The department "BAK" matches the deptCode of the bread line. The fault SQL runs last, so the
    // data is in place before the table changes.
    store.department("01", "BAK", "Bakery").document(redeemed).document(sale("DOC2", "09:02:00")).sql(fault);
    store.write();
    ASSERT_TRUE(gData->ConnectDB_CRV(testsupport::kSqliteConnector, dir.path(), "store.db", "", ""));
    // Cleared on each pass, so shown.size() counts only this pass's reports.
    testsupport::presenter().clear();

    sysORV_ProcessTransactionBatch();

    expectFailedUnsent();
    ASSERT_EQ(testsupport::presenter().shown.size(), 1u);
    EXPECT_EQ(testsupport::presenter().shown[0].report.errorNo, "002-060");
  }
}

// Only DOC2's update is refused. The send still happens, but DOC1 is expected to stay "0" as well,
// so the write-back is all or nothing. The failing statement is saved to the SQL error file with
// DOC2's key, RecID 2, and ends in CR LF.
TEST_F(TriggerCycle, FailedWriteBackLeavesEveryRowPending) {
  seed.document(sale("DOC1", "09:01:00"));
  seed.document(sale("DOC2", "09:02:00"));
  seed.sql("CREATE TRIGGER refuse BEFORE UPDATE ON SvrTrig WHEN OLD.DocNo = 'DOC2' "
           "BEGIN SELECT RAISE(ABORT, 'row locked'); END");
  seed.write();

  sysORV_ProcessTransactionBatch();

  EXPECT_EQ(platform.requests().size(), 1u);
  for (const auto& row : triggers()) EXPECT_EQ(row.status, "0");
  const auto& shown = testsupport::presenter().shown;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].report.errorNo, "900001");
  for (const auto& m : messages()) EXPECT_EQ(m.find("records processed."), std::string::npos);
  std::ifstream file(dir.path() + "SQL/SQLError-Corvane.TXT");
  const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("UPDATE SvrTrig SET [Status] = '9'"), std::string::npos);
  EXPECT_NE(saved.find("WHERE [RecID] = '2' ;\r\n"), std::string::npos);
}

// Removing the SQL folder makes saving the refused statement fail too. gErrorMsg is expected to
// join three parts with \r: the read heading, the file error and the rollback reason. The same
// text appears as the second-last log line behind the "! <- " marker.
TEST_F(TriggerCycle, AnUnwritableErrorFileStillTellsWhyTheWriteBackFailed) {
  seed.document(sale("DOC1", "09:01:00"));
  seed.sql(kRefuseUpdates);
  seed.write();
  std::filesystem::remove(dir.path() + "SQL");

  sysORV_ProcessTransactionBatch();

  EXPECT_EQ(triggers().at(0).status, "0");
  EXPECT_EQ(gErrorMsg, "SQL Error reading Server Triggers on [" + dir.path() + "] store.db\r"
                       "Cannot create file \"" + dir.path() + "SQL/SQLError-Corvane.TXT\". No such file or directory\r"
                       "The batch failed and was rolled back: row locked");
  EXPECT_EQ(log.at(log.size() - 2), "! <- [02/16-14:03:07]  " + gErrorMsg);
}

// Without the common database there is no server date, so nothing is written and report "SFG-007"
// is shown.
TEST_F(TriggerCycle, UnreadableServerDateLeavesEveryRowPending) {
  seed.document(sale("DOC1", "09:01:00"));
  seed.write();
  useCommon("gone.db");

  sysORV_ProcessTransactionBatch();

  EXPECT_EQ(triggers().at(0).status, "0");
  EXPECT_EQ(gErrorMsg, "SQL Error reading Server Triggers on [" + dir.path() + "] store.db\r"
                       "'Not Found' is not a valid date");
  EXPECT_EQ(log.at(log.size() - 2).rfind("! <- [", 0), 0u);
  EXPECT_EQ(testsupport::presenter().shown.at(0).report.errorNo, "SFG-007");
}

// The request is sent and rejected, but the failure-log row also depends on the server date, so
// none is written. si_ErrorMsg holds the date error, si_APIResponse is empty, and the row stays
// pending.
TEST_F(TriggerCycle, FailedSendWithoutServerDateWritesNoFailureLog) {
  seed.document(sale("DOC1", "09:01:00"));
  seed.write();
  platform.setStatus(400);
  platform.setBody("{\"errorMessage\":\"no\"}");
  useCommon("gone.db");

  sysORV_ProcessTransactionBatch();

  EXPECT_EQ(platform.requests().size(), 1u);
  EXPECT_TRUE(logRows().empty());
  EXPECT_EQ(si_ErrorMsg, "[si_OrvantaUpdates] Error has occured doing orvanta updates: 'Not Found' is not a valid date");
  EXPECT_EQ(si_APIResponse, "");
  EXPECT_EQ(triggers().at(0).status, "0");
}

// Dropping Text3 makes the trigger read fail before any payload is built, so no request is made.
TEST_F(TriggerCycle, MissingTriggerColumnEndsTheCycleBeforeAnySend) {
  seed.document(sale("DOC1", "09:01:00"));
  seed.sql("ALTER TABLE SvrTrig DROP COLUMN Text3");
  seed.write();

  sysORV_ProcessTransactionBatch();

  EXPECT_TRUE(platform.requests().empty());
  EXPECT_EQ(triggers().at(0).status, "0");
  EXPECT_EQ(gErrorMsg, "SQL Error reading Server Triggers on [" + dir.path() + "] store.db\rField 'Text3' not found");
  EXPECT_EQ(log.at(log.size() - 2), "! <- [02/16-14:03:07]  " + gErrorMsg);
}

// Sent, the batch would go to the address before the NUL.
TEST_F(TriggerCycle, ABaseAddressHoldingANulSendsNothing) {
  seed.document(sale("DOC1", "09:01:00"));
  seed.write();
  // Passing the length 5 keeps the bytes after the NUL, which a plain C string would cut off. The
  // expected offset is baseURL().size() + 3.
  const std::string base = platform.baseURL() + std::string("/ok\0/", 5);
  setParams({{"SYS", "211", base}});

  sysORV_ProcessTransactionBatch();

  EXPECT_TRUE(platform.requests().empty());
  const std::string refused = "The base URL holds a NUL byte at offset " + std::to_string(base.find('\0'));
  const auto row = triggers().at(0);
  EXPECT_EQ(row.status, "5");
  EXPECT_EQ(row.returnMsg, "[si_OrvantaUpdates] Failed To Send Transaction Batch! Reason: " + refused);
  const auto logged = logRows();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0][7].text, refused);
}

// The selection takes the type without letter case, and so does the dispatch:
// a batch whose oldest row is typed "posorv" is sent like any other.
TEST_F(TriggerCycle, FirstRowOfAnotherLetterCaseIsSentWithItsBatch) {
  // DOC1, the oldest row, is typed in lower case. Two cycles run. One request holding both
  // documents is expected, and the second cycle sends nothing. The trigger message shows the type
  // as stored in the oldest row, exactly once.
  seed.document(sale("DOC1", "09:01:00"));
  seed.document(sale("DOC2", "09:02:00"));
  seed.sql("UPDATE SvrTrig SET TxTp = 'posorv' WHERE DocNo = 'DOC1'");
  seed.write();

  sysORV_ProcessTransactionBatch();
  sysORV_ProcessTransactionBatch();

  const auto requests = platform.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].body.find("\"DOC1\""), std::string::npos);
  EXPECT_NE(requests[0].body.find("\"DOC2\""), std::string::npos);
  for (const auto& row : triggers()) {
    SCOPED_TRACE(row.docNo);
    EXPECT_EQ(row.status, "9");
    EXPECT_EQ(row.returnMsg, "Successfully Processed!");
    EXPECT_EQ(row.request, requests[0].body);
  }
  const auto m = messages();
  EXPECT_EQ(std::count(m.begin(), m.end(), "Processing LOCAL Trigger: Transaction Type: [posorv]"), 1);
}

// Answers and data that once cut a statement short, stalled a store or sent a
// batch twice: every row gets its outcome in the first pass, and the second
// pass sends nothing.
struct OddCase {
  // The name is used both as the generated test name and by PrintTo.
  const char* name;
  // This runs after the two sales are seeded and before write(), so it can add SQL to the seed or
  // set up the server and time-outs.
  std::function<void(TriggerCycle&)> arrange;
  // status, returnMsg and response are expected on both rows after the two cycles.
  std::string status;
  std::string returnMsg;
  std::string response;
  int logColumn = -1;  // the one failure-log row holds logValue here; -1: no row
  std::string logValue{};
  // 0 where the request is refused before anything reaches the server, as with NulInThePassword.
  std::size_t requests = 1;
  bool responseIsStart = false;  // the stored response is `response` repeated and cut, however long
};

// gtest prints a parameter by its name instead of dumping its bytes.
void PrintTo(const OddCase& c, std::ostream* out) { *out << c.name; }

// The bytes expected in place of each NUL, and of each byte run that is not text, in a stored
// answer.
const std::string kReplacement = "\xEF\xBF\xBD";
// The prefix of ReturnMsg after a send that did not succeed.
const std::string kFailed = "[si_OrvantaUpdates] Failed To Send Transaction Batch! Reason: ";

class OddInput : public TriggerCycle, public ::testing::WithParamInterface<OddCase> {
 protected:
  // SilentPlatform and endless change the default time-outs. They are restored before the base
  // TearDown stops the server, so later tests run with the defaults.
  void TearDown() override {
    platform::http::setDefaultTimeouts({});
    TriggerCycle::TearDown();
  }
};

// The second cycle must find nothing, whatever the first one did. si_APIRequest is expected to
// hold the built payload even when nothing was sent, and every row stores that payload as its
// request.
TEST_P(OddInput, EveryRowGetsItsOutcomeAndNothingIsSentTwice) {
  const OddCase& c = GetParam();
  seed.document(sale("DOC1", "09:01:00"));
  seed.document(sale("DOC2", "09:02:00"));
  c.arrange(*this);
  seed.write();

  sysORV_ProcessTransactionBatch();
  sysORV_ProcessTransactionBatch();

  const auto requests = platform.requests();
  ASSERT_EQ(requests.size(), c.requests);
  ASSERT_FALSE(si_APIRequest.empty());
  if (!requests.empty()) {
    EXPECT_EQ(requests[0].body, si_APIRequest);
  }
  const auto rows = triggers();
  ASSERT_EQ(rows.size(), 2u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.docNo);
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.returnMsg, c.returnMsg);
    if (c.responseIsStart) {
      EXPECT_FALSE(row.response.empty());
      // repeated(c.response, n) gives the first n bytes of c.response repeated. This check accepts
      // a stored answer of any length, as long as it is not empty.
      EXPECT_TRUE(row.response == repeated(c.response, row.response.size())) << row.response;
    } else {
      EXPECT_TRUE(row.response == c.response) << row.response.size() << " bytes";
    }
    EXPECT_EQ(row.request, si_APIRequest);
  }
  const auto logged = logRows();
  if (c.logColumn < 0) {
    EXPECT_TRUE(logged.empty());
  } else {
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0][static_cast<std::size_t>(c.logColumn)].text, c.logValue);
  }
  EXPECT_EQ(messages().back(), " ");
  EXPECT_EQ(messages().at(messages().size() - 2), "No local triggers found to process.");
}

// The literal holds a NUL inside it. sizeof minus 1 drops only the final terminator, so kNulAnswer
// keeps the bytes after the inner NUL.
const char kNulText[] = "{\"status\":\"OK\",\"note\":\"before\0after\"}";
const std::string kNulAnswer(kNulText, sizeof kNulText - 1);
// The stored form of kNulAnswer, with the NUL replaced by kReplacement.
const std::string kNulStored = "{\"status\":\"OK\",\"note\":\"before" + kReplacement + "after\"}";
const std::string kNulRejected = "Request failed: 400 " + kNulStored;
const std::string kLargePattern = "[\"\xE2\x82\xAC\"]";
// The message expected when nothing arrives within the 300 ms response time-out.
const std::string kSilent = "REST request failed: Operation timed out: nothing received for 300 milliseconds";
// The stored form of the answer sent in BytesThatAreNoText.
const std::string kNotText = "caf" + kReplacement + " \xC3\xA9t" + kReplacement + " " + kReplacement + kReplacement +
                             kReplacement;
// The message expected when the 1 second total time-out ends the send.
const std::string kOverdue = "REST request failed: Operation timed out: the send took longer than 1 second";

// Something arrives every 50 ms, so the send is never silent for the response
// time-out of 300 ms, but it is never done: it ends at the total of 1 second.
void endless(TriggerCycle& site, standin::Server::Endless part) {
  // The second and third values are the 300 ms response and 1 second total time-outs that the
  // comment above names.
  platform::http::setDefaultTimeouts(
      {std::chrono::milliseconds(2000), std::chrono::milliseconds(300), std::chrono::milliseconds(1000)});
  site.platform.setEndless(part);
  // Pieces arrive 50 ms apart, far inside the 300 ms silence limit.
  site.platform.setPacing(10, std::chrono::milliseconds(50));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddInput,
    ::testing::Values(
        OddCase{"NulInAnAcceptedAnswer", [](TriggerCycle& site) { site.platform.setBody(kNulAnswer); }, "9",
                "Successfully Processed!", kNulStored},
        OddCase{"NulInARejectedAnswer",
                [](TriggerCycle& site) {
                  // A 400 with a NUL: the reason is "Request failed: 400 " plus the stored answer,
                  // the response column stays empty, and log column 7 holds the reason.
                  site.platform.setStatus(400);
                  site.platform.setBody(kNulAnswer);
                },
                "5", kFailed + kNulRejected, "", 7, kNulRejected},
        OddCase{"NulInAServerError",
                [](TriggerCycle& site) {
                  // A 500: the reason is the stored answer alone, and that answer is also kept as
                  // the response.
                  site.platform.setStatus(500);
                  site.platform.setBody(kNulAnswer);
                },
                "5", kFailed + kNulStored, kNulStored, 7, kNulStored},
        OddCase{"NulInThePassword",
                [](TriggerCycle& site) {
                  // Both entries are given again, base URL and password, since setParams rebuilds
                  // the grid from its list. The send is refused with 0 requests, and log column 11
                  // holds the password with kReplacement in place of the NUL.
                  site.setParams({{"SYS", "211", site.platform.baseURL()}, {"SYS", "213", std::string("pa\0ss", 5)}});
                },
                "5", kFailed + "X-PASSWORD holds a NUL character", "", 11, "pa" + kReplacement + "ss", 0},
        OddCase{"AnswerLargerThanWhatIsKept",
                [](TriggerCycle& site) {
                  // The body is three times kMaxResponseBytes. The batch is accepted, and only
                  // kMaxResponseBytes - 2 bytes of the repeated pattern are kept.
                  site.platform.setBody(kLargePattern);
                  site.platform.setBodySize(3 * platform::http::kMaxResponseBytes);
                },
                "9", "Successfully Processed!",
                // the limit falls after two bytes of a euro sign, which is left out
                repeated(kLargePattern, platform::http::kMaxResponseBytes - 2)},
        OddCase{"KeysBeyond32Bits",
                [](TriggerCycle& site) { site.seed.sql("UPDATE SvrTrig SET RecID = RecID + 2999999999"); },
                "9", "Successfully Processed!", R"({"success":true})"},
        OddCase{"SilentPlatform",
                [](TriggerCycle& site) {
                  // The total time-out is left at its default. A 5000 ms delay exceeds the 300 ms
                  // response limit, so the send fails, and the long reason is cut to 200
                  // characters.
                  platform::http::setDefaultTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(300)});
                  site.platform.setDelay(std::chrono::milliseconds(5000));
                },
                "5", (kFailed + kSilent).substr(0, 200), "", 7, kSilent},
        OddCase{"AcceptedAnswerThatNeverEnds",
                [](TriggerCycle& site) {
                  // Headers complete but the body never ends, so the total time-out stops it. The
                  // batch still counts as accepted, with the received start of the repeated body
                  // stored and no failure-log row.
                  endless(site, standin::Server::Endless::Body);
                  site.platform.setBody("0123456789");
                },
                "9", "Successfully Processed!", "0123456789", -1, {}, 1, true},
        OddCase{"HeadersThatNeverEnd", [](TriggerCycle& site) { endless(site, standin::Server::Endless::Headers); },
                "5", (kFailed + kOverdue).substr(0, 200), "", 7, kOverdue},
        // Kept as text, at most 1 MiB of it, and byte for byte where it is text already.
        OddCase{"AnswerOfNulBytes",
                [](TriggerCycle& site) {
                  // A body of 2 × kMaxResponseBytes NUL bytes is expected to be stored as
                  // kReplacement repeated and cut to kMaxResponseBytes - 1 bytes.
                  site.platform.setBody(std::string(1, '\0'));
                  site.platform.setBodySize(2 * platform::http::kMaxResponseBytes);
                },
                "9", "Successfully Processed!", repeated(kReplacement, platform::http::kMaxResponseBytes - 1)},
        OddCase{"BytesThatAreNoText",
                [](TriggerCycle& site) {
                  // A 500 whose body has byte runs that are not text. Both the reason and the
                  // response are expected in the form kNotText.
                  site.platform.setStatus(500);
                  site.platform.setBody("caf\xE9 \xC3\xA9t\xE9 \xED\xA0\x80");
                },
                "5", kFailed + kNotText, kNotText, 7, kNotText}),
    [](const ::testing::TestParamInfo<OddCase>& param) { return std::string(param.param.name); });

// An outcome that cannot be written is kept: while it stays unwritten the
// store sends nothing more, and once it can be written it is written first,
// as it was made, before the store's next batch.
const std::string kStandinRejects =
    "Request failed: 400 {\"success\":false,\"errorMessage\":\"Stand-in platform answered 400\"}";

// The two ways the write-back is made to fail: a trigger that refuses updates, or a missing common
// database and so no server date.
enum class WriteFault { rowsRefused, noServerDate };

struct UnwrittenCase {
  const char* name;
  // 200 gives an accepted batch, 400 a rejected one.
  int platformStatus;
  WriteFault fault;
  std::string reason;  // what the log gives for the outcome left unwritten
  std::string status;
  std::string returnMsg;
  // One report is shown for each cycle whose write fails: the first cycle and the blocked second
  // cycle.
  std::string report;  // the report of each attempt that fails
};

void PrintTo(const UnwrittenCase& c, std::ostream* out) { *out << c.name; }

class UnwrittenOutcome : public TriggerCycle, public ::testing::WithParamInterface<UnwrittenCase> {
 protected:
  // The refusing trigger is added straight to the file, or the common connection is moved to the
  // missing "gone.db".
  void breakIt(WriteFault fault) {
    if (fault == WriteFault::rowsRefused) {
      testsupport::runSql(dir.path() + "store.db", kRefuseUpdates);
    } else {
      useCommon("gone.db");
    }
  }
  // mendIt undoes exactly what breakIt did for the same fault.
  void mendIt(WriteFault fault) {
    if (fault == WriteFault::rowsRefused) {
      testsupport::runSql(dir.path() + "store.db", "DROP TRIGGER refuse");
    } else {
      useCommon("common.db");
    }
  }
};

// There are three cycles. The first sends and cannot write. The second, at 14:04:00, is blocked
// and sends nothing. The third, at 14:05:00 after mending, writes the kept outcome first and then
// sends a batch holding only DOC3.
TEST_P(UnwrittenOutcome, IsWrittenBeforeTheStoreSendsAgain) {
  const UnwrittenCase& c = GetParam();
  seed.document(sale("DOC1", "09:01:00"));
  seed.document(sale("DOC2", "09:02:00"));
  seed.write();
  platform.setStatus(c.platformStatus);
  breakIt(c.fault);

  sysORV_ProcessTransactionBatch();
  ASSERT_EQ(platform.requests().size(), 1u);
  const std::string sent = platform.requests()[0].body;
  for (const auto& row : triggers()) EXPECT_EQ(row.status, "0");

  // The fault lasts: nothing is sent, and the log says why.
  log.clear();
  // The clock moves on so that later writes can be told apart by their ProcessTime.
  clock.set({2025, 2, 16, 14, 4, 0});
  sysORV_ProcessTransactionBatch();
  EXPECT_EQ(platform.requests().size(), 1u);
  for (const auto& row : triggers()) EXPECT_EQ(row.status, "0");
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "Processing Transaction Batch...",
                            "The outcome of the last batch is still not written on [" + dir.path() +
                                "] store.db: nothing more is sent from this store until it is\r" + c.reason,
                            " "}));
  // log.at(1) is the blocking message, raised with the error marker.
  EXPECT_EQ(log.at(1).rfind("! <- ", 0), 0u);
  const auto& shown = testsupport::presenter().shown;
  ASSERT_EQ(shown.size(), 2u);
  for (const auto& report : shown) EXPECT_EQ(report.report.errorNo, c.report);
  if (c.fault == WriteFault::rowsRefused) {
    // Written again, a statement changes its row only while it is pending as it was read.
    std::ifstream file(dir.path() + "SQL/SQLError-Corvane.TXT");
    const std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find(",[ProcessTime] = '14:03:07',"), std::string::npos) << saved;
    EXPECT_NE(saved.find(" WHERE [RecID] = '2' AND [CO] = '01' AND [Branch] = '001' AND [TxTp] = 'POSORV' "
                         "AND [DocNo] = 'DOC2' AND [Text1] = 'POSCSH' AND [Account] = 'CASH' AND [Status] = '0' ;\r\n"),
              std::string::npos)
        << saved;
  }

  // Mended, with a new sale pending: the kept outcome goes in first, then the new batch.
  mendIt(c.fault);
  // A second seed on the same file adds DOC3 while DOC1 and DOC2 still hold "0".
  testsupport::StoreSeed later(dir.path() + "store.db");
  later.document(sale("DOC3", "09:03:00"));
  later.write();
  clock.set({2025, 2, 16, 14, 5, 0});
  sysORV_ProcessTransactionBatch();

  const auto requests = platform.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body.find("\"DOC1\""), std::string::npos);
  EXPECT_NE(requests[1].body.find("\"DOC3\""), std::string::npos);
  const auto rows = triggers();
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.docNo);
    EXPECT_EQ(row.status, c.status);
    EXPECT_EQ(row.returnMsg, c.returnMsg);
    EXPECT_EQ(row.request, row.docNo == "DOC3" ? requests[1].body : sent);
    EXPECT_EQ(row.user, "OTSVR");
  }
  // Written as they were made, or, where they could not be made, when written.
  EXPECT_EQ(rows[0].time, c.fault == WriteFault::noServerDate ? "14:05:00" : "14:03:07");
  EXPECT_EQ(rows[2].time, "14:05:00");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwrittenOutcome,
    ::testing::Values(UnwrittenCase{"AcceptedBatchRowsRefused", 200, WriteFault::rowsRefused, "row locked", "9",
                                    "Successfully Processed!", "900001"},
                      UnwrittenCase{"RejectedBatchRowsRefused", 400, WriteFault::rowsRefused, "row locked", "5",
                                    kFailed + kStandinRejects, "900001"},
                      UnwrittenCase{"AcceptedBatchWithoutServerDate", 200, WriteFault::noServerDate,
                                    "'Not Found' is not a valid date", "9", "Successfully Processed!", "SFG-007"}),
    [](const ::testing::TestParamInfo<UnwrittenCase>& param) { return std::string(param.param.name); });


// What the rows of a kept outcome hold at the store's next cycle. The kept
// outcome lands only on rows still pending as they were read; the others are
// left as they are, and the store goes on with what is pending.
struct LaterRows {
  // The name is used as the test name.
  const char* name;
  std::function<void(testsupport::StoreSeed&)> before;  // before the batch is sent
  std::function<void(testsupport::StoreSeed&)> after;   // while its outcome is kept
  // The count expected in the warning "N of 2"; when it is 0, no warning may appear.
  int gone;                                             // rows no longer there as read
  struct Row {
    // "kept" expects the first request and time 14:03:07, "new" expects the second request, and ""
    // expects no request.
    std::string docNo, status, request;  // request: "kept", "new" or ""
  };
  std::vector<Row> rows;
};

void PrintTo(const LaterRows& c, std::ostream* out) { *out << c.name; }

class KeptOutcome : public TriggerCycle, public ::testing::WithParamInterface<LaterRows> {};

// The company of these stores has a letter, so that its case can change.
const char kLetteredCo[] = "A1";

// The refusing trigger keeps the first cycle's outcome unwritten. `later` drops it and applies
// `after`, then a second cycle at 14:05:00 writes the kept outcome wherever it still matches.
TEST_P(KeptOutcome, LandsOnlyOnItsOwnPendingRows) {
  const LaterRows& c = GetParam();
  sysORV_CO = kLetteredCo;
  seed.document(sale("DOC1", "09:01:00", kLetteredCo));
  seed.document(sale("DOC2", "09:02:00", kLetteredCo));
  if (c.before) c.before(seed);
  seed.sql(kRefuseUpdates);
  seed.write();
  sysORV_ProcessTransactionBatch();
  ASSERT_EQ(platform.requests().size(), 1u);

  testsupport::StoreSeed later(dir.path() + "store.db");
  later.sql("DROP TRIGGER refuse");
  if (c.after) c.after(later);
  later.write();
  log.clear();
  clock.set({2025, 2, 16, 14, 5, 0});
  sysORV_ProcessTransactionBatch();

  const auto requests = platform.requests();
  const auto m = messages();
  const std::string warning = "The outcome of the last batch is not written to rows no longer there as they "
                              "were read on [" + dir.path() + "] store.db: ";
  // The warning must appear exactly once when rows are gone, and not at all otherwise.
  EXPECT_EQ(std::count(m.begin(), m.end(), warning + std::to_string(c.gone) + " of 2"), c.gone > 0 ? 1 : 0)
      << ::testing::PrintToString(m);
  const auto rows = triggers();
  ASSERT_EQ(rows.size(), c.rows.size());
  // Starts at 1 for the first cycle's request and becomes 2 if any row expects a new batch.
  std::size_t sent = 1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(c.rows[i].docNo);
    EXPECT_EQ(rows[i].docNo, c.rows[i].docNo);
    EXPECT_EQ(rows[i].status, c.rows[i].status);
    if (c.rows[i].request == "kept") {
      EXPECT_EQ(rows[i].request, requests[0].body);
      EXPECT_EQ(rows[i].time, "14:03:07");
    } else if (c.rows[i].request == "new") {
      ASSERT_EQ(requests.size(), 2u);
      EXPECT_EQ(rows[i].request, requests[1].body);
      EXPECT_NE(requests[1].body.find("\"" + c.rows[i].docNo + "\""), std::string::npos);
      sent = 2;
    } else {
      EXPECT_EQ(rows[i].request, c.rows[i].request);
    }
  }
  EXPECT_EQ(requests.size(), sent);
}

// A new trigger for `doc` that takes the key `recID`.
void newTriggerWithKey(testsupport::StoreSeed& store, int recID,
                       const SeedDocument& doc = TriggerCycle::sale("DOC3", "09:03:00", kLetteredCo)) {
  store.document(doc);
  // The seeded trigger is moved onto the given key. Matching on both DocNo and Account leaves
  // another account's row with the same number alone, and quoted() quotes both values.
  store.sql("UPDATE SvrTrig SET RecID = " + std::to_string(recID) + " WHERE DocNo = " +
            platform::text::quoted(doc.docNo) + " AND Account = " + platform::text::quoted(doc.account));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptOutcome,
    ::testing::Values(LaterRows{"RestoredFromAnOlderBackupWithItsKeyTaken",
                                nullptr,
                                [](testsupport::StoreSeed& store) {
                                  // Every row is deleted and DOC3 takes key 1, so both kept rows
                                  // are gone and DOC3 goes out in a new batch.
                                  store.sql("DELETE FROM SvrTrig");
                                  newTriggerWithKey(store, 1);
                                },
                                2,
                                {{"DOC3", "9", "new"}}},
                      LaterRows{"OneKeyTakenByAnotherDocument",
                                nullptr,
                                [](testsupport::StoreSeed& store) {
                                  // DOC2's key 2 now belongs to DOC3, so one kept row is gone.
                                  // DOC1 still gets the kept outcome.
                                  store.sql("DELETE FROM SvrTrig WHERE RecID = 2");
                                  newTriggerWithKey(store, 2);
                                },
                                1,
                                {{"DOC1", "9", "kept"}, {"DOC3", "9", "new"}}},
                      LaterRows{"ARowNoLongerPending",
                                nullptr,
                                [](testsupport::StoreSeed& store) {
                                  // DOC2 is no longer pending, so it is left at "5" without a
                                  // request, and one row counts as gone.
                                  store.sql("UPDATE SvrTrig SET Status = '5' WHERE RecID = 2");
                                },
                                1,
                                {{"DOC1", "9", "kept"}, {"DOC2", "5", ""}}},
                      LaterRows{"AValueReadAsEmptyThatIsNull",
                                [](testsupport::StoreSeed& store) {
                                  // DOC2's number becomes NULL in the trigger but empty in its
                                  // documents. The trigger reads as "", and the kept outcome must
                                  // still land on it, with no row counted as gone.
                                  store.sql("UPDATE DOCHeader SET DocNo = '' WHERE DocNo = 'DOC2'");
                                  store.sql("UPDATE DOCDetails SET DocNo = '' WHERE DocNo = 'DOC2'");
                                  store.sql("UPDATE SvrTrig SET DocNo = NULL WHERE DocNo = 'DOC2'");
                                },
                                nullptr,
                                0,
                                {{"DOC1", "9", "kept"}, {"", "9", "kept"}}},
                      // Compared as the table compares them, these columns ignore letter case.
                      LaterRows{"TypeOfOneAndCompanyOfTheOtherNowInLowerCase",
                                nullptr,
                                [](testsupport::StoreSeed& store) {
                                  // Only the letter case changes, so both rows still match and
                                  // nothing counts as gone.
                                  store.sql("UPDATE SvrTrig SET TxTp = 'posorv' WHERE RecID = 1");
                                  store.sql("UPDATE SvrTrig SET CO = 'a1' WHERE RecID = 2");
                                },
                                0,
                                {{"DOC1", "9", "kept"}, {"DOC2", "9", "kept"}}},
                      // The same document number and type for another account is another document.
                      LaterRows{"KeyTakenByTheSameNumberForAnotherAccount",
                                nullptr,
                                [](testsupport::StoreSeed& store) {
                                  // Key 2 is reused for a DOC2 of account ACC2. It counts as
                                  // another document, so the kept row is gone and the new trigger
                                  // is sent in a new batch.
                                  store.sql("DELETE FROM SvrTrig WHERE RecID = 2");
                                  auto other = TriggerCycle::sale("DOC2", "09:03:00", kLetteredCo);
                                  other.account = "ACC2";
                                  newTriggerWithKey(store, 2, other);
                                },
                                1,
                                {{"DOC1", "9", "kept"}, {"DOC2", "9", "new"}}}),
    [](const ::testing::TestParamInfo<LaterRows>& param) { return std::string(param.param.name); });

// A kept outcome belongs to the store's database, company and branch, however
// the store's entry spells them: another spelling of the same store sends
// nothing while it is kept, another company or branch sends its own batch.
struct StoreSpelling {
  const char* name;
  // Maps the folder to the host string used when the store connection is reopened.
  std::function<std::string(const std::string& folder)> host;
  const char* co;
  const char* branch;
  const char* ownDocument;  // nullptr: the same store
};

void PrintTo(const StoreSpelling& c, std::ostream* out) { *out << c.name; }

class KeptOutcomeOfAStore : public TriggerCycle, public ::testing::WithParamInterface<StoreSpelling> {};

// Three pending sales are seeded: A1/001, 02/001 and A1/002. The first cycle as A1/001 sends DOC1
// and keeps its outcome. The store is then reopened under c.host with c.co and c.branch. A
// kept-outcome message and no new request mean the same store; a new request holding ownDocument
// means another store.
TEST_P(KeptOutcomeOfAStore, IsTheDatabasesCompanysAndBranchs) {
  const StoreSpelling& c = GetParam();
  seed.document(sale("DOC1", "09:01:00", "A1", "001"));
  seed.document(sale("DOC2", "09:01:00", "02", "001"));
  seed.document(sale("DOC3", "09:01:00", "A1", "002"));
  seed.sql(kRefuseUpdates);
  seed.write();
  // This is the link that ThroughASymbolicLink points through.
  std::filesystem::create_directory_symlink(dir.path(), dir.path() + "link");
  sysORV_CO = "A1";
  sysORV_Branch = "001";
  sysORV_ProcessTransactionBatch();
  ASSERT_EQ(platform.requests().size(), 1u);

  // The connection is reopened under the spelled host, while the refusing trigger stays in the
  // file.
  ASSERT_TRUE(gData->ConnectDB_CRV(testsupport::kSqliteConnector, c.host(dir.path()), "store.db", "", ""));
  sysORV_CO = c.co;
  sysORV_Branch = c.branch;
  log.clear();
  sysORV_ProcessTransactionBatch();

  const auto requests = platform.requests();
  const auto m = messages();
  // Found by the message prefix, since the rest of the line carries the folder as spelled.
  const bool kept = std::any_of(m.begin(), m.end(), [](const std::string& line) {
    return line.rfind("The outcome of the last batch is still not written on [", 0) == 0;
  });
  if (c.ownDocument == nullptr) {
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(kept) << ::testing::PrintToString(m);
  } else {
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].body.find(std::string("\"") + c.ownDocument + "\""), std::string::npos);
    EXPECT_FALSE(kept) << ::testing::PrintToString(m);
  }
}

// dir.path() ends in a slash, as dir.path() + "SQL" shows, so the first two spellings drop it or
// double it. The first four spellings name the same store; the last two must send their own DOC2
// or DOC3.
INSTANTIATE_TEST_SUITE_P(
    Spellings, KeptOutcomeOfAStore,
    ::testing::Values(
        StoreSpelling{"WithoutTheFinalSlash",
                      [](const std::string& folder) { return folder.substr(0, folder.size() - 1); }, "A1", "001",
                      nullptr},
        StoreSpelling{"WithADoubledSlash", [](const std::string& folder) { return folder + "/"; }, "A1", "001",
                      nullptr},
        StoreSpelling{"ThroughASymbolicLink", [](const std::string& folder) { return folder + "link"; }, "A1", "001",
                      nullptr},
        StoreSpelling{"CompanyInOtherLetterCase", [](const std::string& folder) { return folder; }, "a1", "001",
                      nullptr},
        StoreSpelling{"AnotherCompany", [](const std::string& folder) { return folder; }, "02", "001", "DOC2"},
        StoreSpelling{"AnotherBranch", [](const std::string& folder) { return folder; }, "A1", "002", "DOC3"}),
    [](const ::testing::TestParamInfo<StoreSpelling>& param) { return std::string(param.param.name); });

}  // namespace

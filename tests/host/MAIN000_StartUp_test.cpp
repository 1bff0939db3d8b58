/*
 * Tests the service window's start-up. Each test arranges the shared site through the
 * ServiceWindow fixture (common database, services, configuration file, environment), then runs
 * startUp() or the real message loop. It then checks the log, the buttons, timer and status bar,
 * the globals and the version record. StartUpFailure runs every failing step through
 * QApplication::exec() and expects exit code 1 and what the presenter showed. CompareVersions is
 * checked on its own for digit ordering and for the strings it refuses.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <functional>
#include <ostream>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/DataCMN.h"
#include "foundation/SysFuncGlobal.h"
#include "foundation/SysMachine.h"
#include "foundation/SysServerUtils.h"
#include "tests/host/ServiceWindow.h"

namespace {

using hosttest::ServiceWindow;
using hosttest::testProgramName;
using Kind = platform::ui::RecordingPresenter::Kind;

class StartUp : public ServiceWindow {
 protected:
  // The version record of the test program: Version, LastPCName, Lastupd.
  std::vector<std::string> versionRecord() {
    // An empty vector means no row for the program, so comparing it with a three-element
    // expectation fails instead of indexing a missing row.
    const auto rows = site.select("common.db", "SELECT Version, LastPCName, Lastupd FROM vcVersions WHERE PgmName = " +
                                                   hosttest::literal(testProgramName()));
    if (rows.empty()) return {};
    return {rows[0][0].text, rows[0][1].text, rows[0][2].text};
  }
};

TEST_F(StartUp, LogKeepsTheMostRecentLinesWhileStandardOutputGetsThemAll) {
  site.addService("01", "001", "store-01-001.db", 60, "Harbour Street");
  struct Limit {
    // RAII guard: the destructor puts the limit back to 50000 when the test's scope ends, so the
    // lowered limit does not reach later tests.
    Limit() { syss_LogLineLimit = 4; }
    ~Limit() { syss_LogLineLimit = 50000; }
  } limit;
  ::testing::internal::CaptureStdout();
  startUp();  // three lines
  std::vector<std::string> written;
  for (int i = 1; i <= 6; ++i) {
    // Formats each expected line through the same function the log uses, so the expectations do
    // not hard-code the line format.
    written.push_back(syss_FormatLogLine("line " + std::to_string(i), lmtInformation, ldNone));
    syss_WriteMemo("line " + std::to_string(i), lmtInformation, ldNone);
  }
  const std::string out = ::testing::internal::GetCapturedStdout();

  EXPECT_EQ(lines(), std::vector<std::string>(written.begin() + 2, written.end()));
  EXPECT_EQ(*gEODLogs, TLogLines(written.begin() + 2, written.end()));
  // "Connected to Common DB" is no longer in the log, yet it must still appear in standard output.
  EXPECT_NE(out.find(syss_FormatLogLine("Connected to Common DB", lmtInformation, ldNone) + "\n"), std::string::npos);
  std::string all;
  for (const auto& line : written) all += line + "\n";
  EXPECT_NE(out.find(all), std::string::npos) << out;
}

TEST_F(StartUp, SucceedsAndPressesStartByItself) {
  site.addService("01", "001", "store-01-001.db", 60, "Harbour Street");
  // The machine's till company and branch do not outlive start-up.
  std::ofstream(site.configPath(), std::ios::app) << "[Till]\nCompany=07\nBranch=009\n";
  // The environment's number format does not reach the process.
  std::setlocale(LC_NUMERIC, "C.UTF-8");

  startUp();

  EXPECT_TRUE(testsupport::presenter().shown.empty()) << ::testing::PrintToString(shown());
  // Exactly three lines; the third is written with ldOut and shows that Start was pressed without
  // a click.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         syss_FormatLogLine("Connected to Common DB", lmtInformation, ldNone),
                         syss_FormatLogLine("Press Start to Begin Server", lmtInformation, ldNone),
                         syss_FormatLogLine("Starting Service....", lmtInformation, ldOut),
                     }));
  EXPECT_FALSE(window->closed());
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->btnStart->isHidden());
  EXPECT_FALSE(window->btnStop->isHidden());
  EXPECT_TRUE(window->btnClose->isHidden());
  EXPECT_TRUE(window->MainTimer->enabled());
  EXPECT_TRUE(window->MainTimer->active());
  // The first tick is set 5000 ms after start, not at the service's 60 seconds, which the status
  // bar shows instead.
  EXPECT_EQ(window->MainTimer->interval(), 5000);
  EXPECT_EQ(window->pgMain->currentWidget(), window->pgPage0);
  EXPECT_EQ(window->StatusBar1->panel(1)->text().toStdString(), "Interval : 60 Secs");
  EXPECT_EQ(window->StatusBar1->panel(2)->text().toStdString(), "Version : " + sm_Version());
  EXPECT_EQ(window->windowTitle().toStdString(), "Orvanta Rewards Upload Service");
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));

  // gCO and gBranch stay empty although the configuration names till company 07 and branch 009.
  EXPECT_EQ(gSuite, "CORVANE");
  EXPECT_EQ(gUserCode, "PELDRA");
  EXPECT_EQ(gSvrName, "OTSVR");
  EXPECT_EQ(gVersion, sm_Version());
  EXPECT_EQ(gCO, "");
  EXPECT_EQ(gBranch, "");
  EXPECT_FALSE(cData->CorvaneCommon.connected());

  // A program newer than its record raises the record and notes the machine and the server's date.
  EXPECT_EQ(versionRecord(), (std::vector<std::string>{sm_Version(), gPCName, "2025/02/16"}));
  // gSystemVersion keeps the version read from the record before the record was raised.
  EXPECT_EQ(gSystemVersion, "1.00.00");

  const auto& stores = window->grdStores->cells();
  // The cell grid counts a header row, so one store gives 2 grid rows while the model reports 1;
  // row 1 holds the store.
  ASSERT_EQ(stores.rowCount(), 2);
  const std::vector<std::string> row{"01", "001", "Harbour Street", site.folder(), "store-01-001.db", "svc", "pw",
                                     "SQLite"};
  // Columns 0 to 7: company, branch, store name, folder, database file, user, password, database
  // kind.
  for (int col = 0; col < 8; ++col) EXPECT_EQ(stores.cell(col, 1), row[static_cast<std::size_t>(col)]) << col;
  EXPECT_EQ(window->grdStores->model()->rowCount(), 1);
  EXPECT_EQ(window->grdStores->model()->headerData(2, Qt::Horizontal).toString().toStdString(), "Store Name");
}

// Only services of this server are listed (the OTHER service is left out), sorted by company then
// branch. The interval comes from the first in that order, 01/001 at 30 seconds, not from 02/001
// at 15, which was added first.
TEST_F(StartUp, StoresAreOrderedByCompanyAndBranchAndTheFirstGivesTheInterval) {
  site.addService("02", "001", "b.db", 15, "Second Company");
  site.addService("01", "002", "c.db", 90, "");  // no settings row: no store name
  site.addService("01", "001", "a.db", 30, "Branch One");
  site.addService("01", "004", "d.db", 30, "Other Server", "OTHER");

  startUp();

  ASSERT_FALSE(window->closed()) << ::testing::PrintToString(shown());
  const auto& stores = window->grdStores->cells();
  // Header row plus three stores.
  ASSERT_EQ(stores.rowCount(), 4);
  const std::vector<std::vector<std::string>> expected{
      {"01", "001", "Branch One", "a.db"}, {"01", "002", "", "c.db"}, {"02", "001", "Second Company", "b.db"}};
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    const auto& e = expected[static_cast<std::size_t>(row - 1)];
    EXPECT_EQ(stores.cell(0, row), e[0]);
    EXPECT_EQ(stores.cell(1, row), e[1]);
    EXPECT_EQ(stores.cell(2, row), e[2]);
    EXPECT_EQ(stores.cell(4, row), e[3]);
  }
  EXPECT_EQ(window->StatusBar1->panel(1)->text().toStdString(), "Interval : 30 Secs");
}

// Each case builds a fresh window against a different recorded version. Start-up must pass, keep
// the recorded value in gSystemVersion and raise the record to this program's version.
TEST_F(StartUp, VersionRecordsThatPass) {
  struct Case {
    std::string recorded;
    const char* why;
  } cases[] = {
      {sm_Version(), "equal"},
      {"1.00.00", "older record"},
      {"99.0.0", "only the digits count: 9900 is below this program's number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Cleared so the check below reads only what this start-up set.
    gSystemVersion.clear();
    site.recordVersion(testProgramName(), c.recorded);
    window = std::make_unique<TfrmMAIN000>();
    site.addService("01", "001", "a.db", 5, "A");
    startUp();
    EXPECT_FALSE(window->closed()) << ::testing::PrintToString(shown());
    EXPECT_EQ(gSystemVersion, c.recorded);
    EXPECT_EQ(versionRecord(), (std::vector<std::string>{sm_Version(), gPCName, "2025/02/16"}));
    // Empties services and settings so the next case's addService of 01/001 does not add a second
    // row.
    site.common("DELETE FROM vcServices; DELETE FROM vcSettings;");
    window.reset();
  }
}

// Versions compare by their digits read as one number. "14.08.41" is 140841 and "14.8.41" is
// 14841, giving 1. "1.0.0" and "0.100" are both 100, giving 0. The 21-digit record, more than a
// 64-bit integer holds, still orders above.
TEST(CompareVersions, OnlyTheDigitsCount) {
  struct Case {
    const char* program;
    const char* recorded;
    int order;
  } cases[] = {
      {"14.08.41", "14.08.40", 1},   {"14.08.41", "14.08.41", 0},  {"14.08.41", "14.08.410", -1},
      {"14.08.41", "14.8.41", 1},    {"9.99.99", "10.00.00", -1},  {"1.0.0", "0.100", 0},
      {"1.2.3", "99999999999999999999.1", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " against " + c.recorded);
    const auto order = CompareVersions(c.program, c.recorded);
    ASSERT_TRUE(order.has_value());
    EXPECT_EQ(*order, c.order);
  }
  // Empty, dots only, a letter, a sign or a space is refused on either side with no value.
  for (const char* bad : {"", "...", "1.0a", "-1.0", "1 .0"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(CompareVersions("1.0.0", bad).has_value());
    EXPECT_FALSE(CompareVersions(bad, "1.0.0").has_value());
  }
}

// Every way start-up fails: what is shown, and the message loop ends with code 1.
struct Failure {
  const char* name;
  // Runs after the default service is added, so each failure starts from a site that would
  // otherwise start up.
  std::function<void(hosttest::ServiceSite&)> arrange;
  std::vector<std::string> shown;  // code and message of a report, or the text of a box; "..." ends a prefix
};

void PrintTo(const Failure& failure, std::ostream* os) { *os << failure.name; }

class StartUpFailure : public ServiceWindow, public ::testing::WithParamInterface<Failure> {};

// No startUp() call here: showing the window and running the loop lets start-up run, report and
// end the loop itself.
TEST_P(StartUpFailure, ReportsAndEndsTheProgram) {
  site.addService("01", "001", "store-01-001.db", 60, "Harbour Street");
  GetParam().arrange(site);

  QTimer guard;
  guard.setSingleShot(true);
  // If the loop has not ended after 10 seconds, it exits with 99, so the test fails on the code
  // instead of hanging.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(10000);
  window->show();
  const int result = QApplication::exec();

  EXPECT_EQ(result, 1);
  EXPECT_TRUE(window->closed());
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->MainTimer->enabled());
  EXPECT_FALSE(cData->CorvaneCommon.connected());
  EXPECT_FALSE(logHas("Press Start to Begin Server"));
  const auto actual = shown();
  ASSERT_EQ(actual.size(), GetParam().shown.size()) << ::testing::PrintToString(actual);
  for (std::size_t i = 0; i < actual.size(); ++i) {
    const std::string& want = GetParam().shown[i];
    // An expectation longer than "..." and ending in it matches any text that starts with what
    // precedes the dots. For example, "900004 \rSQL Error on Table: vcVersions :-\r..." accepts
    // any SQL message after it.
    if (want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(actual[i].substr(0, want.size() - 3), want.substr(0, want.size() - 3));
    } else {
      EXPECT_EQ(actual[i], want);
    }
  }
  // However start-up ends, the last cursor set must be the default one.
  ASSERT_FALSE(testsupport::presenter().cursors.empty());
  EXPECT_EQ(testsupport::presenter().cursors.back(), platform::ui::Cursor::Default);
}

// The record used is sm_Version() with "0" appended, so its digit number is ten times the
// program's and compares as newer.
const std::string kOlder = "This Program is Older than the System Version.\r\n\r\nSystem Version : " + sm_Version() +
                           "0\r\nThis Program : " + sm_Version();

INSTANTIATE_TEST_SUITE_P(
    Steps, StartUpFailure,
    ::testing::Values(
        Failure{"ConfigurationMissing",
                [](hosttest::ServiceSite& s) { std::remove(s.configPath().c_str()); },
                {"000-001 \rThis machine is NOT set up to use the Corvane Suite.\r\rThe machine configuration file "
                 "MSHelp16.cnf was not found."}},
        Failure{"CommonDatabaseMissing", [](hosttest::ServiceSite& s) { s.writeConfig("missing.db"); },
                {"999992 \rConnection to the Common Database FAILED\r\r Database Name : missing.db"}},
        Failure{"NoVersionRecord",
                [](hosttest::ServiceSite& s) { s.common("DELETE FROM vcVersions;"); },
                {"999999 \rVersion Checking ErrorNo VERSION Data Found for Program : " + testProgramName()}},
        Failure{"VersionRecordUnreadable",
                [](hosttest::ServiceSite& s) {
                  // The row is still found by PgmName, but the table has no Version column, so
                  // reading it fails. That gives an SQL report, then the version check error.
                  s.common("DROP TABLE vcVersions; CREATE TABLE vcVersions (PgmName TEXT);"
                           "INSERT INTO vcVersions VALUES (" + hosttest::literal(testProgramName()) + ");");
                },
                {"900004 \rSQL Error on Table: vcVersions :-\r...", "999999 \rVersion Checking Error"}},
        Failure{"ProgramOlderThanTheRecord",
                [](hosttest::ServiceSite& s) { s.recordVersion(testProgramName(), sm_Version() + "0"); },
                {kOlder, "999999 \rVersion Checking Error"}},
        Failure{"VersionsNotComparable",
                [](hosttest::ServiceSite& s) { s.recordVersion(testProgramName(), "14.08.4a"); },
                {"999999 \rVersion Checking Error: the versions cannot be compared (This Program : " + sm_Version() +
                 ", System Version : 14.08.4a)"}},
        Failure{"VersionUpdateFails",
                [](hosttest::ServiceSite& s) {
                  // The trigger aborts every update of vcVersions, so raising the record fails;
                  // the second report carries the trigger's message.
                  s.common("CREATE TRIGGER NoUpdates BEFORE UPDATE ON vcVersions "
                           "BEGIN SELECT RAISE(ABORT, 'versions are read-only'); END;");
                },
                {"900002 \rSQL Error on Command : \r...",
                 "999999 \rVersion Checking Errorversions are read-only..."}},
        Failure{"NoServerCategory", [](hosttest::ServiceSite& s) { s.common("DELETE FROM vcSvrCategory;"); },
                {"Server Category: OTSVR NOT FOUND"}},
        Failure{"ServerCategoryUnreadable", [](hosttest::ServiceSite& s) { s.common("DROP TABLE vcSvrCategory;"); },
                {"000-02 \rSQL Error reading Table: vcSvrCategory :-\r..."}},
        Failure{"NoServiceForThisServer",
                [](hosttest::ServiceSite& s) { s.common("UPDATE vcServices SET SvrName = 'OTHER';"); },
                {"There are NO Services defined for Category : OTSVR"}},
        Failure{"ServicesUnreadable", [](hosttest::ServiceSite& s) { s.common("DROP TABLE vcServices;"); },
                {"SQL Error on Table: vcServices :-\r..."}},
        Failure{"StoreNamesUnreadable", [](hosttest::ServiceSite& s) { s.common("DROP TABLE vcSettings;"); },
                {"SQL Error on Table: vcServices :-\r..."}},
        Failure{"WindowStartOnly",
                [](hosttest::ServiceSite&) { setenv("CORVANE_START_TIME", "06:00:00", 1); },
                {"The daily processing window is not valid.\r\rSet both CORVANE_START_TIME and CORVANE_END_TIME, "
                 "or neither of them."}},
        Failure{"WindowNotATime",
                [](hosttest::ServiceSite&) {
                  // "6:00" lacks seconds and the two-digit hour, so it is not hh:mm:ss.
                  setenv("CORVANE_START_TIME", "6:00", 1);
                  setenv("CORVANE_END_TIME", "22:00:00", 1);
                },
                {"The daily processing window is not valid.\r\rCORVANE_START_TIME must be a time of day as "
                 "hh:mm:ss, not \"6:00\"."}},
        Failure{"WindowEndOutOfRange",
                [](hosttest::ServiceSite&) {
                  setenv("CORVANE_START_TIME", "06:00:00", 1);
                  // 24:00:00 has the right shape but no hour 24 is accepted.
                  setenv("CORVANE_END_TIME", "24:00:00", 1);
                },
                {"The daily processing window is not valid.\r\rCORVANE_END_TIME must be a time of day as "
                 "hh:mm:ss, not \"24:00:00\"."}},
        Failure{"WindowStartAfterEnd",
                [](hosttest::ServiceSite&) {
                  // A start later than the end is refused rather than read as a window across
                  // midnight.
                  setenv("CORVANE_START_TIME", "22:00:00", 1);
                  setenv("CORVANE_END_TIME", "06:00:00", 1);
                },
                {"The daily processing window is not valid.\r\rCORVANE_START_TIME (22:00:00) is later than "
                 "CORVANE_END_TIME (06:00:00)."}}),
    [](const ::testing::TestParamInfo<Failure>& param) { return std::string(param.param.name); });

}  // namespace

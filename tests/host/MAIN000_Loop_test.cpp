#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/SysFuncCorvane.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/http/HttpClient.h"
#include "tests/host/ServiceWindow.h"
#include "tools/standin/StandinServer.h"

namespace {

using Kind = platform::ui::RecordingPresenter::Kind;

// The service window with the stand-in platform on 127.0.0.1.
class Polling : public hosttest::ServiceWindow {
 protected:
  void SetUp() override {
    ServiceWindow::SetUp();
    platform.start();
  }
  void TearDown() override {
    platform.stop();
    ServiceWindow::TearDown();
  }

  // One tick of the timer, as the message loop delivers it.
  void tick() { window->MainTimer->OnTimer(); }

  // Position of a message in the log; the log's size when it is not there.
  std::size_t find(const std::string& message, std::size_t from = 0) const {
    const auto m = messages();
    const auto it = std::find(m.begin() + static_cast<std::ptrdiff_t>(std::min(from, m.size())), m.end(), message);
    return static_cast<std::size_t>(it - m.begin());
  }

  // Stores 001 to 003 of company 01, each with one pending sale, at an interval of 1 second.
  std::vector<std::string> threeStores() {
    std::vector<std::string> stores;
    for (const char* branch : {"001", "002", "003"}) {
      stores.push_back(site.addStore("01", branch, platform.baseURL(), 1));
      site.addService("01", branch, stores.back(), 1, std::string("Store ") + branch);
    }
    return stores;
  }

  // Stores 001 (two pending sales) and 002 (one) of company 01, at an interval of 1 second.
  std::pair<std::string, std::string> twoStores() {
    const auto first = site.addStore("01", "001", platform.baseURL(), 2);
    const auto second = site.addStore("01", "002", platform.baseURL(), 1);
    site.addService("01", "001", first, 1, "Store One");
    site.addService("01", "002", second, 1, "Store Two");
    return {first, second};
  }

  int count(const std::string& message) const {
    const auto m = messages();
    return static_cast<int>(std::count(m.begin(), m.end(), message));
  }

  standin::Server platform;
};

TEST_F(Polling, PassOverThreeStoresGoesOnPastOneThatCannotBeOpened) {
  const auto first = site.addStore("01", "001", platform.baseURL(), 2);
  const auto third = site.addStore("01", "003", platform.baseURL(), 1);
  site.addService("01", "001", first, 1, "Store One");
  site.addService("01", "002", "missing.db", 1, "Store Two");
  site.addService("01", "003", third, 1, "Store Three");
  startUp();
  ASSERT_FALSE(window->closed()) << ::testing::PrintToString(shown());

  tick();

  const auto m = messages();
  const std::size_t start1 = find("------->> Processing Server: 1 of 3");
  const std::size_t done1 = find("------->> Processing Server: 1 / 3 ... DONE");
  ASSERT_LT(start1, done1);
  ASSERT_LT(done1 + 6, m.size());
  EXPECT_EQ(m[done1 + 1], " ");
  EXPECT_EQ(m[done1 + 2], "Service synchronization paused for: 1 seconds!");
  EXPECT_EQ(m[done1 + 3], "------->> Processing Server: 2 of 3");
  // The connect's failure text (over two lines), then straight on to the next store: no pause.
  EXPECT_EQ(m[done1 + 4], "Database Connection Error:");
  EXPECT_EQ(m[done1 + 5], "SQLite database file '" + site.folder() + "missing.db' does not exist");
  EXPECT_EQ(m[done1 + 6], "------->> Processing Server: 3 of 3");
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(m[m.size() - 3], "------->> Processing Server: 3 / 3 ... DONE");
  EXPECT_EQ(m[m.size() - 2], " ");
  EXPECT_EQ(m[m.size() - 1], "Service synchronization paused for: 1 seconds!");
  EXPECT_EQ(count("Service synchronization paused for: 1 seconds!"), 2);

  ASSERT_EQ(testsupport::presenter().shown.size(), 1u) << ::testing::PrintToString(shown());
  EXPECT_EQ(testsupport::presenter().shown[0].report.routine, "ConnectDB_CRV");

  EXPECT_EQ(platform.requests().size(), 2u);
  EXPECT_EQ(site.statuses(first), (std::vector<std::string>{"9", "9"}));
  EXPECT_EQ(site.statuses(third), (std::vector<std::string>{"9"}));
  EXPECT_EQ(site.triggers(third)[0].processUser, "OTSVR");
  EXPECT_EQ(window->lblBranch->text().toStdString(), "003 - Store Three");
  EXPECT_FALSE(gData->Corvane.connected());
  EXPECT_EQ(grdParams, nullptr);

  // The next pass comes one interval later.
  EXPECT_TRUE(window->MainTimer->enabled());
  EXPECT_EQ(window->MainTimer->interval(), 1000);
  EXPECT_TRUE(window->MainTimer->active());
}

TEST_F(Polling, StopDuringTheFirstStoreEndsThePassAfterItsPause) {
  const auto stores = threeStores();
  startUp();
  bool pressed = false;
  testsupport::presenter().onProcessMessages = [&] {
    if (!pressed && logHas("------->> Processing Server: 1 of 3")) {
      pressed = true;
      window->btnStop->click();
    }
  };

  tick();

  const auto m = messages();
  const std::size_t stop = find("Stopping service....");
  EXPECT_LT(find("------->> Processing Server: 1 of 3"), stop);
  EXPECT_EQ(find("Service stopped"), stop + 1);
  ASSERT_GE(m.size(), 3u);
  EXPECT_EQ(m[m.size() - 3], "------->> Processing Server: 1 / 3 ... DONE");
  EXPECT_EQ(m[m.size() - 1], "Service synchronization paused for: 1 seconds!");
  EXPECT_EQ(count("------->> Processing Server: 2 of 3"), 0);

  EXPECT_FALSE(window->MainTimer->enabled());
  EXPECT_FALSE(window->btnStart->isHidden());
  EXPECT_FALSE(window->btnClose->isHidden());
  EXPECT_TRUE(window->btnStop->isHidden());
  EXPECT_EQ(site.statuses(stores[0]), (std::vector<std::string>{"9"}));
  EXPECT_EQ(site.statuses(stores[1]), (std::vector<std::string>{"0"}));
  EXPECT_EQ(site.statuses(stores[2]), (std::vector<std::string>{"0"}));

  // Stopped: Start polls again; Close closes the store connection and the window.
  window->btnStart->click();
  EXPECT_TRUE(window->MainTimer->enabled());
  EXPECT_EQ(messages().back(), "Starting Service....");
  tick();
  EXPECT_EQ(site.statuses(stores[1]), (std::vector<std::string>{"9"}));
  EXPECT_EQ(site.statuses(stores[2]), (std::vector<std::string>{"9"}));
  EXPECT_TRUE(window->MainTimer->enabled());

  window->btnStop->click();
  tick();
  ASSERT_FALSE(window->btnClose->isHidden());
  window->btnClose->click();
  EXPECT_TRUE(window->closed());
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(gData->Corvane.connected());
  EXPECT_FALSE(cData->CorvaneCommon.connected());
}

TEST_F(Polling, AnAnswerThatNeverEndsHoldsItsStoreOnlyUntilTheTotalLimit) {
  struct ShortLimits {
    ShortLimits() {
      platform::http::setDefaultTimeouts(
          {std::chrono::milliseconds(2000), std::chrono::milliseconds(2000), std::chrono::milliseconds(1000)});
    }
    ~ShortLimits() { platform::http::setDefaultTimeouts({}); }
  } limits;
  standin::Server endless;
  endless.setEndless(standin::Server::Endless::Body);
  endless.setPacing(10, std::chrono::milliseconds(50));
  endless.start();
  const auto first = site.addStore("01", "001", endless.baseURL(), 2);
  const auto second = site.addStore("01", "002", platform.baseURL(), 1);
  site.addService("01", "001", first, 1, "Store One");
  site.addService("01", "002", second, 1, "Store Two");
  startUp();

  tick();

  EXPECT_EQ(site.statuses(first), (std::vector<std::string>{"9", "9"}));
  EXPECT_EQ(site.statuses(second), (std::vector<std::string>{"9"}));
  EXPECT_EQ(endless.requests().size(), 1u);
  EXPECT_EQ(platform.requests().size(), 1u);
  EXPECT_EQ(count("------->> Processing Server: 2 / 2 ... DONE"), 1);
  EXPECT_TRUE(testsupport::presenter().shown.empty()) << ::testing::PrintToString(shown());
}

// Parameters that could not be read would build a batch from defaults or
// blanks: the store's log-in fails in that pass and nothing is sent.
TEST_F(Polling, UnreadableParameterDefinitionsFailTheLogInAndSendNothing) {
  const auto store = site.addStore("01", "001", platform.baseURL(), 2);
  site.addService("01", "001", store, 1, "Store One");
  startUp();
  site.common("DROP TABLE vcSysParmControl;");

  tick();

  const std::size_t failed = find("Processing ERROR: SQL Error on Table: vcSysParmControl :-");
  ASSERT_LT(failed + 1, messages().size()) << ::testing::PrintToString(messages());
  EXPECT_EQ(messages()[failed + 1], "no such table: vcSysParmControl");
  EXPECT_EQ(count("------->> Processing Server: 1 / 1 ... DONE"), 0);
  ASSERT_EQ(testsupport::presenter().shown.size(), 1u) << ::testing::PrintToString(shown());
  EXPECT_EQ(testsupport::presenter().shown[0].report.routine, "par_Load_ParamControl");
  EXPECT_TRUE(platform.requests().empty());
  EXPECT_EQ(site.statuses(store), (std::vector<std::string>{"0", "0"}));
  EXPECT_TRUE(window->MainTimer->enabled());
}

// Offscreen an error that escapes one store fails that store alone: it is
// reported, closed and passed over, as after a failed log-in, and polling
// goes on while the other stores are served.
TEST_F(Polling, OffscreenAStoreWhoseErrorEscapesFailsAlone) {
  const auto stores = threeStores();
  testsupport::runSql(site.folder() + stores[1], "ALTER TABLE SysUser DROP COLUMN DefWH;");
  startUp();
  // Right after the broken store, before the next one opens anything.
  std::optional<bool> closedAfterIt;
  testsupport::presenter().onProcessMessages = [&] {
    if (!closedAfterIt && logHas("------->> Processing Server: 3 of 3")) {
      closedAfterIt = !gData->Corvane.connected() && grdParams == nullptr;
    }
  };

  tick();

  const std::size_t second = find("------->> Processing Server: 2 of 3");
  ASSERT_LT(second + 2, messages().size()) << ::testing::PrintToString(messages());
  EXPECT_EQ(messages()[second + 1], "Processing ERROR: Field 'DefWH' not found");
  EXPECT_EQ(lines()[second + 1].rfind("! ", 0), 0u) << lines()[second + 1];
  EXPECT_EQ(messages()[second + 2], "------->> Processing Server: 3 of 3");
  EXPECT_EQ(closedAfterIt, true);
  EXPECT_EQ(count("------->> Processing Server: 3 / 3 ... DONE"), 1);
  ASSERT_EQ(testsupport::presenter().shown.size(), 1u) << ::testing::PrintToString(shown());
  EXPECT_EQ(testsupport::presenter().shown[0].kind, Kind::MessageBox);
  EXPECT_EQ(testsupport::presenter().shown[0].text, "Field 'DefWH' not found");
  EXPECT_EQ(site.statuses(stores[0]), (std::vector<std::string>{"9"}));
  EXPECT_EQ(site.statuses(stores[1]), (std::vector<std::string>{"0"}));
  EXPECT_EQ(site.statuses(stores[2]), (std::vector<std::string>{"9"}));
  EXPECT_FALSE(window->closed());
  EXPECT_TRUE(window->MainTimer->enabled());
}

// A store that always fails beside one whose outcome cannot be written: the
// program polls on, reporting the broken store at every pass, and the
// accepted batch goes out once.
TEST_F(Polling, ABrokenStoreBesideAnUnwrittenOutcomeLeavesTheBatchSentOnce) {
  const auto [first, second] = twoStores();
  testsupport::runSql(site.folder() + first, "ALTER TABLE SvrTrig DROP COLUMN ProcessMacID;");
  testsupport::runSql(site.folder() + second, "ALTER TABLE SysUser DROP COLUMN DefWH;");
  startUp();

  for (int pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    tick();
    EXPECT_FALSE(window->closed());
    EXPECT_TRUE(window->MainTimer->enabled());
    EXPECT_FALSE(gData->Corvane.connected());
    EXPECT_EQ(grdParams, nullptr);
    EXPECT_EQ(count("Processing ERROR: Field 'DefWH' not found"), pass);
    const auto boxes = shown();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Field 'DefWH' not found"), pass);
  }
  EXPECT_EQ(platform.requests().size(), 1u);
  EXPECT_EQ(site.statuses(first), (std::vector<std::string>{"0", "0"}));
}

// When no store of a pass was served and one failed, what the stores share
// is broken: offscreen the program ends, so that a new start can mend it.
TEST_F(Polling, OffscreenAPassThatServesNoStoreAfterAFailureEndsTheProgram) {
  struct Case {
    const char* name;
    bool secondOpens;  // else its database is missing and it is passed over
  } cases[] = {{"EveryStoreBroken", true}, {"OneBrokenOnePassedOver", false}};
  const auto first = site.addStore("01", "001", platform.baseURL(), 1);
  const auto second = site.addStore("01", "002", platform.baseURL(), 1);
  for (const auto& store : {first, second}) {
    testsupport::runSql(site.folder() + store, "ALTER TABLE SysUser DROP COLUMN DefWH;");
  }
  site.addService("01", "001", first, 1, "Store One");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    site.common("DELETE FROM vcServices WHERE DefBranch = '002';");
    site.addService("01", "002", c.secondOpens ? second : "missing.db", 1, "");
    testsupport::presenter().clear();
    window = std::make_unique<TfrmMAIN000>();
    startUp();

    tick();

    EXPECT_EQ(count("------->> Processing Server: 2 of 2"), 1);
    EXPECT_TRUE(window->closed());
    EXPECT_FALSE(window->MainTimer->enabled());
    EXPECT_FALSE(gData->Corvane.connected());
    window.reset();
  }
  EXPECT_TRUE(platform.requests().empty());
}

// Each pass is judged on its own stores. The program's status when the
// message loop ends after the second pass; 99: it did not end.
struct PassPair {
  const char* name;
  bool firstStoreFailsAtFirst;  // an error escapes it in the first pass
  const char* thenOnEveryStore;  // run on both stores before the second pass; nullptr: their files go
  int status;
};

void PrintTo(const PassPair& c, std::ostream* out) { *out << c.name; }

class SecondPass : public Polling, public ::testing::WithParamInterface<PassPair> {};

TEST_P(SecondPass, EndsTheProgramOnlyWhenItsOwnStoresFailedAndNoneWasServed) {
  const PassPair& c = GetParam();
  const auto [first, second] = twoStores();
  if (c.firstStoreFailsAtFirst) testsupport::runSql(site.folder() + first, "ALTER TABLE SysUser DROP COLUMN DefWH;");
  startUp();
  tick();
  ASSERT_FALSE(window->closed());
  ASSERT_EQ(count("------->> Processing Server: 2 / 2 ... DONE"), 1);

  for (const auto& store : {first, second}) {
    if (c.thenOnEveryStore != nullptr) {
      testsupport::runSql(site.folder() + store, c.thenOnEveryStore);
    } else {
      std::filesystem::remove(site.folder() + store);
    }
  }
  QTimer::singleShot(0, [this] {
    tick();
    if (!window->closed()) QCoreApplication::exit(99);
  });
  const int status = QApplication::exec();

  EXPECT_EQ(status, c.status);
  EXPECT_EQ(count("------->> Processing Server: 2 of 2"), 2);
  EXPECT_EQ(window->closed(), c.status == 1);
  EXPECT_EQ(window->MainTimer->enabled(), c.status != 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondPass,
    ::testing::Values(PassPair{"AfterAServedPassEveryStoreFails", false, "ALTER TABLE SysUser DROP COLUMN DefWH;", 1},
                      PassPair{"AfterAFailedStoreEveryStoreIsPassedOver", true, nullptr, 99}),
    [](const ::testing::TestParamInfo<PassPair>& param) { return std::string(param.param.name); });

// A batch the platform accepted is sent once, however long its outcome
// cannot be written; meanwhile its store sends nothing and the others go on.
TEST_F(Polling, AnAcceptedBatchWhoseOutcomeCannotBeWrittenIsNotSentAgain) {
  const auto [first, second] = twoStores();
  testsupport::runSql(site.folder() + first, "ALTER TABLE SvrTrig DROP COLUMN ProcessMacID;");
  // One more pending trigger, for the store's first document again.
  const auto newTrigger = [&](const std::string& store) {
    testsupport::runSql(site.folder() + store,
                        "INSERT INTO SvrTrig (CO, Branch, TxTp, Status, CreateDate, CreateTime, Account, DocNo, Text1) "
                        "SELECT CO, Branch, TxTp, '0', CreateDate, '23:59:59', Account, DocNo, Text1 "
                        "FROM SvrTrig WHERE RecID = 1;");
  };
  startUp();

  tick();
  for (int pass = 2; pass <= 3; ++pass) {
    newTrigger(second);
    tick();
  }

  const auto requests = platform.requests();
  ASSERT_EQ(requests.size(), 4u) << "store one once, store two in every pass";
  EXPECT_EQ(site.statuses(first), (std::vector<std::string>{"0", "0"}));
  EXPECT_EQ(site.statuses(second), (std::vector<std::string>{"9", "9", "9"}));
  EXPECT_EQ(count("The outcome of the last batch is still not written on [" + site.folder() + "] " + first +
                  ": nothing more is sent from this store until it is"),
            2);
  EXPECT_EQ(count("no such column: ProcessMacID"), 2);
  EXPECT_TRUE(window->MainTimer->enabled());

  // Mended: the kept outcome is written with the request that was sent, and the store goes on.
  testsupport::runSql(site.folder() + first, "ALTER TABLE SvrTrig ADD COLUMN ProcessMacID TEXT DEFAULT '';");
  newTrigger(first);
  tick();

  const auto after = platform.requests();
  ASSERT_EQ(after.size(), 5u);
  const auto rows = site.triggers(first);
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.docNo);
    EXPECT_EQ(row.status, "9");
    EXPECT_EQ(row.returnMsg, "Successfully Processed!");
  }
  EXPECT_EQ(rows[0].request, requests[0].body);
  EXPECT_EQ(rows[1].request, requests[0].body);
  EXPECT_EQ(rows[2].request, after[4].body);
}

// One store listed twice, its folder spelled with and without a final '/',
// is one database: while the first entry keeps an outcome it cannot write,
// the second does not send the same batch again.
TEST_F(Polling, OneStoreListedTwiceKeepsOneOutcome) {
  const auto store = site.addStore("01", "001", platform.baseURL(), 1);
  testsupport::runSql(site.folder() + store, "ALTER TABLE SvrTrig DROP COLUMN ProcessMacID;");
  std::string folder = site.folder();
  folder.pop_back();
  site.addService("01", "001", store, 1, "Store One");
  site.addService("01", "001", store, 1, "", "OTSVR", folder);
  startUp();

  tick();
  tick();

  EXPECT_EQ(platform.requests().size(), 1u);
  EXPECT_EQ(count("------->> Processing Server: 2 / 2 ... DONE"), 2);
  EXPECT_EQ(site.statuses(store), (std::vector<std::string>{"0"}));
}

TEST_F(Polling, StopTakesEffectOnlyAfterAStoreCompletes) {
  for (const char* branch : {"001", "002", "003"}) {
    site.addService("01", branch, std::string("missing-") + branch + ".db", 1, "Gone");
  }
  startUp();
  bool pressed = false;
  testsupport::presenter().onProcessMessages = [&] {
    if (!pressed && logHas("------->> Processing Server: 1 of 3")) {
      pressed = true;
      window->btnStop->click();
    }
  };

  tick();

  EXPECT_EQ(count("------->> Processing Server: 3 of 3"), 1);
  EXPECT_TRUE(window->MainTimer->enabled());
  EXPECT_FALSE(window->btnStop->isHidden());
  EXPECT_TRUE(window->btnStart->isHidden());
}

TEST_F(Polling, TicksOutsideTheDailyWindowOnlyPause) {
  setenv("CORVANE_START_TIME", "06:00:00", 1);
  setenv("CORVANE_END_TIME", "22:00:00", 1);
  site.addService("01", "001", "missing.db", 45, "Store One");
  startUp();
  ASSERT_FALSE(window->closed()) << ::testing::PrintToString(shown());

  for (const auto& at : {platform::LocalDateTime{2025, 2, 16, 5, 59, 59}, platform::LocalDateTime{2025, 2, 16, 0, 0, 0},
                         platform::LocalDateTime{2025, 2, 16, 22, 0, 1},
                         platform::LocalDateTime{2025, 2, 16, 23, 59, 59}}) {
    SCOPED_TRACE(at.hour * 10000 + at.minute * 100 + at.second);
    clock.set(at);
    tick();
    // After the end as before the start: paused until the next start.
    EXPECT_EQ(messages().back(), "Service synchronization paused until: 06:00:00");
    EXPECT_TRUE(window->MainTimer->enabled());
    EXPECT_EQ(window->MainTimer->interval(), 45000);
  }
  EXPECT_EQ(count("------->> Processing Server: 1 of 1"), 0);
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

TEST_F(Polling, TicksAtTheBoundsOfTheWindowRunAPass) {
  setenv("CORVANE_START_TIME", "06:00:00", 1);
  setenv("CORVANE_END_TIME", "22:00:00", 1);
  const auto store = site.addStore("01", "001", platform.baseURL(), 1);
  site.addService("01", "001", store, 1, "Store One");
  startUp();

  int passes = 0;
  for (const auto& at : {platform::LocalDateTime{2025, 2, 16, 6, 0, 0}, platform::LocalDateTime{2025, 2, 16, 13, 30, 0},
                         platform::LocalDateTime{2025, 2, 16, 22, 0, 0}}) {
    SCOPED_TRACE(at.hour);
    clock.set(at);
    tick();
    EXPECT_EQ(count("------->> Processing Server: 1 of 1"), ++passes);
  }
  EXPECT_EQ(count("Service synchronization paused until: 06:00:00"), 0);
  EXPECT_EQ(site.statuses(store), (std::vector<std::string>{"9"}));
  EXPECT_EQ(platform.requests().size(), 1u);
}

// An interval the timer cannot take, or one that would never tick again (0,
// which an empty value reads as), is refused at the first tick before any
// store is touched. Offscreen nobody sees the report or restarts a halted
// service: the program ends.
TEST_F(Polling, AnIntervalTheTimerCannotTakeEndsTheServiceOffscreen) {
  struct Case {
    const char* interval;  // as SQL
    const char* error;
  } cases[] = {{"-5", "Invalid polling interval: -5 seconds"},
               {"2147484", "Integer overflow"},
               {"0", "Invalid polling interval: 0 seconds"},
               {"NULL", "Invalid polling interval: 0 seconds"},
               {"' '", "Invalid polling interval: 0 seconds"}};
  const auto store = site.addStore("01", "001", platform.baseURL(), 1);
  site.addService("01", "001", store, 1, "Store One");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    site.common(std::string("UPDATE vcServices SET RunInterval0 = ") + c.interval + ";");
    testsupport::presenter().clear();
    window = std::make_unique<TfrmMAIN000>();
    startUp();
    ASSERT_FALSE(window->closed()) << ::testing::PrintToString(shown());

    tick();

    ASSERT_EQ(testsupport::presenter().shown.size(), 1u) << ::testing::PrintToString(shown());
    const auto& box = testsupport::presenter().shown[0];
    EXPECT_EQ(box.kind, Kind::MessageBox);
    EXPECT_EQ(box.messageKind, platform::ui::MessageKind::Error);
    EXPECT_EQ(box.text, c.error);
    EXPECT_FALSE(window->MainTimer->enabled());
    EXPECT_TRUE(window->closed());
    EXPECT_EQ(count("------->> Processing Server: 1 of 1"), 0);
    window.reset();
  }
  EXPECT_TRUE(platform.requests().empty());
  EXPECT_EQ(site.statuses(store), (std::vector<std::string>{"0"}));
}

TEST_F(Polling, AnOwnerDrawnStatusPanelIsPaintedAsAMessagePanel) {
  gStatusType[1] = "Error";
  gStatusMsg[1] = "Store offline";
  window->StatusBar1->setPanelStyle(1, platform::ui::TStatusBar::PanelStyle::OwnerDraw);
  const QImage painted = window->StatusBar1->panel(1)->grab().toImage();
  gStatusType[1].clear();
  gStatusMsg[1].clear();
  EXPECT_EQ(painted.pixelColor(painted.width() - 4, painted.height() - 2), QColor(255, 0, 0));
}

// Closing the window at any moment of a pass: the pass ends at its next step,
// every connection is closed and each store's triggers are all sent or all pending.
class CloseDuringPass : public Polling, public ::testing::WithParamInterface<int> {};

TEST_P(CloseDuringPass, EndsThePassSafely) {
  const auto [first, second] = twoStores();
  startUp();
  int calls = 0;
  std::size_t linesAtClose = 0;
  testsupport::presenter().onProcessMessages = [&] {
    if (++calls == GetParam()) {
      linesAtClose = messages().size();
      window->close();
    }
  };

  tick();

  ASSERT_TRUE(window->closed()) << "the pass made only " << calls << " calls";
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->MainTimer->enabled());
  EXPECT_TRUE(testsupport::presenter().shown.empty()) << ::testing::PrintToString(shown());
  EXPECT_FALSE(gData->Corvane.connected());
  EXPECT_FALSE(cData->CorvaneCommon.connected());
  EXPECT_EQ(grdParams, nullptr);
  // No store is started after the close.
  const auto m = messages();
  for (std::size_t i = linesAtClose; i < m.size(); ++i) {
    EXPECT_EQ(m[i].find("Processing Server:"), std::string::npos) << m[i];
  }
  for (const auto& store : {first, second}) {
    const auto s = site.statuses(store);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [&](const std::string& v) { return v == s.front(); }))
        << store << ": " << ::testing::PrintToString(s);
  }
}

INSTANTIATE_TEST_SUITE_P(AtCall, CloseDuringPass, ::testing::Values(1, 2, 3, 5, 8, 12, 16, 20, 25, 30, 36));

}  // namespace

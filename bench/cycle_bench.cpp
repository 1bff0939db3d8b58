// One trigger cycle of 10 pending triggers with 20 lines each, against the
// stand-in platform on 127.0.0.1: the time of the cycle and the number of
// database commands it sends.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/DataModules.h"
#include "foundation/SysFuncCorvane.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/db/Database.h"
#include "rewards/SysORVControl.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TestSupport.h"
#include "tools/standin/StandinServer.h"

namespace {

constexpr int kTriggers = 10;
constexpr int kLines = 20;

class Site {
 public:
  Site() {
    CreateDataModules();
    gEXEPath = dir_.path();
    std::filesystem::create_directory(dir_.path() + "SQL");
    testsupport::createDatabase(dir_.path(), "store.db", "store");
    testsupport::createDatabase(dir_.path(), "common.db", "common");
    testsupport::StoreSeed seed(dir_.path() + "store.db");
    for (int d = 0; d < 5; ++d) seed.department("01", "D" + std::to_string(d), "Department " + std::to_string(d));
    for (int t = 0; t < kTriggers; ++t) {
      testsupport::SeedDocument document{.docNo = "INV" + std::to_string(1000 + t),
                                         .createTime = "10:" + std::to_string(10 + t) + ":00"};
      for (int i = 0; i < kLines; ++i) {
        document.lines.push_back({.stockCode = "ITEM" + std::to_string(i),
                                  .barcode = "600" + std::to_string(100000 + i),
                                  .description = "Item " + std::to_string(i),
                                  .deptCode = "D" + std::to_string(i % 5),
                                  .lineTotalIncl = 10,
                                  .lineVAT = 1.3});
      }
      document.totalIncl = 10 * kLines;
      document.cash = 10 * kLines;
      seed.document(document);
    }
    seed.write();

    gCmnConnector = gDBConnector = testsupport::kSqliteConnector;
    gCmnHost = dir_.path();
    gCmnDBName = "common.db";
    cData->ConnectDB_Common();
    gData->ConnectDB_CRV(testsupport::kSqliteConnector, dir_.path(), "store.db", "", "");
    platform_.start();
    sfcrv_InitSystem();
    grdParams->setRowCount(2);
    grdParams->setCell(0, 1, "SYS");
    grdParams->setCell(1, 1, "211");
    grdParams->setCell(3, 1, platform_.baseURL());
    sysORV_CO = "01";
    sysORV_Branch = "001";
  }
  ~Site() {
    platform_.stop();
    FreeDataModules();
  }

  void resetTriggers() {
    gData->Corvane.execute("UPDATE SvrTrig SET Status = '0'");
  }

 private:
  testsupport::TempDir dir_;
  standin::Server platform_;
};

void TriggerCycle(benchmark::State& state) {
  Site site;
  std::uint64_t commands = 0;
  for (auto _ : state) {
    state.PauseTiming();
    site.resetTriggers();
    const std::uint64_t before = platform::db::commandCount();
    state.ResumeTiming();
    sysORV_ProcessTransactionBatch();
    commands = platform::db::commandCount() - before;
  }
  state.counters["db_commands"] = static_cast<double>(commands);
}

BENCHMARK(TriggerCycle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

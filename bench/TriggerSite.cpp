/*
 * Seeds a temporary store for benchmarks and points the service at it. The store and common SQLite
 * files are created in a temporary folder, and five departments are seeded. Then `triggers`
 * documents of `lines` lines each are added. The global connection settings and data modules are
 * then aimed at those files, and the local platform server is started. Order matters: data modules
 * exist before anything connects, the files are written before the service opens them, and the
 * platform runs before its base URL goes into grdParams.
 */
#include "bench/TriggerSite.h"

#include <filesystem>

#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/DataModules.h"
#include "foundation/SysFuncCorvane.h"
#include "foundation/SysFuncGlobal.h"
#include "rewards/SysORVControl.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StoreSeed.h"

TriggerSite::TriggerSite(int triggers, int lines) {
  CreateDataModules();
  gEXEPath = dir_.path();
  std::filesystem::create_directory(dir_.path() + "SQL");
  testsupport::createDatabase(dir_.path(), "store.db", "store");
  testsupport::createDatabase(dir_.path(), "common.db", "common");
  testsupport::StoreSeed seed(storePath());
  for (int d = 0; d < 5; ++d) seed.department("01", "D" + std::to_string(d), "Department " + std::to_string(d));
  for (int t = 0; t < triggers; ++t) {
    testsupport::SeedDocument document{.docNo = "INV" + std::to_string(1000 + t),
                                       .createTime = "10:" + std::to_string(10 + t) + ":00"};
    for (int i = 0; i < lines; ++i) {
      document.lines.push_back({.stockCode = "ITEM" + std::to_string(i),
                                .barcode = "600" + std::to_string(100000 + i),
                                .description = "Item " + std::to_string(i),
                                .deptCode = "D" + std::to_string(i % 5),
                                .lineTotalIncl = 10,
                                .lineVAT = 1.3});
    }
    // Each line totals 10, so a 20-line document totals 200, paid fully in cash.
    document.totalIncl = 10 * lines;
    document.cash = 10 * lines;
    seed.document(document);
  }
  seed.write();

  // Both the common and store connections use the SQLite connector on the same folder.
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
  // The cycle posts to this address; answer_bench overwrites the same cell to use another
  // platform.
  grdParams->setCell(3, 1, platform_.baseURL());
  sysORV_CO = "01";
  sysORV_Branch = "001";
}

// The platform is stopped before the data modules that the service's connections live in are
// freed.
TriggerSite::~TriggerSite() {
  platform_.stop();
  FreeDataModules();
}

void TriggerSite::resetTriggers() { gData->Corvane.execute(kResetTriggers); }

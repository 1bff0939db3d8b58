// Peak memory of one trigger cycle (10 triggers of 20 lines) when the
// platform accepts the batch with a large answer.
//
//   answer_bench [base-url]
//
// Without a base address it starts the stand-in platform in-process, answering
// 20 MiB made as they are sent; with one (a platform-standin started with
// --body-bytes, say) the platform's memory stays out of the figure.
#include <sys/resource.h>

#include <cstdio>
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

constexpr std::size_t kAnswerBytes = std::size_t{20} << 20;

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  standin::Server platform;
  std::string baseURL;
  if (argc > 1) {
    baseURL = argv[1];
  } else {
    platform.setBody(R"({"accepted":true,"note":"caf)" "\xC3\xA9" R"("})");
    platform.setBodySize(kAnswerBytes);
    platform.start();
    baseURL = platform.baseURL();
  }

  testsupport::TempDir dir;
  CreateDataModules();
  gEXEPath = dir.path();
  std::filesystem::create_directory(dir.path() + "SQL");
  testsupport::createDatabase(dir.path(), "store.db", "store");
  testsupport::createDatabase(dir.path(), "common.db", "common");
  testsupport::StoreSeed seed(dir.path() + "store.db");
  for (int t = 0; t < 10; ++t) {
    testsupport::SeedDocument document{.docNo = "INV" + std::to_string(1000 + t),
                                       .createTime = "10:" + std::to_string(10 + t) + ":00"};
    for (int i = 0; i < 20; ++i) {
      document.lines.push_back({.stockCode = "ITEM" + std::to_string(i), .lineTotalIncl = 10, .lineVAT = 1.3});
    }
    document.totalIncl = document.cash = 200;
    seed.document(document);
  }
  seed.write();

  gCmnConnector = gDBConnector = testsupport::kSqliteConnector;
  gCmnHost = dir.path();
  gCmnDBName = "common.db";
  cData->ConnectDB_Common();
  gData->ConnectDB_CRV(testsupport::kSqliteConnector, dir.path(), "store.db", "", "");
  sfcrv_InitSystem();
  grdParams->setRowCount(2);
  grdParams->setCell(0, 1, "SYS");
  grdParams->setCell(1, 1, "211");
  grdParams->setCell(3, 1, baseURL);
  sysORV_CO = "01";
  sysORV_Branch = "001";

  const long before = peakKiB();
  sysORV_ProcessTransactionBatch();
  const long after = peakKiB();

  const auto rows = gData->Corvane.select(
      "SELECT COUNT(*), MIN(Status), MAX(Status), MAX(LENGTH(CAST(APIResponse AS BLOB))) FROM SvrTrig");
  std::printf("answer of %zu bytes: rows %lld, status %s..%s, APIResponse kept %lld bytes\n", kAnswerBytes,
              static_cast<long long>(rows.rows[0][0].integer), rows.rows[0][1].text.c_str(),
              rows.rows[0][2].text.c_str(), static_cast<long long>(rows.rows[0][3].integer));
  std::printf("peak RSS: %.1f MiB before the cycle, %.1f MiB after\n", before / 1024.0, after / 1024.0);
  platform.stop();
  FreeDataModules();
  return 0;
}

// Peak memory of one trigger cycle (10 triggers of 20 lines) when the
// platform accepts the batch with a large answer.
//
//   answer_bench [base-url]
//
// Without a base address the in-process stand-in answers 20 MiB, made as they
// are sent; with one (a platform-standin started with --body-bytes, say) the
// platform's memory stays out of the figure.
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "bench/TriggerSite.h"
#include "foundation/DataCRV.h"
#include "foundation/SysFuncCorvane.h"
#include "foundation/SysFuncGlobal.h"
#include "rewards/SysORVControl.h"

namespace {

constexpr std::size_t kAnswerBytes = std::size_t{20} << 20;

long peakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  TriggerSite site(10, 20);
  site.platform().setBody(R"({"accepted":true,"note":"caf)" "\xC3\xA9" R"("})");
  site.platform().setBodySize(kAnswerBytes);
  if (argc > 1) grdParams->setCell(3, 1, argv[1]);

  const long before = peakKiB();
  sysORV_ProcessTransactionBatch();
  const long after = peakKiB();

  const auto rows = gData->Corvane.select(
      "SELECT COUNT(*), MIN(Status), MAX(Status), MAX(LENGTH(CAST(APIResponse AS BLOB))) FROM SvrTrig");
  std::printf("answer of %zu bytes: rows %lld, status %s..%s, APIResponse kept %lld bytes\n", kAnswerBytes,
              static_cast<long long>(rows.rows[0][0].integer), rows.rows[0][1].text.c_str(),
              rows.rows[0][2].text.c_str(), static_cast<long long>(rows.rows[0][3].integer));
  std::printf("peak RSS: %.1f MiB before the cycle, %.1f MiB after\n", before / 1024.0, after / 1024.0);
  return 0;
}

// One trigger cycle of 10 pending triggers with 20 lines each, against the
// stand-in platform on 127.0.0.1: the time of the cycle and the number of
// database commands it sends.
#include <benchmark/benchmark.h>

#include "bench/TriggerSite.h"
#include "platform/db/Database.h"
#include "rewards/SysORVControl.h"

namespace {

constexpr int kTriggers = 10;
constexpr int kLines = 20;

void TriggerCycle(benchmark::State& state) {
  TriggerSite site(kTriggers, kLines);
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

// Builds a batch of 10 documents of 50 lines each from a SQLite store and
// writes it, and writes the same tree with nlohmann-json for comparison.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "foundation/DataCRV.h"
#include "foundation/DataModules.h"
#include "platform/json/Json.h"
#include "rewards/SysOrvanta.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TestSupport.h"

namespace {

namespace json = platform::json;
using ordered_json = nlohmann::ordered_json;

// Shape of the seeded batch: 10 documents of 50 lines each, built once per build() call.
constexpr int kDocuments = 10;
constexpr int kLines = 50;

// Seeds the store file once, then creates and connects the data modules and prepares the si_
// query. dir_ is destroyed after the destructor body, so the files outlive the freed modules.
class Store {
 public:
  Store() {
    testsupport::createDatabase(dir_.path(), "store.db", "store");
    testsupport::StoreSeed seed(dir_.path() + "store.db");
    seed.till("01", "001", "T01", "Till 1 / Front");
    for (int d = 0; d < 5; ++d)
      seed.department("01", "D" + std::to_string(d), d == 4 ? "" : "Department " + std::to_string(d));
    for (int doc = 0; doc < kDocuments; ++doc) {
      // Every fourth document (3, 7) is POSCSR; even documents use account CASH, odd ones ACC<n>.
      testsupport::SeedDocument document{.txTp = doc % 4 == 3 ? "POSCSR" : "POSCSH",
                                         .docNo = "INV" + std::to_string(1000 + doc),
                                         .account = doc % 2 == 0 ? "CASH" : "ACC" + std::to_string(doc),
                                         .createTime = "10:" + std::to_string(10 + doc) + ":00",
                                         .name = "Customer " + std::to_string(doc),
                                         .tranTime = "09:" + std::to_string(10 + doc) + ":30",
                                         .uField3 = "Thank you / come again",
                                         .uField4 = "4455" + std::to_string(doc) + "-NAME",
                                         .unAllocated = "N",
                                         .totalVAT = 0};
      double total = 0;
      for (int i = 0; i < kLines; ++i) {
        testsupport::SeedLine line{.stockCode = "ITEM" + std::to_string(i),
                                   .barcode = i % 9 == 0 ? "" : "600" + std::to_string(100000 + i),
                                   .description = "Item " + std::to_string(i) + " 500g/pack",
                                   .deptCode = "D" + std::to_string(i % 6),
                                   .stockType = i % 11 == 0 ? "E" : "S",
                                   .quantity = static_cast<double>(i % 3 + 1),
                                   .lineTotalIncl = 12.5 * (i % 7 + 1),
                                   .lineVAT = 1.63 * (i % 7 + 1),
                                   .lineDiscount = i % 13 == 0 ? 1.25 : 0,
                                   .promotion = i % 10 == 0 ? "Y" : "N",
                                   .promotionCode = "PROMO" + std::to_string(i),
                                   .baseRef = "INV0999",
                                   .baseType = "POSCSH"};
        total += line.lineTotalIncl;
        document.lines.push_back(line);
      }
      // Totals come from the summed line totals: VAT is 13% of that sum, split half cash and half
      // card. Documents 0, 3, 6 and 9 also get an extra payment of 0.5.
      document.totalIncl = total;
      document.totalVAT = total * 0.13;
      document.cash = total / 2;
      document.creditCards = total / 2;
      if (doc % 3 == 0) document.payments.push_back({.amount = 0.5});
      seed.document(document);
    }
    seed.write();

    // Modules are created only after the file is written; an unopenable store throws out of the
    // constructor.
    CreateDataModules();
    if (!gData->ConnectDB_CRV(testsupport::kSqliteConnector, dir_.path(), "store.db", "", "")) {
      throw std::runtime_error("cannot open the bench store");
    }
    si_InitVars();
    si_OrvantaPartnerNo = "PARTNER01";
    si_DefCashAccount = "CASH";
    si_CreateQuery(gData->Corvane);
  }

  ~Store() {
    si_CloseQuery();
    FreeDataModules();
  }

  // Reopens qryOrvanta over every trigger in creation order, so each call starts from the first
  // trigger. It returns {"transactions": [...]} and throws if the batch fails.
  std::unique_ptr<json::Object> build() {
    auto& triggers = gData->qryOrvanta;
    triggers.close();
    triggers.clearSQL();
    triggers.addSQL("SELECT * FROM SvrTrig ORDER BY CreateDate, CreateTime");
    triggers.open();
    auto transactions = std::make_unique<json::Array>();
    if (!si_CreateTransactionBatch(*transactions)) throw std::runtime_error("the batch was not built");
    auto batch = std::make_unique<json::Object>();
    batch->add("transactions", std::move(transactions));
    return batch;
  }

 private:
  testsupport::TempDir dir_;
};

// Function-local static: built on first use, which is main's check, and then shared by every
// benchmark.
Store& store() {
  static Store instance;
  return instance;
}

// Copies our tree into an ordered_json by trying each value type in turn. Anything that is not an
// object, array, string, number or boolean becomes null. A repeated name in an object keeps only
// its last value.
ordered_json toNlohmann(const json::Value& value) {
  if (const auto* o = dynamic_cast<const json::Object*>(&value)) {
    ordered_json out = ordered_json::object();
    for (const auto& pair : o->pairs()) out[pair.name] = toNlohmann(*pair.value);
    return out;
  }
  if (const auto* a = dynamic_cast<const json::Array*>(&value)) {
    ordered_json out = ordered_json::array();
    for (std::size_t i = 0; i < a->size(); ++i) out.push_back(toNlohmann(a->at(i)));
    return out;
  }
  if (const auto* s = dynamic_cast<const json::String*>(&value)) return s->value();
  if (const auto* n = dynamic_cast<const json::Number*>(&value)) {
    const std::string& text = n->text();
    // A number whose text has no '.', 'e' or 'E' becomes an int64, e.g. "12" → 12. "12.5" goes to
    // double. An unparsable text stays 0.
    if (text.find_first_of(".eE") == std::string::npos) {
      std::int64_t whole = 0;
      std::from_chars(text.data(), text.data() + text.size(), whole);
      return whole;
    }
    double real = 0;
    std::from_chars(text.data(), text.data() + text.size(), real);
    return real;
  }
  if (const auto* b = dynamic_cast<const json::Boolean*>(&value)) return b->value();
  return nullptr;
}

std::string nlohmannText(const ordered_json& j) { return j.dump(-1, ' ', true); }

// Times building plus writing; the summed text sizes feed the bytes-per-second figure.
void BM_Ours_BuildAndWrite(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto batch = store().build();
    std::string text = batch->toJSON();
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_Ours_Build(benchmark::State& state) {
  for (auto _ : state) {
    auto batch = store().build();
    benchmark::DoNotOptimize(batch);
  }
}

// The batch is built once outside the loop, so only toJSON is timed.
void BM_Ours_Write(benchmark::State& state) {
  const auto batch = store().build();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = batch->toJSON();
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The conversion is done once, so only nlohmann's dump is timed.
void BM_Nlohmann_Write(benchmark::State& state) {
  const ordered_json tree = toNlohmann(*store().build());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = nlohmannText(tree);
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// Times conversion plus dump each iteration; no byte count is reported.
void BM_Nlohmann_CopyTreeAndWrite(benchmark::State& state) {
  const auto batch = store().build();
  for (auto _ : state) {
    std::string text = nlohmannText(toNlohmann(*batch));
    benchmark::DoNotOptimize(text);
  }
}

BENCHMARK(BM_Ours_BuildAndWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_Build)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ours_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nlohmann_Write)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nlohmann_CopyTreeAndWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  // Both texts must stand for the same values.
  const auto batch = store().build();
  const std::string ours = batch->toJSON();
  const ordered_json tree = toNlohmann(*batch);
  // Our text is parsed back with nlohmann and compared to the converted tree; any difference stops
  // the run with exit code 1.
  if (ordered_json::parse(ours) != tree) {
    std::fprintf(stderr, "the two writers disagree\n");
    return 1;
  }
  std::printf("batch: %d documents of %d lines, %zu bytes (nlohmann: %zu bytes)\n", kDocuments, kLines, ours.size(),
              nlohmannText(tree).size());

  // Runs only after the check, so every benchmark measures writers already shown to agree.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

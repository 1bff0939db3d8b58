/*
 * Exercises si_CreateTransactionBatch against a temporary SQLite store. Each test seeds tills,
 * departments and documents with trigger rows, selects the triggers oldest first into qryOrvanta,
 * and checks three things: the JSON transactions appended to the fixture's array, the captured log
 * lines, and any report the test presenter shows. The Batch fixture sets up data modules, the
 * database connection and global si_ state before each test and undoes them afterwards.
 * Table-driven tests give each case's document a later create time, so transaction(i) belongs to
 * case i. Failure tests check that a document that cannot be read or built stops the batch while
 * earlier transactions stay in the array.
 */
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DataCRV.h"
#include "foundation/DataModules.h"
#include "foundation/SysServerUtils.h"
#include "platform/db/Database.h"
#include "platform/json/Json.h"
#include "platform/system/Errors.h"
#include "rewards/SysOrvanta.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TestSupport.h"

namespace {

namespace json = platform::json;
using testsupport::SeedDocument;
using testsupport::SeedLine;
using testsupport::SeedPayment;

// Stock items of the store, as lines of one unit.
const SeedLine kBread{.stockCode = "BREAD", .barcode = "6001001", .description = "White Bread 700g", .deptCode = "BAK"};
// Carries a link code and no barcode; the fallback cases below show that an empty or blank barcode
// is replaced by the link code, and a blank link code by the stock code.
const SeedLine kMilk{.stockCode = "MILK", .linkCode = "MILK-2L", .description = "Milk 2L", .deptCode = "DRY"};
const SeedLine kApple{.stockCode = "APPLE", .barcode = "6002002", .description = "Apples 1kg/bag", .deptCode = "FRU"};
// Blank barcode and no link code, so the stock code is sent as barcode; the first test seeds no
// department XXX, so both department fields fall back to N/A.
const SeedLine kCoffee{
    .stockCode = "COFFEE", .barcode = "  ", .description = "Caf\xC3\xA9 Latte", .deptCode = "XXX", .stockType = "E1"};

// Takes the item by value, so the constants above stay one-unit templates while each call sets its
// own quantity, VAT-inclusive total and VAT.
SeedLine line(SeedLine item, double quantity, double total, double vat) {
  item.quantity = quantity;
  item.lineTotalIncl = total;
  item.lineVAT = vat;
  return item;
}

// Reads in binary so the file's bytes, line ends included, are compared exactly; a file that
// cannot be opened yields an empty string and the comparison then fails.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// A dynamic_cast to a reference throws std::bad_cast when the value is another JSON kind, so a
// wrong shape ends the test with an exception.
const json::Object& object(const json::Value& value) { return dynamic_cast<const json::Object&>(value); }
const json::Array& array(const json::Value& value) { return dynamic_cast<const json::Array&>(value); }

// The JSON text of a pair; "(absent)" when the object has none.
std::string pair(const json::Object& o, const char* name) {
  // toJSON keeps the quotes on strings, so expectations read "T1" with quotes for a string and 0.0
  // for a number.
  const json::Value* value = o.find(name);
  return value != nullptr ? value->toJSON() : "(absent)";
}

// Dereferences find without a check, so it is only called on transactions that carry a
// transactionLines array; index picks the line in document order.
const json::Object& lineOf(const json::Object& transaction, std::size_t index = 0) {
  return object(array(*transaction.find("transactionLines")).at(index));
}

// Gives every test a fresh temporary store, an empty transactions array and a log that keeps each
// line the batch writes.
class Batch : public ::testing::Test {
 protected:
  // The store is created and connected before si_CreateQuery, which is made on gData->Corvane. The
  // partner number and default cash account are set after si_InitVars, so every test starts from
  // these two values.
  void SetUp() override {
    CreateDataModules();
    testsupport::createDatabase(dir.path(), "store.db", "store");
    // A fatal assertion in SetUp skips the test body, so a failed connection never reaches a
    // build.
    ASSERT_TRUE(gData->ConnectDB_CRV(testsupport::kSqliteConnector, dir.path(), "store.db", "", ""));
    si_InitVars();
    si_OrvantaPartnerNo = "PARTNER01";
    si_DefCashAccount = "CASH";
    si_CreateQuery(gData->Corvane);
    syss_LogSink = [this](const std::string& line) { log.push_back(line); };
  }
  void TearDown() override {
    // Cleared first because the sink lambda captures this fixture, which is destroyed after
    // TearDown; the remaining calls unwind SetUp in reverse order.
    syss_LogSink = nullptr;
    si_CloseQuery();
    si_InitVars();
    FreeDataModules();
  }

  // Writes the seed and builds the batch from it.
  bool build() {
    // The seed must be in the database before the trigger rows are selected.
    seed.write();
    return buildFromTriggers();
  }

  // Selects every trigger row, oldest first, and builds the batch from them.
  bool buildFromTriggers() {
    auto& triggers = gData->qryOrvanta;
    // Closing and clearing first keeps an earlier SQL text or open result from mixing with this
    // select.
    triggers.close();
    triggers.clearSQL();
    // Create date, then time, then RecID fixes the batch order; the tests give their documents
    // distinct create times.
    triggers.addSQL("SELECT * FROM SvrTrig ORDER BY CreateDate, CreateTime, RecID");
    triggers.open();
    // Returns false when a document stops the batch; errors the batch does not catch, such as an
    // overflow or a missing column, reach the caller as exceptions.
    return si_CreateTransactionBatch(*transactions);
  }

  const json::Object& transaction(std::size_t index = 0) const { return object(transactions->at(index)); }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    // Raw lines start with " -> [" and end their prefix with "]  "; everything up to and including
    // those three characters is dropped.
    for (const auto& line : log) out.push_back(line.substr(line.find("]  ") + 3));
    return out;
  }

  testsupport::TempDir dir;
  // Declared after dir, so dir.path() is ready when this initializer runs.
  testsupport::StoreSeed seed{dir.path() + "store.db"};
  // Held by unique_ptr so a test can move it into a batch object; tests that build again replace
  // it with a fresh array.
  std::unique_ptr<json::Array> transactions = std::make_unique<json::Array>();
  std::vector<std::string> log;
};

// Seeds six documents: a cash sale, a refund, saved change with a redemption, promotions, a
// document discount with transfer and wallet, and a cheque payment. Then compares the whole batch
// text with the expected file.
TEST_F(Batch, StoreGivesTheExpectedBatchText) {
  seed.till("01", "001", "T01", "Thandi / Till 1")
      .department("01", "BAK", "Bakery")
      .department("01", "DRY", "")
      .department("01", "FRU", "Fruit");
  // A cash sale on the default cash account, card number from UField4.
  seed.document({.docNo = "INV1001",
                 .account = "CASH",
                 .createTime = "08:20:00",
                 .name = "Cash Sale",
                 .tranTime = "08:15:30",
                 .uField4 = "4455-JANE",
                 .totalIncl = 100,
                 .totalVAT = 13.04,
                 .cash = 120,
                 .tenderChange = 20,
                 .roundingUp = 0.125,
                 .lines = {line(kBread, 2, 30, 3.91), [] {
                             // A line discount of 5 makes this line's discountType D, as the
                             // line-discount cases show.
                             SeedLine milk = line(kMilk, 1, 70, 9.13);
                             milk.lineDiscount = 5;
                             return milk;
                           }()}});
  // A cash refund with a line returning the sale, at a till without a master row.
  seed.document({.txTp = "POSCSR",
                 .docNo = "CRN2001",
                 .account = "ACC042",
                 .cardNo = "CARD-999",
                 .createTime = "10:10:00",
                 .tillNo = "T02",
                 .name = "J. Smith",
                 .tranTime = "10:05:00",
                 .uField3 = "Refund: damaged",
                 .unAllocated = "N",
                 .totalIncl = 30,
                 .totalVAT = 3.91,
                 .cash = 30,
                 .lines = {[] {
                   // A refund line pointing back to INV1001 with a lowercase sale type; with
                   // POSCSR and UnAllocated N this gives an originalTransactionId. Its -0.125
                   // discount is formatted as -0.13.
                   SeedLine bread = line(kBread, 2, 30, 3.91);
                   bread.lineDiscount = -0.125;
                   bread.baseRef = "INV1001";
                   bread.baseType = "poscsh";
                   return bread;
                 }()}});
  // Change saved to the rewards account, with a redemption row as well.
  seed.document({.txTp = "POSASL",
                 .docNo = "INV1003",
                 .account = "ACC077",
                 .createTime = "11:35:00",
                 .name = "Lerato M",
                 .tranTime = "11:30:45",
                 .uField3 = "Thank you\nCome again",
                 .totalIncl = 45.5,
                 .totalVAT = 5.93,
                 .cash = 50,
                 .vouchers = 10,
                 .lines = {line(kApple, 1, 45.5, 5.93)},
                 .payments = {{.amount = 4.5}, {.voucherType = "I", .amount = 10}}});
  // Promotion lines, paid by card and a redeemed voucher.
  seed.document({.docNo = "INV1004",
                 .account = "ACC077",
                 .createDate = "2025/02/17",
                 .createTime = "07:05:00",
                 .name = "Lerato M",
                 .tranDate = "2025/02/17",
                 .tranTime = "07:00:05",
                 .uField3 = "Promo week",
                 .uField4 = "8800 1234-X",
                 .totalIncl = 59.99,
                 .totalVAT = 7.82,
                 .creditCards = 40,
                 .vouchers = 19.99,
                 .lines = {[] {
                             // Promotion exactly Y; the code sent is text1 when that is not blank,
                             // else promotionCode.
                             SeedLine coffee = line(kCoffee, 3, 38.25, 4.99);
                             coffee.promotion = "Y";
                             coffee.promotionCode = "PROMO-3FOR2";
                             return coffee;
                           }(),
                           [] {
                             // 'Y ' matches only once trimmed, so this line gets a promotion code,
                             // taken from its non-blank text1 rather than from promotionCode.
                             SeedLine apple = line(kApple, 1, 21.74, 2.83);
                             apple.promotion = "Y ";
                             apple.promotionCode = "IGNORED";
                             apple.text1 = "SPRING/25";
                             return apple;
                           }()},
                 .payments = {{.voucherType = "I", .amount = 19.99}}});
  // A document discount, no VAT, transfer and wallet.
  seed.document({.docNo = "INV1005",
                 .account = "ACC100",
                 .cardNo = "  ",
                 .createDate = "2025/02/17",
                 .createTime = "12:05:00",
                 .name = "Acme \"Quotes\" Ltd",
                 .tranDate = "2025/02/17",
                 .tranTime = "12:00:00",
                 .uField3 = "Tab\there",
                 .totalIncl = 90,
                 .docDiscount = 10,
                 .transfers = 50,
                 .wallets = 40,
                 .lines = {[] {
                   SeedLine bread = line(kBread, 6, 90, 0);
                   bread.vatRate = 0;
                   return bread;
                 }()}});
  // Paid by cheque: the account tender.
  seed.document({.docNo = "INV1006",
                 .account = "ACC100",
                 .cardNo = "5555",
                 .createDate = "2025/02/17",
                 .createTime = "12:35:00",
                 .name = "Acme \"Quotes\" Ltd",
                 .tranDate = "2025/02/17",
                 .tranTime = "12:30:00",
                 .totalIncl = 25.5,
                 .totalVAT = 3.33,
                 .cheques = 25.5,
                 .lines = {line(kApple, 1, 25.5, 3.33)}});

  ASSERT_TRUE(build());

  json::Object batch;
  // Moving the array into the batch object leaves transactions null for the rest of this test.
  batch.add("transactions", std::move(transactions));
  const std::string text = batch.toJSON();
  std::string expected = readFile(testsupport::fixturesDir() + "expected/transaction-batch.json");
  if (!expected.empty() && expected.back() == '\n') expected.pop_back();  // the file's own line end
  EXPECT_EQ(text, expected);
  // Building this batch must show no error report.
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

// Each document logs two lines in order; the batch ends with a closing line that has the last
// document number appended without a space.
TEST_F(Batch, WritesItsProgressLines) {
  seed.document({.docNo = "A1", .lines = {kBread}})
      .document({.docNo = "A2", .createTime = "10:00:00", .lines = {kBread}});
  ASSERT_TRUE(build());
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"Processing Document No: A1", "Creating JSON Payload for Document No: A1",
                                      "Processing Document No: A2", "Creating JSON Payload for Document No: A2",
                                      "Transaction Batch Payload has been created!A2"}));
  // The raw lines keep the prefix that messages() strips.
  for (const auto& line : log) EXPECT_EQ(line.substr(0, 5), " -> [") << line;
}

TEST_F(Batch, SignsFollowTheDocumentType) {
  struct Case {
    const char* txTp;
    double docDiscount;
    const char* amount;
    const char* lineAmount;
    const char* quantity;
    const char* lineVat;
    const char* cash;
  };
  // POSCSR and POSART negate the amount, line amount, quantity, line VAT and cash tender, while
  // the transaction vatAmount stays 13.04. Lowercase sale types still count as sales. posCSR and
  // POSXYZ negate the amounts but keep the tender positive. With a document discount of 10 on
  // POSCSR, the amount becomes 100 + 10 = 110.0 and positive, while the line and tender stay
  // negative.
  const Case cases[] = {
      {"POSCSH", 0, "100.0", "100.0", "2", "13.04", "100.0"},
      {"poscsh", 0, "100.0", "100.0", "2", "13.04", "100.0"},
      {"PosAsl", 0, "100.0", "100.0", "2", "13.04", "100.0"},
      {"POSCSR", 0, "-100.0", "-100.0", "-2", "-13.04", "-100.0"},
      {"POSART", 0, "-100.0", "-100.0", "-2", "-13.04", "-100.0"},
      {"posCSR", 0, "-100.0", "-100.0", "-2", "-13.04", "100.0"},  // not a cash-refund type
      {"POSXYZ", 0, "-100.0", "-100.0", "-2", "-13.04", "100.0"},
      {"POSCSR", 10, "110.0", "-100.0", "-2", "-13.04", "-100.0"},  // with a document discount
  };
  int n = 0;
  for (const auto& c : cases) {
    // Single-digit minutes, so create times 10:01 to 10:08 sort in case order.
    seed.document({.txTp = c.txTp,
                   .docNo = "D" + std::to_string(++n),
                   .createTime = "10:0" + std::to_string(n),
                   .totalIncl = 100,
                   .totalVAT = 13.04,
                   .docDiscount = c.docDiscount,
                   .cash = 100,
                   .lines = {line(kBread, 2, 100, 13.04)}});
  }
  ASSERT_TRUE(build());
  ASSERT_EQ(transactions->size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.txTp) + (c.docDiscount > 0 ? " with document discount" : ""));
    const json::Object& t = transaction(i);
    EXPECT_EQ(pair(t, "amount"), c.amount);
    // amountDiscount is never negated: 10.0 with the discount, 0.0 without.
    EXPECT_EQ(pair(t, "amountDiscount"), c.docDiscount > 0 ? "10.0" : "0.0");
    EXPECT_EQ(pair(t, "vatAmount"), "13.04");
    EXPECT_EQ(pair(lineOf(t), "amount"), c.lineAmount);
    EXPECT_EQ(pair(lineOf(t), "quantity"), c.quantity);
    EXPECT_EQ(pair(lineOf(t), "vatAmount"), c.lineVat);
    EXPECT_EQ(pair(lineOf(t), "vatPercentage"), "15");
    // The first tender is cash, the only tender these documents pay with.
    EXPECT_EQ(pair(object(array(*t.find("transactionTenders")).at(0)), "amount"), c.cash);
  }
}

TEST_F(Batch, LineDiscountTypeAndPromotionCode) {
  struct Case {
    const char* promotion;
    double lineDiscount;
    double docDiscount;
    const char* stockType;
    const char* text1;
    const char* promotionCode;
    const char* discountType;
    const char* discountAmount;
    const char* codePair;
  };
  // The first matching rule sets discountType. A document discount, or stock type E, MIX or X9,
  // gives P. Otherwise a line discount still positive after two-decimal rounding gives D.
  // Otherwise promotion exactly Y gives P. Anything else gives R. A promotion that is Y after
  // trimming adds promotionCode, from text1 unless blank; lowercase y adds none. discountAmount
  // keeps two decimals: 0.125 gives 0.12, -0.125 gives -0.13, 1e-17 gives 0.0.
  const Case cases[] = {
      {"N", 0, 0, "S", "T1", "PC", "\"R\"", "0.0", "(absent)"},
      {"Y", 0, 0, "S", "T1", "PC", "\"P\"", "0.0", "\"T1\""},
      {"Y", 0, 0, "S", " ", "PC", "\"P\"", "0.0", "\"PC\""},
      {"Y", 0, 0, "S", "", "", "\"P\"", "0.0", "\"\""},
      {"Y ", 0, 0, "S", "T1", "", "\"R\"", "0.0", "\"T1\""},  // trimmed for the code only
      {" Y", 0, 0, "S", "", "PC", "\"R\"", "0.0", "\"PC\""},
      {"y", 0, 0, "S", "T1", "PC", "\"R\"", "0.0", "(absent)"},
      {"Y", 2.5, 0, "S", "T1", "", "\"D\"", "2.5", "\"T1\""},  // a line discount beats the promotion
      {"N", 0.125, 0, "S", "", "", "\"D\"", "0.12", "(absent)"},
      {"N", 1e-17, 0, "S", "", "", "\"R\"", "0.0", "(absent)"},
      {"N", -0.125, 0, "S", "", "", "\"R\"", "-0.13", "(absent)"},  // not rounded, only formatted
      {"N", 2.5, 10, "S", "", "", "\"P\"", "2.5", "(absent)"},      // document discount
      {"N", 2.5, 0, "E", "", "", "\"P\"", "2.5", "(absent)"},
      {"N", 0, 0, "MIX", "", "", "\"P\"", "0.0", "(absent)"},
      {"N", 0, 0, "X9", "", "", "\"P\"", "0.0", "(absent)"},
      {"N", 0, 0, "e", "", "", "\"R\"", "0.0", "(absent)"},
      {"N", 0, 0, "", "", "", "\"R\"", "0.0", "(absent)"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SeedLine item = line(kBread, 1, 10, 1.3);
    item.stockCode = "S" + std::to_string(++n);
    item.stockType = c.stockType;
    item.promotion = c.promotion;
    item.lineDiscount = c.lineDiscount;
    item.text1 = c.text1;
    item.promotionCode = c.promotionCode;
    // Create times 11 to 27 are two-digit strings, so they sort in case order.
    seed.document({.docNo = "D" + std::to_string(n),
                   .createTime = std::to_string(10 + n),
                   .totalIncl = 10,
                   .docDiscount = c.docDiscount,
                   .lines = {item}});
  }
  ASSERT_TRUE(build());
  ASSERT_EQ(transactions->size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i + 1) + ": promotion '" + c.promotion + "', stock type '" + c.stockType +
                 "'");
    const json::Object& l = lineOf(transaction(i));
    EXPECT_EQ(pair(l, "discountType"), c.discountType);
    EXPECT_EQ(pair(l, "discountAmount"), c.discountAmount);
    EXPECT_EQ(pair(l, "promotionCode"), c.codePair);
  }
  // The code sits between the return link and the quantity.
  const auto& pairs = lineOf(transaction(1)).pairs();
  ASSERT_EQ(pairs.size(), 10u);
  EXPECT_EQ(pairs[3].name, "originalTransactionId");
  EXPECT_EQ(pairs[4].name, "promotionCode");
  EXPECT_EQ(pairs[5].name, "quantity");
}

// originalTransactionId is present in every case. It holds the base reference only on POSCSR or
// POSART documents whose UnAllocated is exactly N and whose line's base type is a sale type in any
// letter case.
TEST_F(Batch, ReturnLinkOnlyForNonSaleDocumentsOfUnallocatedReturns) {
  struct Case {
    const char* txTp;
    const char* unAllocated;
    const char* baseType;
    const char* expected;
  };
  // 'n' and 'N ' both give the empty string, so UnAllocated is compared untrimmed and
  // case-sensitively, unlike the base type.
  const Case cases[] = {
      {"POSCSR", "N", "POSCSH", "\"INV9\""}, {"POSCSR", "N", "posAsl", "\"INV9\""},
      {"POSART", "N", "poscsh", "\"INV9\""}, {"POSCSR", "N", "POSCSR", "\"\""},
      {"POSCSR", "Y", "POSCSH", "\"\""},     {"POSCSR", "n", "POSCSH", "\"\""},
      {"POSCSR", "N ", "POSCSH", "\"\""},    {"POSCSH", "N", "POSCSH", "\"\""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SeedLine item = kBread;
    item.baseRef = "INV9";
    item.baseType = c.baseType;
    seed.document({.txTp = c.txTp,
                   .docNo = "D" + std::to_string(++n),
                   .createTime = std::to_string(10 + n),
                   .unAllocated = c.unAllocated,
                   .lines = {item}});
  }
  ASSERT_TRUE(build());
  ASSERT_EQ(transactions->size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(c.txTp) + " '" + c.unAllocated + "' " + c.baseType);
    EXPECT_EQ(pair(lineOf(transaction(i)), "originalTransactionId"), c.expected);
  }
}

TEST_F(Batch, ProductBarcodeAndDepartmentFallbacks) {
  // NODESC has a blank description, and the third department's code is a single space.
  seed.department("01", "BAK", "Bakery").department("01", "NODESC", "  ").department("01", " ", "Blank code");
  struct Case {
    const char* barcode;
    const char* linkCode;
    const char* deptCode;
    const char* expectedBarcode;
    const char* departmentName;
    const char* departmentNumber;
  };
  // A barcode that is empty or only whitespace, tab included, falls back to the link code. An
  // empty department code finds no row, while a single space finds the row seeded for that code.
  const Case cases[] = {
      {"600", "L1", "BAK", "600", "Bakery", "BAK"},
      {" ", "L2", "NODESC", "L2", "NODESC", "NODESC"},  // a blank description repeats the number
      {"", " ", "NONE", "S3", "N/A", "N/A"},            // no such department
      {"", "", "", "S4", "N/A", "N/A"},
      {"\t", "", " ", "S5", "Blank code", "N/A"},  // found, but with a blank number
  };
  // All five cases are lines of one document, checked by line index.
  SeedDocument doc{.docNo = "D1"};
  int n = 0;
  for (const auto& c : cases) {
    SeedLine item = kBread;
    item.stockCode = "S" + std::to_string(++n);
    item.barcode = c.barcode;
    item.linkCode = c.linkCode;
    item.deptCode = c.deptCode;
    doc.lines.push_back(item);
  }
  seed.document(doc);
  ASSERT_TRUE(build());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("line " + std::to_string(i + 1));
    const json::Object& product = object(*lineOf(transaction(), i).find("product"));
    const json::Object& department = object(*product.find("department"));
    // json::String(...).toJSON() gives the quoted form that pair returns.
    EXPECT_EQ(pair(product, "barcode"), json::String(c.expectedBarcode).toJSON());
    EXPECT_EQ(pair(department, "departmentName"), json::String(c.departmentName).toJSON());
    EXPECT_EQ(pair(department, "departmentNumber"), json::String(c.departmentNumber).toJSON());
  }
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

TEST_F(Batch, TendersByKindWithTheAccountTenderLast) {
  struct Case {
    SeedDocument doc;
    const char* tenders;
  };
  const SeedPayment savedChange{.amount = 0.125};
  const SeedPayment redemption{.voucherType = "I", .amount = 5};
  // Cheques, tenderAmount1 and tenderAmount4 sum into the ACCOUNT tender: 10.004 + 5 + 0.3 = 15.3.
  // With no tender at all, the ACCOUNT tender is totalIncl rounded, 45.499 to 45.5. A negative
  // card amount is sent as ACCOUNT, while a positive card drops the cheques. Amounts rounding to
  // zero are left out, these refunds get no tenders, and kinds come as CASH, CARD, VOUCHER,
  // TRANSFER, WALLET.
  const Case cases[] = {
      {{.cheques = 30}, R"([{"amount":30.0,"change":0,"rounding":0,"sourceTenderType":"ACCOUNT"}])"},
      {{.totalIncl = 45.499}, R"([{"amount":45.5,"change":0,"rounding":0,"sourceTenderType":"ACCOUNT"}])"},
      {{.totalIncl = 99, .cheques = 10.004, .tenderAmount1 = 5, .tenderAmount4 = 0.3},
       R"([{"amount":15.3,"change":0,"rounding":0,"sourceTenderType":"ACCOUNT"}])"},
      {{.totalIncl = 99, .creditCards = -5},
       R"([{"amount":-5.0,"change":0,"rounding":0,"sourceTenderType":"ACCOUNT"}])"},
      {{.cheques = 10, .creditCards = 20}, R"([{"amount":20.0,"change":0,"rounding":0,"sourceTenderType":"CARD"}])"},
      {{.cash = 0.004, .wallets = 3},
       R"([{"amount":3.0,"change":0,"rounding":0,"sourceTenderType":"WALLET"}])"},  // cash rounds to zero
      {{.txTp = "POSCSR", .cheques = 30}, "[]"},
      {{.txTp = "POSCSR"}, "[]"},
      {{.vouchers = 12}, R"([{"amount":12.0,"change":0,"rounding":0,"sourceTenderType":"VOUCHER"}])"},
      {{.vouchers = 12, .payments = {redemption}},
       R"([{"amount":12.0,"change":0,"rounding":0,"sourceTenderType":"REDEEM"}])"},
      {{.cash = 20, .vouchers = 12, .payments = {savedChange, redemption}},  // no voucher beside saved change
       R"([{"amount":20.0,"change":0.13,"rounding":0.0,"sourceTenderType":"CASH"}])"},
      {{.cash = 20, .tenderChange = 0.125, .roundingUp = 0.1, .roundingDown = -0.02},
       R"([{"amount":20.0,"change":0.12,"rounding":0.08,"sourceTenderType":"CASH"}])"},
      {{.cash = 1, .creditCards = 2, .vouchers = 3, .transfers = 4, .wallets = 5},
       R"([{"amount":1.0,"change":0.0,"rounding":0.0,"sourceTenderType":"CASH"},)"
       R"({"amount":2.0,"change":0,"rounding":0,"sourceTenderType":"CARD"},)"
       R"({"amount":3.0,"change":0,"rounding":0,"sourceTenderType":"VOUCHER"},)"
       R"({"amount":4.0,"change":0,"rounding":0,"sourceTenderType":"TRANSFER"},)"
       R"({"amount":5.0,"change":0,"rounding":0,"sourceTenderType":"WALLET"}])"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SeedDocument doc = c.doc;
    doc.docNo = "D" + std::to_string(++n);
    // Create times 11 to 23 are two-digit strings and keep case order.
    doc.createTime = std::to_string(10 + n);
    // Every case has the same single bread line, so only the payment fields differ.
    doc.lines = {kBread};
    seed.document(doc);
  }
  ASSERT_TRUE(build());
  ASSERT_EQ(transactions->size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("document D" + std::to_string(i + 1));
    // Only CASH writes change and rounding as decimals. tenderChange 0.125 becomes 0.12, rounding
    // is 0.1 + -0.02 = 0.08, and saved change of 0.125 shows as change 0.13 with no VOUCHER tender
    // beside it.
    EXPECT_EQ(pair(transaction(i), "transactionTenders"), cases[i].tenders);
  }
  // Index 10 is the case with saved change and a redemption; index 9 is the redemption alone.
  EXPECT_EQ(pair(transaction(10), "sourceTransactionType"), "\"Load Funds\"");
  EXPECT_EQ(pair(transaction(9), "sourceTransactionType"), "\"Reward\"");
}

TEST_F(Batch, CashAccountDocumentsSendNoAccount) {
  struct Case {
    const char* defaultCash;
    const char* account;
    const char* expectedAccount;
    const char* expectedName;
  };
  // The account and its name are blanked when the account equals the default cash account after
  // both are trimmed, compared case-sensitively. An empty default matches an empty or blank
  // account.
  const Case cases[] = {
      {"CASH", "CASH", "", ""},     {" CASH", "CASH\t", "", ""},      {"", "", "", ""},
      {"", "  ", "", ""},           {"CASH", "ACC1", "ACC1", "Mr X"}, {"CASH", "cash", "cash", "Mr X"},
      {"", "ACC1", "ACC1", "Mr X"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("default '") + c.defaultCash + "', account '" + c.account + "'");
    // The trigger, header and detail tables are emptied each iteration, and transaction() then
    // reads the first entry of a fresh array.
    testsupport::runSql(dir.path() + "store.db", "DELETE FROM SvrTrig; DELETE FROM DOCHeader; DELETE FROM DOCDetails");
    transactions = std::make_unique<json::Array>();
    // Overrides the default set in SetUp for this case only.
    si_DefCashAccount = c.defaultCash;
    seed.document({.docNo = "D1", .account = c.account, .name = "Mr X", .lines = {kBread}});
    ASSERT_TRUE(build());
    EXPECT_EQ(pair(transaction(), "accountNumber"), json::String(c.expectedAccount).toJSON());
    EXPECT_EQ(pair(transaction(), "accountName"), json::String(c.expectedName).toJSON());
  }
}

// Document 3 gets its trigger and lines but no header row.
TEST_F(Batch, UnreadableThirdOfFiveDocumentsEndsTheBatch) {
  for (int n = 1; n <= 5; ++n) {
    seed.document({.docNo = "D" + std::to_string(n),
                   .createTime = "10:0" + std::to_string(n),
                   .withHeader = n != 3,
                   .lines = {kBread}});
  }
  // The batch returns false at D3 without throwing, and D4 and D5 are never processed.
  EXPECT_FALSE(build());
  ASSERT_EQ(transactions->size(), 2u);
  EXPECT_EQ(pair(transaction(1), "transactionId"), "\"D2\"");
  EXPECT_EQ(messages(),
            (std::vector<std::string>{"Processing Document No: D1", "Creating JSON Payload for Document No: D1",
                                      "Processing Document No: D2", "Creating JSON Payload for Document No: D2",
                                      "Processing Document No: D3"}));
  // si_DocNo still names the document that stopped the batch, and no error message is set.
  EXPECT_EQ(si_DocNo, "D3");
  EXPECT_EQ(si_ErrorMsg, "");
  // The trigger query stays on D3's row rather than reaching its end.
  EXPECT_FALSE(gData->qryOrvanta.eof()) << "left on the unreadable document's row";
}

// A line whose stock code has no stock master row makes D2 unreadable; the batch stops after D1
// and shows no report.
TEST_F(Batch, DocumentWithoutReadableLinesEndsTheBatch) {
  seed.document({.docNo = "D1", .lines = {kBread}})
      .document({.docNo = "D2", .createTime = "10:00:00", .lines = {{.stockCode = "GONE", .stockMaster = false}}})
      .document({.docNo = "D3", .createTime = "11:00:00", .lines = {kBread}});
  EXPECT_FALSE(build());
  EXPECT_EQ(transactions->size(), 1u);
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

// A lookup that fails in the database gives no answer to send: the document
// in hand stops the batch, as an unreadable header or line does, after one report.
TEST_F(Batch, LookupThatFailsInTheDatabaseEndsTheBatch) {
  // fault is SQL added to the seed after the documents; built and lastMessages say how far the
  // batch got before the failing lookup.
  struct Case {
    const char* fault;
    const char* routine;
    const char* message;
    std::size_t built;
    std::vector<std::string> lastMessages;
  };
  // Renaming the payments column fails only for D2, the one document with a redemption row, right
  // after its payload line. Dropping the department description fails on D1's first line, so
  // nothing is built. Each case shows exactly one report naming the routine.
  const Case cases[] = {
      {"ALTER TABLE DOCPayments RENAME COLUMN RecID TO PayID", "si_VerifyRedeem",
       "\rSQL Error on Table: DOCPayments :-\rno such column: RecID", 1,
       {"Processing Document No: D2", "Creating JSON Payload for Document No: D2"}},
      {"ALTER TABLE STKDept DROP COLUMN Description", "si_Read_STKDept",
       "\rSQL Error on Table: STKDept :-\rno such column: Description", 0,
       {"Processing Document No: D1", "Creating JSON Payload for Document No: D1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    // Each case uses its own temporary store, so one case's broken schema does not reach the next.
    testsupport::TempDir folder;
    testsupport::createDatabase(folder.path(), "store.db", "store");
    ASSERT_TRUE(gData->ConnectDB_CRV(testsupport::kSqliteConnector, folder.path(), "store.db", "", ""));
    // The query is closed and made again because the connection now points at the new store.
    si_CloseQuery();
    si_CreateQuery(gData->Corvane);
    // Reports and log lines from setup or an earlier case are cleared, so the counts below hold
    // per case.
    testsupport::presenter().clear();
    log.clear();
    transactions = std::make_unique<json::Array>();
    testsupport::StoreSeed store(folder.path() + "store.db");
    // D1 has no voucher, so only D2 asks for a redemption; every line asks for its department.
    store.department("01", "BAK", "Bakery")
        .document({.docNo = "D1", .createTime = "10:01", .cash = 5, .lines = {kBread, kBread}})
        .document({.docNo = "D2", .createTime = "10:02", .vouchers = 12, .lines = {kBread},
                   .payments = {{.voucherType = "I", .amount = 12}}})
        .document({.docNo = "D3", .createTime = "10:03", .vouchers = 12, .lines = {kBread}})
        .sql(c.fault);
    store.write();

    EXPECT_FALSE(buildFromTriggers());

    EXPECT_EQ(transactions->size(), c.built);
    const auto m = messages();
    ASSERT_GE(m.size(), 2u);
    // Only the last two log lines are compared, the ones just before the failing lookup.
    EXPECT_EQ(std::vector<std::string>(m.end() - 2, m.end()), c.lastMessages);
    ASSERT_EQ(testsupport::presenter().shown.size(), 1u);
    const auto& report = testsupport::presenter().shown[0].report;
    EXPECT_EQ(report.errorNo, "002-060");
    EXPECT_EQ(report.routine, c.routine);
    EXPECT_EQ(report.message, c.message);
    EXPECT_EQ(si_ErrorMsg, "");
    // Closed before the next case connects to a fresh store.
    gData->qryOrvanta.close();
  }
}

TEST_F(Batch, ErrorWhileBuildingReachesTheCallerWithoutThatDocument) {
  // The smallest integer as a refund's quantity cannot be negated.
  seed.document({.docNo = "D1", .lines = {kBread}})
      .document({.txTp = "POSCSR",
                 .docNo = "D2",
                 .createTime = "10:00:00",
                 .lines = {kBread, line(kApple, static_cast<double>(INT_MIN), 1, 0)}})
      .document({.docNo = "D3", .createTime = "11:00:00", .lines = {kBread}});
  try {
    // Called only for its exception, so the return value is ignored.
    build();
    FAIL() << "no error";
  } catch (const platform::OverflowError& e) {
    // Negating INT_MIN in the refund's quantity raises platform::OverflowError, which the batch
    // lets through to the caller.
    EXPECT_STREQ(e.what(), "Integer overflow");
  }
  // D1 was appended before D2 failed; D2 itself never reaches the array.
  ASSERT_EQ(transactions->size(), 1u);
  EXPECT_EQ(pair(transaction(), "transactionId"), "\"D1\"");

  // A sale passes the same quantity unchanged.
  testsupport::runSql(dir.path() + "store.db",
                      "DELETE FROM SvrTrig WHERE DocNo <> 'D2'; "
                      "UPDATE SvrTrig SET Text1 = 'POSCSH'; "
                      "UPDATE DOCHeader SET TxTp = 'POSCSH'; "
                      "UPDATE DOCDetails SET TxTp = 'POSCSH'");
  // The SQL above keeps only D2's trigger and sets its type to POSCSH in the trigger's Text1, the
  // header and the details; the build then runs on a fresh array.
  transactions = std::make_unique<json::Array>();
  ASSERT_TRUE(build());
  // As a sale, the same quantity is sent unchanged.
  EXPECT_EQ(pair(lineOf(transaction(), 1), "quantity"), "-2147483648");
}

TEST_F(Batch, MissingColumnReachesTheCaller) {
  seed.document({.docNo = "D1", .lines = {kBread}})
      .document({.docNo = "D2", .createTime = "10:00:00", .lines = {kBread}});
  seed.write();
  // The header column is renamed after the seed is written, so reading the first header fails.
  testsupport::runSql(dir.path() + "store.db", "ALTER TABLE DOCHeader RENAME COLUMN Wallets TO Wallet");
  try {
    build();
    FAIL() << "no error";
  } catch (const platform::db::DbError& e) {
    // The DbError from the field lookup reaches the test as an exception.
    EXPECT_STREQ(e.what(), "Field 'Wallets' not found");
  }
  EXPECT_EQ(transactions->size(), 0u);
  // Nothing is built, and si_DocNo already names D1, the document being read.
  EXPECT_EQ(si_DocNo, "D1");
}

}  // namespace

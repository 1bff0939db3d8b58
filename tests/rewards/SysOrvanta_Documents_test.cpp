/*
 * Exercises the rewards module's document reads: the header, the lines, the saved-change payments,
 * the redemption check and the department lookup. Each test runs against a fresh SQLite store
 * built from the schema and fixture scripts. A test seeds rows through StoreSeed, sets the
 * document keys with select, and then calls a read. It then checks the query's SQL text, whether
 * the query is active, its rows, the globals the read fills, si_ErrorMsg and what the presenter
 * showed. select must come before a read, because the generated WHERE clauses carry the values
 * that select puts in the globals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DataCRV.h"
#include "foundation/DataModules.h"
#include "foundation/SysFuncGlobal.h"
#include "rewards/SysOrvanta.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::SeedDocument;
using testsupport::SeedLine;
using testsupport::SeedPayment;

// Builds the expected SQL text by putting a newline between lines, with none at the end;
// joined({"a", "b"}) gives "a\nb", and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

class Documents : public ::testing::Test {
 protected:
  // The order matters: gData exists only after CreateDataModules, and si_CreateQuery is handed
  // gData->Corvane, so it runs after the connect. The ASSERT stops the test if the store does not
  // open.
  void SetUp() override {
    CreateDataModules();
    testsupport::createDatabase(dir.path(), "store.db", "store");
    ASSERT_TRUE(gData->ConnectDB_CRV(testsupport::kSqliteConnector, dir.path(), "store.db", "", ""));
    si_InitVars();
    si_CreateQuery(gData->Corvane);
  }
  // Undoes SetUp in reverse, closing the queries before the data modules they were created on are
  // freed.
  void TearDown() override {
    si_CloseQuery();
    si_InitVars();
    FreeDataModules();
  }

  // The keys of the current document, as the builder sets them.
  void select(const SeedDocument& doc) {
    si_CO = doc.co;
    si_Sourcebranch = doc.branch;
    si_TxTp = doc.txTp;
    si_DocNo = doc.docNo;
    si_Account = doc.account;
    // select also overwrites the card number, so a test that wants a particular trigger card must
    // set it after calling select.
    si_OrvantaCardNo = doc.cardNo;
  }

  // dir is declared before seed, so it is constructed first and seed can build its path from it;
  // the path already ends in a separator, since plain concatenation with "store.db" is used.
  testsupport::TempDir dir;
  testsupport::StoreSeed seed{dir.path() + "store.db"};
};

// No rows are seeded; the test checks only the generated SQL, with every apostrophe doubled ("0'1"
// becomes '0''1'). Reads against empty tables show nothing through the presenter.
TEST_F(Documents, ReadsSendTheirSqlWithEveryValueQuoted) {
  const SeedDocument doc{.co = "0'1", .branch = "B'2", .txTp = "POSCSH", .docNo = "O'B1", .account = "A'C"};
  select(doc);
  si_ReadDocHeader();
  si_ReadDocDetails();
  si_ReadDocPayments();
  si_VerifyRedeem();
  si_Read_STKDept("D'1");

  // The header uses a LEFT OUTER JOIN to the till, so a header with no matching till still reads,
  // with a null CashierName.
  EXPECT_EQ(vQryDocHeader->text(), joined({
                                       "SELECT T0.*, T1.[Name] AS CashierName",
                                       "  FROM DOCHeader T0 WITH (NOLOCK)",
                                       "  LEFT OUTER JOIN POSTillMaster T1 WITH (NOLOCK)",
                                       "    ON T1.[CO] = T0.[CO]",
                                       "   AND T1.[Branch] = T0.[SourceBranch]",
                                       "   AND T1.[TillNo] = T0.[TillNo]",
                                       " WHERE T0.[CO] = '0''1'",
                                       "   AND T0.[Sourcebranch] = 'B''2'",
                                       "   AND T0.[TxTp] = 'POSCSH'",
                                       "   AND T0.[DocNo] = 'O''B1'",
                                       "   AND T0.[Account] = 'A''C'",
                                   }));
  // The lines use an INNER JOIN to STKMaster, so a line without a stock item drops out of the
  // result.
  EXPECT_EQ(vQryDocDetails->text(), joined({
                                        "SELECT T0.*, T1.[Barcode], T1.[Description1], T1.[DeptCode],",
                                        " T1.[StockType]",
                                        "  FROM DOCDetails T0 WITH (NOLOCK)",
                                        " INNER JOIN STKMaster T1 WITH (NOLOCK)",
                                        "    ON T1.[CO] = T0.[CO]",
                                        "   AND T1.[Branch] = T0.[Sourcebranch]",
                                        "   AND T1.[StockCode] = T0.[StockCode]",
                                        "   AND T1.[LinkCode] = T0.[LinkCode]",
                                        " WHERE T0.[CO] = '0''1'",
                                        "   AND T0.[Sourcebranch] = 'B''2'",
                                        "   AND T0.[TxTp] = 'POSCSH'",
                                        "   AND T0.[DocNo] = 'O''B1'",
                                        "   AND T0.[Account] = 'A''C'",
                                    }));
  // The payment read is fixed to PayCode 'VC' with VoucherType 'J'; the redemption check below
  // uses the same keys but VoucherType 'I'.
  EXPECT_EQ(vQryDocPayments->text(), joined({
                                         "SELECT * FROM DOCPayments WITH (NOLOCK)",
                                         " WHERE [CO] = '0''1'",
                                         "   AND [Branch] = 'B''2'",
                                         "   AND [TxTp] = 'POSCSH'",
                                         "   AND [DocNo] = 'O''B1'",
                                         "   AND [PayCode] = 'VC'",
                                         "   AND [VoucherType] = 'J'",
                                     }));
  EXPECT_EQ(vQryRedeem->text(), joined({
                                    "SELECT [RecID] FROM DOCPayments WITH (NOLOCK)",
                                    " WHERE [CO] = '0''1'",
                                    "   AND [Branch] = 'B''2'",
                                    "   AND [TxTp] = 'POSCSH'",
                                    "   AND [DocNo] = 'O''B1'",
                                    "   AND [PayCode] = 'VC'",
                                    "   AND [VoucherType] = 'I'",
                                }));
  EXPECT_EQ(vQryStkDept->text(), joined({
                                     "SELECT [DeptCode], [Description] FROM STKDept WITH (NOLOCK)",
                                     " WHERE [CO] = '0''1'",
                                     "   AND [DeptCode] = 'D''1'",
                                 }));
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

// A round trip through quoted literals: values containing apostrophes must still match the stored
// rows exactly.
TEST_F(Documents, QuotedValuesFindTheStoredDocument) {
  const SeedDocument doc{.docNo = "O'B1",
                         .account = "D'ARCY",
                         .name = "Mrs D'Arcy",
                         .lines = {{.stockCode = "S'1"}},
                         .payments = {{.amount = 3.5}}};
  seed.document(doc).write();
  select(doc);
  ASSERT_TRUE(si_ReadDocHeader());
  EXPECT_EQ(si_Name, "Mrs D'Arcy");
  ASSERT_TRUE(si_ReadDocDetails());
  EXPECT_EQ(vQryDocDetails->fieldByName("StockCode").asString(), "S'1");
  ASSERT_TRUE(si_ReadDocPayments());
  // A payment seeded with default fields matches the saved-change filter, so its amount lands in
  // si_SYCValue.
  EXPECT_EQ(si_SYCValue, 3.5);
}

TEST_F(Documents, HeaderComesWithTheCashierAndKeepsItsOwnName) {
  seed.till("01", "001", "T01", "Cashier One")
      .document({.docNo = "INV1", .tillNo = "T01", .name = "Account Holder"})
      .document({.docNo = "INV2", .tillNo = "T99", .name = "Walk In"})
      .write();

  select({.docNo = "INV1"});
  ASSERT_TRUE(si_ReadDocHeader());
  EXPECT_TRUE(vQryDocHeader->active());
  EXPECT_EQ(vQryDocHeader->fieldByName("CashierName").asString(), "Cashier One");
  EXPECT_EQ(si_Name, "Account Holder");

  select({.docNo = "INV2"});
  ASSERT_TRUE(si_ReadDocHeader());
  EXPECT_TRUE(vQryDocHeader->fieldByName("CashierName").isNull());
  EXPECT_EQ(si_Name, "Walk In");
}

// The trigger card counts as missing when it is empty or only whitespace, but a real one is kept
// untrimmed (" 777 " stays " 777 "). The fallback takes UField4 up to its first '-' and trims it:
// " 12 34 -5" gives "12 34" with its inner space kept, "  98765  " with no dash gives "98765", and
// "-ABC" gives "".
TEST_F(Documents, CardNumberComesFromUField4OnlyWhenTheTriggerHasNone) {
  struct Case {
    const char* triggerCard;
    const char* uField4;
    const char* expected;
  };
  const Case cases[] = {
      {"", "12345-JOHN", "12345"},
      {" \t ", "12345-JOHN", "12345"},
      {"", " 12 34 -5", "12 34"},
      {"", "  98765  ", "98765"},
      {"", "-ABC", ""},
      {"777", "12345-JOHN", "777"},
      {" 777 ", "12345-JOHN", " 777 "},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets its own document number, so the rows the cases seed stay apart in the one
    // database.
    const SeedDocument doc{.docNo = "INV" + std::to_string(++n), .uField4 = c.uField4};
    seed.document(doc).write();
    SCOPED_TRACE(std::string("trigger '") + c.triggerCard + "', UField4 '" + c.uField4 + "'");
    select(doc);
    // Set after select, which would otherwise reset the card to the document's cardNo.
    si_OrvantaCardNo = c.triggerCard;
    ASSERT_TRUE(si_ReadDocHeader());
    EXPECT_EQ(si_OrvantaCardNo, c.expected);
  }
}

// A missing header answers false and leaves its query inactive, but sets no error message and
// shows no report.
TEST_F(Documents, MissingDocumentReadsFalseWithoutAnyReport) {
  seed.document({.docNo = "INV1", .lines = {{.stockCode = "NOSTOCK", .stockMaster = false}}}).write();

  select({.docNo = "INV2"});
  EXPECT_FALSE(si_ReadDocHeader());
  EXPECT_FALSE(vQryDocHeader->active());

  // The only line has no stock item: the document reads as having no lines.
  select({.docNo = "INV1"});
  ASSERT_TRUE(si_ReadDocHeader());
  EXPECT_FALSE(si_ReadDocDetails());
  EXPECT_FALSE(vQryDocDetails->active());

  EXPECT_EQ(si_ErrorMsg, "");
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

// Line B has no stock master row, so the inner join leaves two rows, A and C, read here in that
// order.
TEST_F(Documents, LinesWithoutAStockItemAreLeftOut) {
  const SeedDocument doc{
      .docNo = "INV1",
      .lines = {{.stockCode = "A", .barcode = "600A", .description = "Apples", .deptCode = "FR", .stockType = "EX"},
                {.stockCode = "B", .stockMaster = false},
                {.stockCode = "C", .linkCode = "C-1", .description = "Cherries"}}};
  seed.document(doc).write();
  select(doc);
  ASSERT_TRUE(si_ReadDocDetails());
  auto& lines = *vQryDocDetails;
  EXPECT_EQ(lines.recordCount(), 2);
  EXPECT_EQ(lines.fieldByName("StockCode").asString(), "A");
  EXPECT_EQ(lines.fieldByName("Barcode").asString(), "600A");
  EXPECT_EQ(lines.fieldByName("Description1").asString(), "Apples");
  EXPECT_EQ(lines.fieldByName("DeptCode").asString(), "FR");
  EXPECT_EQ(lines.fieldByName("StockType").asString(), "EX");
  lines.next();
  EXPECT_EQ(lines.fieldByName("StockCode").asString(), "C");
  EXPECT_EQ(lines.fieldByName("Description1").asString(), "Cherries");
}

// Three documents: one with no payments, one with a mix of payment kinds, and one with only a
// redemption row.
TEST_F(Documents, SavedChangeRowsAndTheRedemptionTest) {
  const SeedDocument none{.docNo = "INV1"};
  const SeedDocument saved{
      .docNo = "INV2",
      .payments = {{.voucherType = "I", .amount = 9}, {.amount = 4.25}, {.amount = 7}, {.payCode = "CC", .amount = 1}}};
  const SeedDocument redeemOnly{.docNo = "INV3", .payments = {{.voucherType = "I", .amount = 20}}};
  seed.document(none).document(saved).document(redeemOnly).write();

  select(none);
  // The 99 proves the read resets si_SYCValue to 0 when no saved-change row exists, while its
  // query stays open with zero records.
  si_SYCValue = 99;
  ASSERT_TRUE(si_ReadDocPayments());
  EXPECT_EQ(si_SYCValue, 0);
  EXPECT_TRUE(vQryDocPayments->active());
  EXPECT_EQ(vQryDocPayments->recordCount(), 0);
  EXPECT_FALSE(si_VerifyRedeem());
  EXPECT_FALSE(vQryRedeem->active());

  select(saved);
  ASSERT_TRUE(si_ReadDocPayments());
  // Of the four rows, the 'I' row and the 'CC' row are filtered out, leaving 4.25 and 7; the value
  // taken is 4.25. Although the check finds a redemption, it leaves its query inactive.
  EXPECT_EQ(si_SYCValue, 4.25);  // the first saved-change row
  EXPECT_EQ(vQryDocPayments->recordCount(), 2);
  EXPECT_TRUE(si_VerifyRedeem());
  EXPECT_FALSE(vQryRedeem->active());

  select(redeemOnly);
  // No 'J' rows exist, yet the lone 'I' row still makes the redemption check true.
  ASSERT_TRUE(si_ReadDocPayments());
  EXPECT_EQ(vQryDocPayments->recordCount(), 0);
  EXPECT_TRUE(si_VerifyRedeem());
}

// The branch of 999 has no effect on the lookup; D2 belongs to company 02, so it is not found, and
// the query stays active with no rows and no report.
TEST_F(Documents, DepartmentIsLookedUpByCompanyAlone) {
  seed.department("01", "D1", "Dairy").department("02", "D2", "Other company").write();
  select({.branch = "999"});

  ASSERT_TRUE(si_Read_STKDept("D1"));
  EXPECT_EQ(vQryStkDept->fieldByName("Description").asString(), "Dairy");

  EXPECT_FALSE(si_Read_STKDept("D2"));
  EXPECT_TRUE(vQryStkDept->active());
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

// Only the header read records a database failure in si_ErrorMsg, as "[si_ReadDocHeader]" followed
// by the database's own text, and it shows nothing.
TEST_F(Documents, HeaderDatabaseErrorLeavesItsTextAndShowsNothing) {
  testsupport::runSql(dir.path() + "store.db", "DROP TABLE DOCHeader");
  select({.docNo = "INV1"});
  si_OrvantaCardNo = "";
  EXPECT_FALSE(si_ReadDocHeader());
  EXPECT_FALSE(vQryDocHeader->active());
  const std::string prefix = "[si_ReadDocHeader] SQL Error on Table: DOCHeader :-\r";
  EXPECT_EQ(si_ErrorMsg.rfind(prefix, 0), 0u) << si_ErrorMsg;
  EXPECT_NE(si_ErrorMsg.find("DOCHeader", prefix.size()), std::string::npos) << "the database's own text follows";
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

// Unlike the header, these reads show exactly one report each: error 002-060, program SysOrvanta
// and the routine's name, with the database text after a "\r"-framed prefix.
TEST_F(Documents, OtherReadsReportADatabaseErrorAndAnswerFalse) {
  struct Case {
    const char* dropped;
    const char* table;
    const char* routine;
    bool (*read)();
    platform::db::Query* (*query)();
  };
  const Case cases[] = {
      {"DOCDetails", "DOCDetails", "si_ReadDocDetails", si_ReadDocDetails, [] { return vQryDocDetails.get(); }},
      {"DOCPayments", "DOCPayments", "si_ReadDocPayments", si_ReadDocPayments, [] { return vQryDocPayments.get(); }},
      {"DOCPayments", "DOCPayments", "si_VerifyRedeem", si_VerifyRedeem, [] { return vQryRedeem.get(); }},
      {"STKDept", "STKDept", "si_Read_STKDept", [] { return si_Read_STKDept("D1"); }, [] { return vQryStkDept.get(); }},
  };
  select({.docNo = "INV1"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.routine);
    testsupport::presenter().clear();
    // Each case rebuilds the store and drops only its own table before reconnecting, so only the
    // read under test fails.
    gData->CloseDB_CRV();
    testsupport::createDatabase(dir.path(), "store.db", "store");
    testsupport::runSql(dir.path() + "store.db", std::string("DROP TABLE ") + c.dropped);
    ASSERT_TRUE(gData->ConnectDB_CRV(testsupport::kSqliteConnector, dir.path(), "store.db", "", ""));

    EXPECT_FALSE(c.read());
    EXPECT_FALSE(c.query()->active());
    ASSERT_EQ(testsupport::presenter().shown.size(), 1u);
    const auto& report = testsupport::presenter().shown[0].report;
    EXPECT_EQ(report.errorNo, "002-060");
    const std::string prefix = std::string("\rSQL Error on Table: ") + c.table + " :-\r";
    EXPECT_EQ(report.message.rfind(prefix, 0), 0u) << report.message;
    EXPECT_GT(report.message.size(), prefix.size());
    EXPECT_EQ(report.prgName, "SysOrvanta");
    EXPECT_EQ(report.routine, c.routine);
  }
  // These reads report only through the presenter and leave si_ErrorMsg empty.
  EXPECT_EQ(si_ErrorMsg, "");
}

// Once the queries are released, the pointers are null. The header read then fails with a message,
// and the lines and department reads each show one report, giving two in all. TearDown's later
// si_CloseQuery is therefore a third release.
TEST_F(Documents, ReadsWithoutQueriesFailInsteadOfCrashing) {
  si_CloseQuery();
  si_CloseQuery();  // a second release does nothing
  EXPECT_EQ(vQryDocHeader, nullptr);
  EXPECT_FALSE(si_ReadDocHeader());
  EXPECT_NE(si_ErrorMsg, "");
  EXPECT_FALSE(si_ReadDocDetails());
  EXPECT_FALSE(si_Read_STKDept("D1"));
  EXPECT_EQ(testsupport::presenter().shown.size(), 2u);
}

}  // namespace

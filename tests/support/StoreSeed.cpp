/*
 * Builds SQL INSERT text for seed rows in memory and runs all of it against one database file when
 * write() is called. document(), till() and department() format their values into a statement,
 * using quoted for text and sqlNumber for numbers, and pass it to sql(), which appends it with a
 * closing semicolon. Every builder call returns the builder, so calls chain. Nothing reaches the
 * database before write(), so rows added after a write() wait for the next one.
 */
#include "tests/support/StoreSeed.h"

#include <charconv>

#include "platform/system/Text.h"
#include "tests/support/Fixtures.h"

namespace testsupport {
namespace {

using platform::text::quoted;

// Joins the values with ", ": {"'a'", "1"} gives "'a', 1", and an empty list gives an empty
// string.
std::string list(std::initializer_list<std::string> values) {
  std::string out;
  for (const auto& value : values) {
    if (!out.empty()) out += ", ";
    out += value;
  }
  return out;
}

}  // namespace

std::string sqlNumber(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

StoreSeed& StoreSeed::document(const SeedDocument& d) {
  // A short alias that keeps the long value lists below readable.
  const auto n = sqlNumber;
  // The trigger row gets status "0" and the fixed type "POSORV" in TxTp. The document's own type
  // goes to Text1 and the card number to StockCode.
  sql("INSERT INTO SvrTrig (CO, Branch, TxTp, Status, CreateDate, CreateTime, StockCode, Account, DocNo, Text1) "
      "VALUES (" +
      list({quoted(d.co), quoted(d.branch), quoted("POSORV"), quoted("0"), quoted(d.createDate), quoted(d.createTime),
            quoted(d.cardNo), quoted(d.account), quoted(d.docNo), quoted(d.txTp)}) +
      ")");
  if (d.withHeader) {
    sql("INSERT INTO DOCHeader (CO, SourceBranch, TxTp, DocNo, Account, TillNo, Name, TranDate, TranTime, UField3, "
        "UField4, UnAllocated, TotalIncl, TotalVAT, DocDiscount, Cash, Cheques, CreditCards, Vouchers, Transfers, "
        "Wallets, TenderAmount1, TenderAmount2, TenderAmount3, TenderAmount4, TenderChange, RoundingUp, "
        "RoundingDown) VALUES (" +
        list({quoted(d.co),      quoted(d.branch),      quoted(d.txTp),     quoted(d.docNo),    quoted(d.account),
              quoted(d.tillNo),  quoted(d.name),        quoted(d.tranDate), quoted(d.tranTime), quoted(d.uField3),
              quoted(d.uField4), quoted(d.unAllocated), n(d.totalIncl),     n(d.totalVAT),      n(d.docDiscount),
              n(d.cash),         n(d.cheques),          n(d.creditCards),   n(d.vouchers),      n(d.transfers),
              n(d.wallets),      n(d.tenderAmount1),    n(d.tenderAmount2), n(d.tenderAmount3), n(d.tenderAmount4),
              n(d.tenderChange), n(d.roundingUp),       n(d.roundingDown)}) +
        ")");
  }
  for (const auto& l : d.lines) {
    sql("INSERT INTO DOCDetails (CO, Sourcebranch, TxTp, DocNo, Account, StockCode, LinkCode, Quantity, "
        "LineTotalIncl, LineVAT, LineDiscount, VATRate, Promotion, PromotionCode, Text1, BaseRef, BaseType) "
        "VALUES (" +
        list({quoted(d.co), quoted(d.branch), quoted(d.txTp), quoted(d.docNo), quoted(d.account), quoted(l.stockCode),
              quoted(l.linkCode), n(l.quantity), n(l.lineTotalIncl), n(l.lineVAT), n(l.lineDiscount), n(l.vatRate),
              quoted(l.promotion), quoted(l.promotionCode), quoted(l.text1), quoted(l.baseRef), quoted(l.baseType)}) +
        ")");
    // OR IGNORE lets a row that would break a uniqueness constraint of STKMaster pass without
    // failing the batch, so an item already seeded by an earlier line or document keeps its first
    // row.
    if (l.stockMaster) {
      sql("INSERT OR IGNORE INTO STKMaster (CO, Branch, StockCode, LinkCode, Barcode, Description1, DeptCode, "
          "StockType) VALUES (" +
          list({quoted(d.co), quoted(d.branch), quoted(l.stockCode), quoted(l.linkCode), quoted(l.barcode),
                quoted(l.description), quoted(l.deptCode), quoted(l.stockType)}) +
          ")");
    }
  }
  for (const auto& p : d.payments) {
    sql("INSERT INTO DOCPayments (CO, Branch, TxTp, DocNo, PayCode, VoucherType, Amount) VALUES (" +
        list({quoted(d.co), quoted(d.branch), quoted(d.txTp), quoted(d.docNo), quoted(p.payCode), quoted(p.voucherType),
              n(p.amount)}) +
        ")");
  }
  return *this;
}

StoreSeed& StoreSeed::till(const std::string& co, const std::string& branch, const std::string& tillNo,
                           const std::string& name) {
  return sql("INSERT INTO POSTillMaster (CO, Branch, TillNo, Name) VALUES (" +
             list({quoted(co), quoted(branch), quoted(tillNo), quoted(name)}) + ")");
}

StoreSeed& StoreSeed::department(const std::string& co, const std::string& deptCode, const std::string& description) {
  return sql("INSERT INTO STKDept (CO, DeptCode, Description) VALUES (" +
             list({quoted(co), quoted(deptCode), quoted(description)}) + ")");
}

StoreSeed& StoreSeed::sql(const std::string& statement) {
  statements_ += statement;
  statements_ += ";\n";
  return *this;
}

// With nothing collected it returns without calling runSql. Clearing afterwards keeps a second
// write() from running the same statements again.
void StoreSeed::write() {
  if (statements_.empty()) return;
  runSql(path_, statements_);  // one transaction
  statements_.clear();
}

}  // namespace testsupport

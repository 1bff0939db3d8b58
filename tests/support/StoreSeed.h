#pragma once

#include <string>
#include <vector>

// Rewards triggers and point-of-sale documents written into a store database
// made by createDatabase(dir, name, "store").
namespace testsupport {

// One document line; its stock item goes to STKMaster unless stockMaster is false.
struct SeedLine {
  std::string stockCode = "ITEM1";
  std::string linkCode{};
  std::string barcode{};
  std::string description = "Item";
  std::string deptCode = "D1";
  std::string stockType = "S";
  double quantity = 1;
  double lineTotalIncl = 0;
  double lineVAT = 0;
  double lineDiscount = 0;
  double vatRate = 15;
  std::string promotion = "N";
  std::string promotionCode{};
  std::string text1{};
  std::string baseRef{};
  std::string baseType{};
  bool stockMaster = true;
};

// A payment row of the document (pay code "VC" with voucher type "J" is a
// saved-change row, with "I" a redemption row).
struct SeedPayment {
  std::string payCode = "VC";
  std::string voucherType = "J";
  double amount = 0;
};

// A pending "POSORV" trigger and the document it names. The trigger's Text1
// is txTp and its StockCode cardNo.
struct SeedDocument {
  std::string co = "01";
  std::string branch = "001";
  std::string txTp = "POSCSH";
  std::string docNo{};
  std::string account = "CASH";
  std::string cardNo{};
  std::string createDate = "2025/02/16";
  std::string createTime = "09:00:00";
  // Header; no DOCHeader row when withHeader is false.
  bool withHeader = true;
  std::string tillNo = "T01";
  std::string name{};
  std::string tranDate = "2025/02/16";
  std::string tranTime = "09:00:00";
  std::string uField3{};
  std::string uField4{};
  std::string unAllocated = "Y";
  double totalIncl = 0;
  double totalVAT = 0;
  double docDiscount = 0;
  double cash = 0;
  double cheques = 0;
  double creditCards = 0;
  double vouchers = 0;
  double transfers = 0;
  double wallets = 0;
  double tenderAmount1 = 0;
  double tenderAmount2 = 0;
  double tenderAmount3 = 0;
  double tenderAmount4 = 0;
  double tenderChange = 0;
  double roundingUp = 0;
  double roundingDown = 0;
  std::vector<SeedLine> lines{};
  std::vector<SeedPayment> payments{};
};

// Collects rows and writes them with write(), in one transaction.
class StoreSeed {
 public:
  explicit StoreSeed(std::string databasePath) : path_(std::move(databasePath)) {}

  StoreSeed& document(const SeedDocument& doc);
  StoreSeed& till(const std::string& co, const std::string& branch, const std::string& tillNo, const std::string& name);
  StoreSeed& department(const std::string& co, const std::string& deptCode, const std::string& description);
  // Any statement of one's own.
  StoreSeed& sql(const std::string& statement);

  void write();

 private:
  std::string path_;
  std::string statements_;
};

// SQL text of a number that reads back as the same double.
std::string sqlNumber(double value);

}  // namespace testsupport

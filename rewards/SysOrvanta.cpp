/*
 * Builds the rewards transaction batch for the selected trigger rows and sends it. Global
 * variables hold the settings, the keys of the document in hand and the texts of the last send,
 * and si_InitVars resets all of them. si_OrvantaUpdates drives a cycle: it creates the five
 * document queries on the store connection, then si_CreateTransactionBatch walks the open trigger
 * query. For each trigger it reads the header, lines and payments and turns them into one
 * transaction object with lines and tenders. The whole array is serialized once and posted, and a
 * failed post is written to SysOrvantaLogs. The queries and the client are released at the end of
 * the cycle.
 */
#include "rewards/SysOrvanta.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "foundation/DataCRV.h"
#include "foundation/SysFuncGlobal.h"
#include "foundation/SysServerUtils.h"
#include "platform/system/Errors.h"
#include "platform/system/Text.h"

namespace text = platform::text;
using platform::db::Query;
using platform::json::Array;
using platform::json::Object;

std::string si_BaseURL;
std::string si_Username;
std::string si_Password;
std::string si_PlatformType;
std::string si_OrvantaPartnerNo;
std::string si_DefCashAccount;

// The keys of the document in hand, set for each trigger by si_CreateTransactionBatch and used in
// the WHERE clause of every document read.
std::string si_CO;
std::string si_Sourcebranch;
std::string si_TxTp;
std::string si_DocNo;
std::string si_Account;
std::string si_OrvantaCardNo;

// si_SYCValue holds the Amount of the document's VC/J payment; when it is positive it replaces
// TenderChange as the cash change.
std::string si_Name;
double si_SYCValue = 0;

// The failure text and the texts of the last batch. si_OrvantaUpdates only fills in its default
// error text while si_ErrorMsg is still empty.
std::string si_ErrorMsg;
std::string si_APIRequest;
std::string si_APIResponse;

std::string si_UnAllocated;
std::string si_OrvantaAllowLoadFunds;
double si_OrvantaRedeemAmount = 0;
double si_OrvantaBankedChange = 0;
double si_OrvantaSaveYourChangeThreshold = 0;

// These exist only between si_CreateQuery and si_CloseQuery.
std::unique_ptr<Query> vQryDocHeader;
std::unique_ptr<Query> vQryDocDetails;
std::unique_ptr<Query> vQryDocPayments;
std::unique_ptr<Query> vQryRedeem;
std::unique_ptr<Query> vQryStkDept;

// Every global string is cleared and every global number is zeroed, so the settings must be read
// after this call, not before.
void si_InitVars() {
  for (std::string* s :
       {&si_BaseURL, &si_Username, &si_Password, &si_PlatformType, &si_CO, &si_Sourcebranch, &si_TxTp, &si_DocNo,
        &si_Account, &si_DefCashAccount, &si_Name, &si_UnAllocated, &si_OrvantaCardNo, &si_OrvantaAllowLoadFunds,
        &si_OrvantaPartnerNo, &si_ErrorMsg, &si_APIRequest, &si_APIResponse}) {
    s->clear();
  }
  si_OrvantaRedeemAmount = 0;
  si_OrvantaBankedChange = 0;
  si_OrvantaSaveYourChangeThreshold = 0;
  si_SYCValue = 0;
}

// Document reading

namespace {

// The unit name shown in the error dialogs of failed reads.
const char* const kUnit = "SysOrvanta";

Query& existing(const std::unique_ptr<Query>& query) {
  // Throws instead of dereferencing null when a read runs outside the create and close window.
  if (!query) throw platform::Error("The document queries have not been created");
  return *query;
}

void setSQL(Query& query, std::initializer_list<std::string> lines) {
  // Closing first drops the result set of the last use before the SQL text is replaced.
  query.close();
  query.clearSQL();
  for (const auto& line : lines) query.addSQL(line);
}

// The "002-060" report of a failed read; the query is closed first.
bool readFailed(const std::unique_ptr<Query>& query, const std::string& table, const std::string& routine,
                const std::exception& error) {
  // The query can be null here when existing() threw.
  if (query) query->close();
  // The routine name passed along tells which read failed.
  sfg_ErrorDlg("002-060", "SQL Error on Table: " + table + " :-\r" + platform::errorText(error), kUnit, routine);
  return false;
}

}  // namespace

void si_CreateQuery(platform::db::Connection& xDatabase) {
  // Each call replaces and destroys any earlier queries. All five share the one connection.
  vQryDocHeader = std::make_unique<Query>(xDatabase);
  vQryDocDetails = std::make_unique<Query>(xDatabase);
  vQryDocPayments = std::make_unique<Query>(xDatabase);
  vQryRedeem = std::make_unique<Query>(xDatabase);
  vQryStkDept = std::make_unique<Query>(xDatabase);
}

void si_CloseQuery() {
  vQryDocHeader.reset();
  vQryDocDetails.reset();
  vQryDocPayments.reset();
  vQryRedeem.reset();
  vQryStkDept.reset();
}

// All five keys must match. When no header is found the result is false and si_ErrorMsg is left
// untouched. On success the query stays open on its row, because makeTransaction reads its fields
// later.
bool si_ReadDocHeader() {
  try {
    Query& query = existing(vQryDocHeader);
    setSQL(query, {
                      "SELECT T0.*, T1.[Name] AS CashierName",
                      "  FROM DOCHeader T0 WITH (NOLOCK)",
                      "  LEFT OUTER JOIN POSTillMaster T1 WITH (NOLOCK)",
                      "    ON T1.[CO] = T0.[CO]",
                      "   AND T1.[Branch] = T0.[SourceBranch]",
                      "   AND T1.[TillNo] = T0.[TillNo]",
                      " WHERE T0.[CO] = " + text::quoted(si_CO),
                      "   AND T0.[Sourcebranch] = " + text::quoted(si_Sourcebranch),
                      "   AND T0.[TxTp] = " + text::quoted(si_TxTp),
                      "   AND T0.[DocNo] = " + text::quoted(si_DocNo),
                      "   AND T0.[Account] = " + text::quoted(si_Account),
                  });
    query.open();
    if (query.isEmpty()) {
      query.close();
      return false;
    }
    // The card number comes from the header only when the trigger supplied none; sfg_StripCode
    // removes "-" from UField4.
    if (text::trim(si_OrvantaCardNo).empty()) {
      si_OrvantaCardNo = sfg_StripCode(query.fieldByName("UField4").asString(), "-", "Y");
    }
    si_Name = query.fieldByName("Name").asString();
    return true;
  } catch (const std::exception& error) {
    if (vQryDocHeader) vQryDocHeader->close();
    // Unlike the other reads, a failure here goes to si_ErrorMsg and not to an error dialog.
    si_ErrorMsg = std::string("[si_ReadDocHeader] SQL Error on Table: DOCHeader :-\r") + platform::errorText(error);
    return false;
  }
}

// The inner join leaves out lines that have no matching stock master row. An empty result is
// false; otherwise the query stays open for makeTransaction to walk.
bool si_ReadDocDetails() {
  try {
    Query& query = existing(vQryDocDetails);
    setSQL(query, {
                      "SELECT T0.*, T1.[Barcode], T1.[Description1], T1.[DeptCode],",
                      " T1.[StockType]",
                      "  FROM DOCDetails T0 WITH (NOLOCK)",
                      " INNER JOIN STKMaster T1 WITH (NOLOCK)",
                      "    ON T1.[CO] = T0.[CO]",
                      "   AND T1.[Branch] = T0.[Sourcebranch]",
                      "   AND T1.[StockCode] = T0.[StockCode]",
                      "   AND T1.[LinkCode] = T0.[LinkCode]",
                      " WHERE T0.[CO] = " + text::quoted(si_CO),
                      "   AND T0.[Sourcebranch] = " + text::quoted(si_Sourcebranch),
                      "   AND T0.[TxTp] = " + text::quoted(si_TxTp),
                      "   AND T0.[DocNo] = " + text::quoted(si_DocNo),
                      "   AND T0.[Account] = " + text::quoted(si_Account),
                  });
    query.open();
    if (query.isEmpty()) {
      query.close();
      return false;
    }
    return true;
  } catch (const std::exception& error) {
    return readFailed(vQryDocDetails, "DOCDetails", "si_ReadDocDetails", error);
  }
}

// The result is true even when the document has no VC/J payment. The query stays open, and
// makeTransaction treats any row in it as a load-funds document.
bool si_ReadDocPayments() {
  try {
    Query& query = existing(vQryDocPayments);
    setSQL(query, {
                      "SELECT * FROM DOCPayments WITH (NOLOCK)",
                      " WHERE [CO] = " + text::quoted(si_CO),
                      "   AND [Branch] = " + text::quoted(si_Sourcebranch),
                      "   AND [TxTp] = " + text::quoted(si_TxTp),
                      "   AND [DocNo] = " + text::quoted(si_DocNo),
                      "   AND [PayCode] = " + text::quoted("VC"),
                      "   AND [VoucherType] = " + text::quoted("J"),
                  });
    query.open();
    si_SYCValue = query.fieldByName("Amount").asFloat();  // null, so 0, without a row
    return true;
  } catch (const std::exception& error) {
    return readFailed(vQryDocPayments, "DOCPayments", "si_ReadDocPayments", error);
  }
}

namespace {

// What a lookup found; a database error is not an answer.
enum class Lookup { found, missing, failed };

// A failed lookup reads as false, just like a missing row. Only the internal callers tell the two
// apart, through foundOrThrow.
bool answered(Lookup lookup) { return lookup == Lookup::found; }

// Only whether a VC/I payment exists matters, so the query is closed at once.
Lookup verifyRedeem() {
  try {
    Query& query = existing(vQryRedeem);
    setSQL(query, {
                      "SELECT [RecID] FROM DOCPayments WITH (NOLOCK)",
                      " WHERE [CO] = " + text::quoted(si_CO),
                      "   AND [Branch] = " + text::quoted(si_Sourcebranch),
                      "   AND [TxTp] = " + text::quoted(si_TxTp),
                      "   AND [DocNo] = " + text::quoted(si_DocNo),
                      "   AND [PayCode] = " + text::quoted("VC"),
                      "   AND [VoucherType] = " + text::quoted("I"),
                  });
    query.open();
    const bool found = !query.isEmpty();
    query.close();
    return found ? Lookup::found : Lookup::missing;
  } catch (const std::exception& error) {
    readFailed(vQryRedeem, "DOCPayments", "si_VerifyRedeem", error);
    return Lookup::failed;
  }
}

// The query is left open on its row, because makeLine reads DeptCode and Description from it.
Lookup readStkDept(const std::string& xDeptCode) {
  try {
    Query& query = existing(vQryStkDept);
    setSQL(query, {
                      "SELECT [DeptCode], [Description] FROM STKDept WITH (NOLOCK)",
                      " WHERE [CO] = " + text::quoted(si_CO),
                      "   AND [DeptCode] = " + text::quoted(xDeptCode),
                  });
    query.open();
    return query.isEmpty() ? Lookup::missing : Lookup::found;
  } catch (const std::exception& error) {
    readFailed(vQryStkDept, "STKDept", "si_Read_STKDept", error);
    return Lookup::failed;
  }
}

}  // namespace

bool si_VerifyRedeem() { return answered(verifyRedeem()); }

bool si_Read_STKDept(const std::string& xDeptCode) { return answered(readStkDept(xDeptCode)); }

// Transaction batch

namespace {

// Rounds to two decimals through sfg_RoundTo.
double rounded(double x) { return sfg_RoundTo(x, 2); }

// Positive beyond the noise of a double; the line discount is compared with
// the finer margin of an extended value.
bool positive(double x) { return x > 1e-12; }
// This threshold decides both whether the line discount is rounded and whether the line gets
// discount type "D".
bool positiveLineDiscount(double x) { return x > 1e-16; }

bool blank(const std::string& s) { return text::trim(s).empty(); }

// A lookup of the document in hand failed in the database (after its report):
// the document cannot be read, and its batch goes no further.
struct DocumentUnreadable {};

// The failure has already been reported by readFailed. The exception is caught in
// si_CreateTransactionBatch, which ends the batch there.
bool foundOrThrow(Lookup lookup) {
  if (lookup == Lookup::failed) throw DocumentUnreadable{};
  return lookup == Lookup::found;
}

std::int32_t negated(std::int32_t x) {
  // The lowest int32 has no positive counterpart, so it throws instead of wrapping.
  if (x == std::numeric_limits<std::int32_t>::min()) throw platform::OverflowError();
  return -x;
}

// x formatted as "0.00" and read back. Non-finite values pass unchanged; the
// writer refuses them.
double twoDecimals(double x) {
  if (!std::isfinite(x)) return x;
  // Binary noise is cut away this way: 0.1 + 0.2 gives 0.30000000000000004, which formats as
  // "0.30" and reads back as 0.3.
  const std::string formatted = text::formatTwoDecimals(x);
  double value = 0;
  std::from_chars(formatted.data(), formatted.data() + formatted.size(), value);
  return value;
}

void addMoney(Object& object, const char* name, double x) { object.addFloat(name, twoDecimals(x)); }

std::string str(const Query& query, const char* column) { return query.fieldByName(column).asString(); }
double num(const Query& query, const char* column) { return query.fieldByName(column).asFloat(); }
std::int32_t whole(const Query& query, const char* column) { return query.fieldByName(column).asInteger(); }

struct DocumentKind {
  bool sale = false;        // POSCSH or POSASL in any letter case
  bool cashRefund = false;  // POSCSR or POSART exactly
};

// The sale check ignores letter case, but the cash-refund check does not, so "poscsr" is neither a
// sale nor a cash refund. makeLine treats every document that is not a sale as negative.
DocumentKind documentKind(const std::string& txTp) {
  const std::string upper = text::upperAscii(txTp);
  return {upper == "POSCSH" || upper == "POSASL", txTp == "POSCSR" || txTp == "POSART"};
}

std::unique_ptr<Object> makeLine(const Query& line, const DocumentKind& kind, bool documentDiscount,
                                 const std::string& unAllocated) {
  const double lineDiscount = num(line, "LineDiscount");
  double amount = rounded(num(line, "LineTotalIncl"));
  double vatAmount = rounded(num(line, "LineVAT"));
  const double discountAmount = positiveLineDiscount(lineDiscount) ? rounded(lineDiscount) : lineDiscount;
  std::int32_t quantity = whole(line, "Quantity");
  const std::int32_t vatRate = whole(line, "VATRate");
  // Amount, VAT and quantity change sign for documents that are not sales, but the discount does
  // not. For example, LineTotalIncl 49.999 rounds to 50.00 and is sent as -50.00, and quantity 2
  // is sent as -2.
  if (!kind.sale) {
    amount = -amount;
    vatAmount = -vatAmount;
    quantity = negated(quantity);
  }

  // The barcode falls back to LinkCode, then to StockCode, each time when the value is blank.
  std::string barcode = str(line, "Barcode");
  if (blank(barcode)) {
    barcode = str(line, "LinkCode");
    if (blank(barcode)) barcode = str(line, "StockCode");
  }

  std::string departmentNumber = "N/A";
  std::string departmentName = "N/A";
  // A missing department keeps "N/A". A database failure throws DocumentUnreadable and stops the
  // batch.
  if (foundOrThrow(readStkDept(str(line, "DeptCode")))) {
    departmentNumber = str(*vQryStkDept, "DeptCode");
    departmentName = str(*vQryStkDept, "Description");
  }
  if (blank(departmentNumber)) departmentNumber = "N/A";
  // A department with no description is named by its number.
  if (blank(departmentName)) departmentName = departmentNumber;

  const std::string promotion = str(line, "Promotion");
  // Later rules override earlier ones. A promotion line with a positive line discount gets "D",
  // and the same line on a discounted document gets "P". Stock types starting with E, M or X
  // always get "P".
  std::string discountType = "R";
  if (promotion == "Y") discountType = "P";
  if (positiveLineDiscount(lineDiscount)) discountType = "D";
  if (documentDiscount) discountType = "P";
  const std::string stockType = str(line, "StockType");
  if (!stockType.empty() && (stockType[0] == 'E' || stockType[0] == 'M' || stockType[0] == 'X')) {
    discountType = "P";
  }

  std::string originalTransactionId;
  // The original transaction is linked only for documents that are not sales, whose header
  // UnAllocated is "N" and whose line is based on a sale.
  if (!kind.sale && unAllocated == "N") {
    const std::string baseType = text::upperAscii(str(line, "BaseType"));
    if (baseType == "POSCSH" || baseType == "POSASL") originalTransactionId = str(line, "BaseRef");
  }

  // Promotion is matched trimmed here but exactly for the discount type. The promotionCode key is
  // left out entirely on lines that are not promotions.
  const bool promotionLine = text::trim(promotion) == "Y";
  std::string promotionCode;
  if (promotionLine) {
    promotionCode = str(line, "Text1");
    if (blank(promotionCode)) promotionCode = str(line, "PromotionCode");
  }

  auto object = std::make_unique<Object>();
  addMoney(*object, "amount", amount);
  addMoney(*object, "discountAmount", discountAmount);
  object->addString("discountType", discountType);
  object->addString("originalTransactionId", originalTransactionId);
  if (promotionLine) object->addString("promotionCode", promotionCode);
  object->addInteger("quantity", quantity);
  addMoney(*object, "vatAmount", vatAmount);
  object->addInteger("vatPercentage", vatRate);
  object->addString("vatType", vatRate > 0 ? "1" : "0");
  Object& product = object->addObject("product");
  product.addString("barcode", barcode);
  product.addString("description", str(line, "Description1"));
  Object& department = product.addObject("department");
  department.addString("departmentName", departmentName);
  department.addString("departmentNumber", departmentNumber);
  return object;
}

// Only the cash tender carries real change and rounding; every other tender sends 0 for both.
void addTender(Array& tenders, double amount, const char* type) {
  Object& tender = tenders.addObject();
  addMoney(tender, "amount", amount);
  tender.addInteger("change", 0);
  tender.addInteger("rounding", 0);
  tender.addString("sourceTenderType", type);
}

// The transaction object of the document on the open header, line and payment queries.
std::unique_ptr<Object> makeTransaction() {
  const Query& header = *vQryDocHeader;
  const Query& payments = *vQryDocPayments;
  const DocumentKind kind = documentKind(si_TxTp);

  // Every header field read below comes from the current row of the open header query.
  const double totalIncl = num(header, "TotalIncl");
  const double totalVAT = num(header, "TotalVAT");
  const double docDiscount = num(header, "DocDiscount");

  // Slashes in the date become dashes, a "T" joins the date to the time and "Z" is appended.
  std::string transactionDate = str(header, "TranDate") + "T" + str(header, "TranTime") + "Z";
  std::replace(transactionDate.begin(), transactionDate.end(), '/', '-');

  const bool documentDiscount = positive(docDiscount);
  // With a positive document discount, the amount is the rounded total plus the discount, and it
  // is not negated. A sale with TotalIncl 90 and DocDiscount 10 sends 100.00. A refund of 90 with
  // no discount sends -90.00.
  const double amountWithoutDiscount = kind.sale ? rounded(totalIncl) : -rounded(totalIncl);
  const double amount = documentDiscount ? rounded(totalIncl) + rounded(docDiscount) : amountWithoutDiscount;

  // A document on the default cash account is sent with no account number or name.
  if (text::trim(si_Account) == text::trim(si_DefCashAccount)) {
    si_Account.clear();
    si_Name.clear();
  }

  syss_ORVWriteMemo("Creating JSON Payload for Document No: " + si_DocNo, lmtInformation, ldOut);

  // Any VC/J payment row marks the document as Load Funds, and it also stops vouchers from
  // becoming a tender.
  const bool loadFunds = payments.recordCount() > 0;
  const std::string slip = str(header, "UField3");
  const std::string tillNo = str(header, "TillNo");

  auto transaction = std::make_unique<Object>();
  transaction->addString("accountName", si_Name);
  transaction->addString("accountNumber", si_Account);
  addMoney(*transaction, "amount", amount);
  addMoney(*transaction, "amountDiscount", rounded(docDiscount));
  transaction->addString("cardholderNumber", blank(si_OrvantaCardNo) ? "0" : si_OrvantaCardNo);
  transaction->addString("completeSlipMessage", blank(slip) ? "No Content" : slip);
  transaction->addString("deviceId", tillNo);
  transaction->addString("partnerNumber", si_OrvantaPartnerNo);
  transaction->addString("eCommerce", "No");
  transaction->addString("externalStoreId", "0");
  transaction->addString("operatorId", tillNo);
  transaction->addString("operatorName", str(header, "CashierName"));
  transaction->addString("sourceTransactionType", loadFunds ? "Load Funds" : "Reward");
  transaction->addString("transactionDate", transactionDate);
  transaction->addString("transactionId", str(header, "DocNo"));
  addMoney(*transaction, "vatAmount", rounded(totalVAT));

  Query& lines = *vQryDocDetails;
  const std::string unAllocated = str(header, "UnAllocated");
  Array& transactionLines = transaction->addArray("transactionLines");
  for (lines.first(); !lines.eof(); lines.next()) {
    transactionLines.add(makeLine(lines, kind, documentDiscount, unAllocated));
  }

  const double cash = rounded(num(header, "Cash"));
  const double cheques = rounded(num(header, "Cheques"));
  const double creditCards = rounded(num(header, "CreditCards"));
  const double vouchers = rounded(num(header, "Vouchers"));
  const double transfers = rounded(num(header, "Transfers"));
  const double wallets = rounded(num(header, "Wallets"));
  const double tenderAmount1 = rounded(num(header, "TenderAmount1"));
  const double tenderAmount2 = rounded(num(header, "TenderAmount2"));
  const double tenderAmount3 = rounded(num(header, "TenderAmount3"));
  const double tenderAmount4 = rounded(num(header, "TenderAmount4"));
  // The sum of all ten tender columns, used only for the ACCOUNT fallback tender.
  const double tendered = rounded(cash + cheques + creditCards + vouchers + transfers + wallets + tenderAmount1 +
                                  tenderAmount2 + tenderAmount3 + tenderAmount4);
  const double change = rounded(num(header, "TenderChange"));
  const double cashRounding = rounded(num(header, "RoundingUp")) + rounded(num(header, "RoundingDown"));

  auto tenders = std::make_unique<Array>();
  if (positive(cash)) {
    Object& tender = tenders->addObject();
    // The cash amount is negated only for the exact cash-refund types. Other documents that are
    // not sales keep positive cash.
    addMoney(tender, "amount", kind.cashRefund ? -cash : cash);
    addMoney(tender, "change", positive(si_SYCValue) ? si_SYCValue : change);
    addMoney(tender, "rounding", cashRounding);
    tender.addString("sourceTenderType", "CASH");
  }
  if (positive(creditCards)) addTender(*tenders, creditCards, "CARD");
  if (!loadFunds && positive(vouchers)) {
    // A voucher becomes REDEEM when a VC/I payment exists and VOUCHER when none does. A failed
    // lookup aborts the batch.
    addTender(*tenders, vouchers, foundOrThrow(verifyRedeem()) ? "REDEEM" : "VOUCHER");
  }
  if (positive(transfers)) addTender(*tenders, transfers, "TRANSFER");
  if (positive(wallets)) addTender(*tenders, wallets, "WALLET");
  // A sale with no other tender gets an ACCOUNT tender for the amount tendered. When that amount
  // is exactly 0, it uses the signed total instead.
  if (kind.sale && tenders->size() == 0) {
    addTender(*tenders, tendered == 0 ? amountWithoutDiscount : tendered, "ACCOUNT");
  }
  transaction->add("transactionTenders", std::move(tenders));
  return transaction;
}

}  // namespace

// Precondition: qryOrvanta holds the selected triggers. Each trigger supplies the document keys:
// TxTp comes from Text1 and the card number from StockCode. The walk stops at the first document
// that cannot be read, leaving the trigger query on that row. Transactions added before the stop
// remain in the array.
bool si_CreateTransactionBatch(Array& xTransactionBatchArray) {
  if (!gData) throw platform::Error("The store data module does not exist");
  Query& triggers = gData->qryOrvanta;
  bool result = true;
  triggers.first();
  while (!triggers.eof()) {
    si_CO = str(triggers, "CO");
    si_Sourcebranch = str(triggers, "Branch");
    si_Account = str(triggers, "Account");
    si_TxTp = str(triggers, "Text1");
    si_DocNo = str(triggers, "DocNo");
    si_OrvantaCardNo = str(triggers, "StockCode");
    syss_WriteMemo("Processing Document No: " + si_DocNo, lmtInformation, ldOut);

    // The reads short-circuit in order: the details are read only after a header is found, and the
    // payments last.
    if (!si_ReadDocHeader() || !si_ReadDocDetails() || !si_ReadDocPayments()) {
      result = false;
      break;
    }
    try {
      xTransactionBatchArray.add(makeTransaction());
    } catch (const DocumentUnreadable&) {
      result = false;
      break;
    }
    triggers.next();
  }
  // The memo text ends with the number of the last document in the batch.
  if (result) syss_WriteMemo("Transaction Batch Payload has been created!" + si_DocNo, lmtInformation, ldOut);
  return result;
}

// Batch cycle

std::unique_ptr<TOrvantaAPI> oOrvantaAPI;

bool si_InitObject() {
  // A new client is created on every call and replaces any earlier one. The setters copy each
  // value onto the request headers.
  oOrvantaAPI = std::make_unique<TOrvantaAPI>();
  try {
    oOrvantaAPI->SetBaseURL(si_BaseURL);
    oOrvantaAPI->SetUsername(si_Username);
    oOrvantaAPI->SetPassword(si_Password);
    oOrvantaAPI->SetPlatformType(si_PlatformType);
    return true;
  } catch (const std::exception& e) {
    // After a failure the client is null, so no later send can run on it.
    oOrvantaAPI.reset();
    si_ErrorMsg =
        std::string("[si_InitObject] Unable To Create the Orvanta Object. Reason: \r") + platform::errorText(e);
    return false;
  }
}

void si_FreeObject() { oOrvantaAPI.reset(); }

bool si_WriteOrvantaLogs(const std::string& xRequestBody, const std::string& xResponse,
                         const std::string& xErrorMsg, const std::string& xEndpoint) {
  // Company, branch and date are cut to 10 characters each. All fourteen values are quoted in the
  // same order as the column list.
  const std::string values[] = {text::left(si_CO, 10),
                                text::left(si_Sourcebranch, 10),
                                text::left(sfg_Date(0), 10),
                                si_DocNo,
                                si_TxTp,
                                xRequestBody,
                                xResponse,
                                xErrorMsg,
                                xEndpoint,
                                si_BaseURL,
                                si_Username,
                                si_Password,
                                si_PlatformType,
                                si_OrvantaCardNo};
  std::string statement =
      "INSERT INTO SysOrvantaLogs ( "
      "[CO], [Branch], [LogDate], [DocNo], [TxTp], [APIRequestbody], [APIResponse], [APIErrorMsg], "
      "[APIEndpoint], [BaseURL], [XUsername], [XPassword], [XPlatformType], [CardNo]"
      " ) VALUES ( ";
  for (std::size_t i = 0; i < std::size(values); ++i) {
    if (i > 0) statement += ",";
    statement += text::quoted(values[i]);
  }
  statement += ")";
  // The statement is queued with sfg_AddSQL and run at once. The result is the execution result,
  // which si_OrvantaUpdates does not check.
  sfg_AddSQL(statement, "NEW");
  return gData->crv_ExecSQL(1);
}

bool si_OrvantaUpdates() {
  bool result = true;
  // The document queries are made on the store connection that qryOrvanta reads triggers from.
  // DocumentUnreadable is caught inside the batch build, and other std::exception failures are
  // caught below, so both paths reach the cleanup at the end.
  si_CreateQuery(gData->Corvane);
  syss_WriteMemo("Fetching Documents for Transaction Batch", lmtInformation, ldOut);

  auto batch = std::make_unique<Object>();
  auto transactions = std::make_unique<Array>();
  try {
    if (!si_CreateTransactionBatch(*transactions)) {
      // A header read that finds nothing, or a failure reported through a dialog, leaves
      // si_ErrorMsg empty, so the generic text is used.
      if (si_ErrorMsg.empty()) si_ErrorMsg = "Unable to Create Orvanta Transaction Batch Payload!";
      result = false;
    } else {
      Object& body = *batch;
      body.add("transactions", std::move(transactions));
      si_APIRequest = body.toJSON();
      if (!si_InitObject()) {
        result = false;
      } else {
        syss_WriteMemo("Committing JSON Payload to Orvanta Platform: " + si_BaseURL, lmtInformation, ldOut);
        // The body is the text just kept, so the stored request is what was sent.
        if (oOrvantaAPI->TransactionBatch(si_APIRequest)) {
          // The response is kept on both paths, so the trigger write-back stores it whether the
          // send succeeded or failed.
          si_APIResponse = oOrvantaAPI->LastResponse();
          syss_WriteMemo("Successfully Committed JSON Payload to: " + si_BaseURL, lmtInformation, ldOut);
        } else {
          si_APIResponse = oOrvantaAPI->LastResponse();
          // Only a failed send is written to the log table.
          si_WriteOrvantaLogs(si_APIRequest, oOrvantaAPI->LastResponse(), oOrvantaAPI->LastErrorMessage(),
                              "Transaction Batch");
          si_ErrorMsg = "[si_OrvantaUpdates] Failed To Send Transaction Batch! Reason: " +
                        oOrvantaAPI->LastErrorMessage();
          result = false;
        }
      }
    }
  } catch (const std::exception& e) {
    si_ErrorMsg = std::string("[si_OrvantaUpdates] Error has occured doing orvanta updates: ") + platform::errorText(e);
    result = false;
  }
  // The client and the queries are released after the try, on every path that ends normally or
  // through a caught std::exception.
  si_FreeObject();
  si_CloseQuery();
  return result;
}

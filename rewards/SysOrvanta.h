#pragma once

#include <memory>
#include <string>

#include "platform/db/Database.h"
#include "platform/json/Json.h"
#include "rewards/OrvantaAPI.h"

// The rewards export's batch: reading the documents named by the selected
// trigger rows and building the JSON transaction batch from them. All state is
// unit-wide and used on the user-interface thread only, one batch at a time.

// Platform settings, filled by the trigger cycle before a batch.
extern std::string si_BaseURL;
extern std::string si_Username;
extern std::string si_Password;
extern std::string si_PlatformType;
extern std::string si_OrvantaPartnerNo;
extern std::string si_DefCashAccount;

// Keys of the current document, set for each trigger row.
extern std::string si_CO;
extern std::string si_Sourcebranch;
extern std::string si_TxTp;  // document type, e.g. POSCSH
extern std::string si_DocNo;
extern std::string si_Account;
extern std::string si_OrvantaCardNo;

// What the reads leave for the builder.
extern std::string si_Name;  // the header's account name
extern double si_SYCValue;   // amount of the first saved-change payment row, 0 without one

// Outcome of a batch, kept for the trigger rows.
extern std::string si_ErrorMsg;
extern std::string si_APIRequest;
extern std::string si_APIResponse;

// Cleared with the rest of the state; nothing else uses them.
extern std::string si_UnAllocated;
extern std::string si_OrvantaAllowLoadFunds;
extern double si_OrvantaRedeemAmount;
extern double si_OrvantaBankedChange;
extern double si_OrvantaSaveYourChangeThreshold;

// The document queries, alive from si_CreateQuery to si_CloseQuery.
extern std::unique_ptr<platform::db::Query> vQryDocHeader;
extern std::unique_ptr<platform::db::Query> vQryDocDetails;
extern std::unique_ptr<platform::db::Query> vQryDocPayments;
extern std::unique_ptr<platform::db::Query> vQryRedeem;
extern std::unique_ptr<platform::db::Query> vQryStkDept;

// Empties the unit's texts and sets its numbers to 0; the queries stay.
void si_InitVars();

// Creates the five document queries, closed, on xDatabase.
void si_CreateQuery(platform::db::Connection& xDatabase);
// Frees the document queries; queries already freed are skipped.
void si_CloseQuery();

// The reads select by the current document's keys and leave their query open
// where the builder goes on reading. None of them raises.

// True with vQryDocHeader open on the header row (with CashierName from the
// till master); sets si_Name, and si_OrvantaCardNo from UField4 when it is
// blank. A database error leaves its text in si_ErrorMsg.
bool si_ReadDocHeader();
// True with vQryDocDetails open on the document's lines (at least one), each
// with its stock item's Barcode, Description1, DeptCode and StockType.
bool si_ReadDocDetails();
// True with vQryDocPayments open on the saved-change payment rows (possibly
// none); sets si_SYCValue. False only on a database error.
bool si_ReadDocPayments();
// True when the document has a redemption payment row.
bool si_VerifyRedeem();
// True with vQryStkDept open on the company's department xDeptCode.
bool si_Read_STKDept(const std::string& xDeptCode);

// Appends one transaction object per row of the open trigger query
// gData->qryOrvanta to xTransactionBatchArray. False when a document cannot
// be read; the documents before it stay in the array. An error raised while a
// document is built reaches the caller, and nothing of that document is added.
bool si_CreateTransactionBatch(platform::json::Array& xTransactionBatchArray);

// The platform client of the current batch, alive from si_InitObject to si_FreeObject.
extern std::unique_ptr<TOrvantaAPI> oOrvantaAPI;

// One batch cycle: builds the batch from the selected trigger rows of
// gData->qryOrvanta, posts it and keeps si_APIRequest and si_APIResponse; a
// failed send is written to SysOrvantaLogs. True when the platform accepted
// the batch; otherwise si_ErrorMsg says why. Only creating the queries and
// the first log line may raise.
bool si_OrvantaUpdates();

// Creates the platform client with the platform settings; false with the
// reason in si_ErrorMsg when it cannot be configured.
bool si_InitObject();
void si_FreeObject();

// Writes one failure-log row for the current document keys; the result of
// the store batch.
bool si_WriteOrvantaLogs(const std::string& xRequestBody, const std::string& xResponse,
                         const std::string& xErrorMsg, const std::string& xEndpoint);

#include "rewards/SysORVControl.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "foundation/DataCRV.h"
#include "foundation/SysFuncCorvane.h"
#include "foundation/SysFuncGlobal.h"
#include "foundation/SysServerUtils.h"
#include "platform/system/Errors.h"
#include "platform/system/Text.h"
#include "rewards/SysOrvanta.h"

namespace text = platform::text;

std::string sysORV_CO, sysORV_Branch, sysORV_RemoteHost, sysORV_RemoteDB;
std::string sysORV_Status, sysORV_ReturnMsg;
std::int64_t sysORV_RecID = 0;
std::string sysORV_TxTp, sysORV_StockCode, sysORV_LinkCode, sysORV_Description1, sysORV_PriceCode, sysORV_Account,
    sysORV_SubAccount, sysORV_DocNo, sysORV_Text1, sysORV_Text2, sysORV_Text3, sysORV_APIRequest, sysORV_APIResponse;

namespace {

void blankLine() { syss_ORVWriteMemo(" ", lmtInformation, ldNone); }

// A selected trigger row as it was read, with the processing date and time
// of its statement once they have been taken.
struct TriggerRow {
  std::string recID, co, branch, txTp, docNo, text1, account;
  std::string date, time;
  bool stamped = false;
  bool there = true;  // still pending as it was read, when last looked at
};

// The outcome of a batch for its trigger rows.
struct TriggerOutcome {
  std::string status, returnMsg, request, response, pcName;
  std::vector<TriggerRow> rows;
};

// Outcomes that could not be written, by store, until they are: a store sends
// nothing more while its last batch's outcome is not in its rows.
std::map<std::string, TriggerOutcome> keptOutcomes;
// The store of the running cycle: its database, company and branch.
std::string cycleStore;

// The condition that holds while the row is pending as it was read. Each
// column stands bare, so that it is compared with its own collation, as the
// trigger selection compares it; a value read as empty matches NULL too.
std::string pendingAsRead(const TriggerRow& row) {
  std::string condition = "[RecID] = ";
  text::appendQuoted(condition, row.recID);
  const std::pair<const char*, const std::string*> columns[] = {
      {"CO", &row.co},       {"Branch", &row.branch}, {"TxTp", &row.txTp},      {"DocNo", &row.docNo},
      {"Text1", &row.text1}, {"Account", &row.account}};
  for (const auto& [column, value] : columns) {
    const std::string bare = std::string("[") + column + "]";
    if (value->empty()) {
      condition += " AND (" + bare + " = '' OR " + bare + " IS NULL)";
    } else {
      condition += " AND " + bare + " = ";
      text::appendQuoted(condition, *value);
    }
  }
  return condition + " AND [Status] = '0'";
}

// Marks the rows that are no longer pending as they were read.
void markRowsNoLongerThere(TriggerOutcome& outcome) {
  if (outcome.rows.empty()) return;
  std::string sql = "SELECT [RecID] FROM SvrTrig WHERE ";
  for (std::size_t i = 0; i < outcome.rows.size(); ++i) {
    if (i > 0) sql += " OR ";
    sql += "(" + pendingAsRead(outcome.rows[i]) + ")";
  }
  auto& query = gData->qryOrvanta;
  query.close();
  query.clearSQL();
  query.addSQL(sql);
  query.open();
  std::set<std::string> there;
  for (query.first(); !query.eof(); query.next()) there.insert(query.fieldByName("RecID").asString());
  query.close();
  for (auto& row : outcome.rows) row.there = there.count(row.recID) > 0;
}

// Appends the outcome's statement for each row that is there to the SQL
// batch buffer; with `asRead`, a statement changes its row only while the row
// is pending as it was read. The number of statements.
std::size_t addUpdateStatements(TriggerOutcome& outcome, bool asRead) {
  // Only the date, the time and the key differ from row to row: the rest is
  // quoted once for all of them.
  std::string head = "UPDATE SvrTrig SET [Status] = ";
  text::appendQuoted(head, outcome.status);
  head += ",[ReturnMsg] = ";
  text::appendQuoted(head, text::left(outcome.returnMsg, 200));
  head += ",[ProcessDate] = ";
  std::string tail = ",[ProcessUser] = 'OTSVR',[APIRequest] = ";
  text::appendQuoted(tail, outcome.request);
  tail += ",[APIResponse] = ";
  text::appendQuoted(tail, outcome.response);
  tail += ",[ProcessMacID] = ";
  text::appendQuoted(tail, outcome.pcName);
  tail += " WHERE ";

  std::size_t added = 0;
  for (auto& row : outcome.rows) {
    if (!row.there) continue;
    if (!row.stamped) {
      row.date = sfg_Date(0);
      row.time = sfg_Time();
      row.stamped = true;
    }
    const std::string where = asRead ? pendingAsRead(row) : "[RecID] = " + text::quoted(row.recID);
    std::string statement;
    statement.reserve(head.size() + tail.size() + row.date.size() + row.time.size() + where.size() + 24);
    statement += head;
    text::appendQuoted(statement, row.date);
    statement += ",[ProcessTime] = ";
    text::appendQuoted(statement, row.time);
    statement += tail;
    statement += where;
    sfg_AddSQL(std::move(statement), "");
    ++added;
  }
  return added;
}

// Writes the outcome to its rows in one batch on the store connection; with
// `asRead` (a kept outcome) only to the rows still pending as they were read.
// An outcome that cannot be written, because the batch fails or raises or its
// statements cannot be built, is moved to the kept outcomes for the store's
// next cycle.
bool writeOrKeep(TriggerOutcome& outcome, bool asRead) {
  bool written = false;
  try {
    if (asRead) markRowsNoLongerThere(outcome);
    written = addUpdateStatements(outcome, asRead) == 0 || gData->crv_ExecSQL(1);
  } catch (...) {
    keptOutcomes[cycleStore] = std::move(outcome);
    throw;
  }
  if (!written) keptOutcomes[cycleStore] = std::move(outcome);
  return written;
}

// Where the error and warning texts of the kept outcome place the store.
std::string onStore() { return "on [" + sysORV_RemoteHost + "] " + sysORV_RemoteDB; }

// Writes the outcome that the store's last cycle could not write. False, with
// the reason in the log, while it still cannot be written.
bool writeKeptOutcome() {
  const auto kept = keptOutcomes.find(cycleStore);
  if (kept == keptOutcomes.end()) return true;
  TriggerOutcome outcome = std::move(kept->second);
  keptOutcomes.erase(kept);
  std::string reason;
  try {
    sfg_ClearSQL();
    if (writeOrKeep(outcome, true)) {
      const auto gone = static_cast<std::size_t>(
          std::count_if(outcome.rows.begin(), outcome.rows.end(), [](const TriggerRow& row) { return !row.there; }));
      if (gone > 0) {
        syss_ORVWriteMemo("The outcome of the last batch is not written to rows no longer there as they were read " +
                              onStore() + ": " + std::to_string(gone) + " of " + std::to_string(outcome.rows.size()),
                          lmtWarning, ldIn);
      }
      return true;
    }
    reason = gErrorMsg;
  } catch (const std::exception& e) {
    reason = platform::errorText(e);
  }
  gErrorMsg = "The outcome of the last batch is still not written " + onStore() +
              ": nothing more is sent from this store until it is\r" + reason;
  syss_ORVWriteMemo(gErrorMsg, lmtError, ldIn);
  blankLine();
  return false;
}

}  // namespace

void sysORV_ProcessTransactionBatch() {
  syss_ORVWriteMemo("Processing Transaction Batch...", lmtInformation, ldNone);
  sysORV_Local_Triggers();
}

bool sysORV_Local_Triggers() {
  // The error text names the store connection the triggers are read from.
  sysORV_RemoteHost = gData->Corvane.host();
  sysORV_RemoteDB = gData->Corvane.database();

  // Company and branch are compared as the trigger selection compares them.
  cycleStore = gData->Corvane.identity() + '\n' + text::upperAscii(sysORV_CO) + '\n' + text::upperAscii(sysORV_Branch);
  if (!writeKeptOutcome()) return false;

  auto& query = gData->qryOrvanta;
  query.close();
  query.clearSQL();
  query.addSQL("SELECT TOP(10) * FROM SvrTrig");
  query.addSQL(" WHERE [CO] = " + text::quoted(sysORV_CO));
  query.addSQL("   AND [Branch] = " + text::quoted(sysORV_Branch));
  query.addSQL("   AND [TxTp] = " + text::quoted("POSORV"));
  query.addSQL("   AND [Status] = " + text::quoted("0"));
  query.addSQL("   ORDER BY [CreateDate], [CreateTime] ASC");
  try {
    query.open();
    if (query.isEmpty()) {
      syss_ORVWriteMemo("No local triggers found to process.", lmtInformation, ldIn);
      blankLine();
      return false;
    }
    if (!sysORV_Local_Process_Records()) return false;
    syss_ORVWriteMemo(std::to_string(query.recordCount()) + " records processed.", lmtInformation, ldIn);
    blankLine();
    query.close();
    return true;
  } catch (const std::exception& e) {
    gErrorMsg = "SQL Error reading Server Triggers on [" + sysORV_RemoteHost + "] " + sysORV_RemoteDB + "\r" +
                platform::errorText(e);
    syss_ORVWriteMemo(gErrorMsg, lmtError, ldIn);
    blankLine();
    return false;
  }
}

bool sysORV_Local_Process_Records() {
  auto& query = gData->qryOrvanta;
  syss_ORVWriteMemo("Local triggers found to process: " + std::to_string(query.recordCount()), lmtInformation,
                    ldOut);
  blankLine();
  si_InitVars();

  si_BaseURL = sfcrv_GetParam("SYS", 211);
  si_Username = sfcrv_GetParam("SYS", 212);
  si_Password = sfcrv_GetParam("SYS", 213);
  si_PlatformType = sfcrv_GetParam("SYS", 214);
  si_OrvantaPartnerNo = sfcrv_GetParam("SYS", 215);
  si_DefCashAccount = sfcrv_GetParam("CO", 76);

  const auto column = [&](const char* name) { return query.fieldByName(name).asString(); };
  sysORV_RecID = query.fieldByName("RecID").asLargeInt();
  sysORV_Status = column("Status");
  sysORV_CO = column("CO");
  sysORV_Branch = column("Branch");
  sysORV_TxTp = column("TxTp");
  sysORV_StockCode = column("StockCode");
  sysORV_LinkCode = column("LinkCode");
  sysORV_Description1 = column("Description1");
  sysORV_PriceCode = column("PriceCode");
  sysORV_Account = column("Account");
  sysORV_SubAccount = column("SubAccount");
  sysORV_DocNo = column("DocNo");
  sysORV_Text1 = column("Text1");
  sysORV_Text2 = column("Text2");
  sysORV_Text3 = column("Text3");
  sysORV_ReturnMsg = column("ReturnMsg");
  sysORV_APIRequest = column("APIRequest");
  sysORV_APIResponse = column("APIResponse");

  syss_ORVWriteMemo("Processing LOCAL Trigger: Transaction Type: [" + sysORV_TxTp + "]", lmtInformation, ldOut);

  // Without letter case, as the trigger selection takes the type.
  if (text::sameIgnoringCase(text::trim(sysORV_TxTp), "POSORV")) {
    si_CO = sysORV_CO;
    si_Sourcebranch = sysORV_Branch;
    si_Account = sysORV_Account;
    si_TxTp = sysORV_Text1;
    si_DocNo = sysORV_DocNo;
    si_OrvantaCardNo = sysORV_StockCode;
    if (!si_OrvantaUpdates()) {
      sysORV_Status = "5";
      sysORV_ReturnMsg = si_ErrorMsg;
      sysORV_UpdateSvrTrig();
      return false;
    }
  }
  sysORV_Status = "9";
  sysORV_ReturnMsg = "Successfully Processed!";
  if (!sysORV_UpdateSvrTrig()) return false;
  blankLine();
  return true;
}

bool sysORV_UpdateSvrTrig() {
  sfg_ClearSQL();
  return sysORV_Local_Update_Trig();
}

bool sysORV_Local_Update_Trig() {
  TriggerOutcome outcome{sysORV_Status, sysORV_ReturnMsg, si_APIRequest, si_APIResponse, gPCName, {}};
  auto& query = gData->qryOrvanta;
  const auto column = [&](const char* name) { return query.fieldByName(name).asString(); };
  for (query.first(); !query.eof(); query.next()) {
    TriggerRow& row = outcome.rows.emplace_back();
    row.recID = column("RecID");
    row.co = column("CO");
    row.branch = column("Branch");
    row.txTp = column("TxTp");
    row.docNo = column("DocNo");
    row.text1 = column("Text1");
    row.account = column("Account");
  }
  return writeOrKeep(outcome, false);
}

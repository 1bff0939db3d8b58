#include "rewards/SysORVControl.h"

#include <exception>
#include <map>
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

// The outcome of a batch for its trigger rows, with the processing date and
// time of each row once they have been taken.
struct TriggerOutcome {
  std::string status, returnMsg, request, response, pcName;
  std::vector<std::string> keys;  // RecID of each row
  std::vector<std::pair<std::string, std::string>> stamps;
};

// Outcomes that could not be written, by store, until they are: a store sends
// nothing more while its last batch's outcome is not in its rows.
std::map<std::string, TriggerOutcome> keptOutcomes;
// The store of the running cycle, as the host named it.
std::string cycleStore;

// Appends the outcome's statement for each row to the SQL batch buffer.
void addUpdateStatements(TriggerOutcome& outcome) {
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
  tail += " WHERE [RecID] = ";

  for (std::size_t row = 0; row < outcome.keys.size(); ++row) {
    if (row == outcome.stamps.size()) {
      std::string date = sfg_Date(0);
      outcome.stamps.emplace_back(std::move(date), sfg_Time());
    }
    const auto& [date, time] = outcome.stamps[row];
    const std::string& key = outcome.keys[row];
    std::string statement;
    statement.reserve(head.size() + tail.size() + date.size() + time.size() + key.size() + 24);
    statement += head;
    text::appendQuoted(statement, date);
    statement += ",[ProcessTime] = ";
    text::appendQuoted(statement, time);
    statement += tail;
    text::appendQuoted(statement, key);
    sfg_AddSQL(std::move(statement), "");
  }
}

// Writes the outcome to its rows in one batch on the store connection. An
// outcome that cannot be written, because the batch fails or raises or its
// statements cannot be built, is kept for the store's next cycle.
bool writeOrKeep(TriggerOutcome outcome) {
  bool written = false;
  try {
    addUpdateStatements(outcome);
    written = gData->crv_ExecSQL(1);
  } catch (...) {
    keptOutcomes[cycleStore] = std::move(outcome);
    throw;
  }
  if (!written) keptOutcomes[cycleStore] = std::move(outcome);
  return written;
}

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
    if (writeOrKeep(std::move(outcome))) return true;
    reason = gErrorMsg;
  } catch (const std::exception& e) {
    reason = platform::errorText(e);
  }
  gErrorMsg = "The outcome of the last batch is still not written on [" + sysORV_RemoteHost + "] " +
              sysORV_RemoteDB + ": nothing more is sent from this store until it is\r" + reason;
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

  cycleStore = sysORV_RemoteHost + '\n' + sysORV_RemoteDB + '\n' + sysORV_CO + '\n' + sysORV_Branch;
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

  if (text::trim(sysORV_TxTp) == "POSORV") {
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
  TriggerOutcome outcome{sysORV_Status, sysORV_ReturnMsg, si_APIRequest, si_APIResponse, gPCName, {}, {}};
  auto& query = gData->qryOrvanta;
  for (query.first(); !query.eof(); query.next()) outcome.keys.push_back(query.fieldByName("RecID").asString());
  return writeOrKeep(std::move(outcome));
}

#include "rewards/SysORVControl.h"

#include <exception>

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

}  // namespace

void sysORV_ProcessTransactionBatch() {
  syss_ORVWriteMemo("Processing Transaction Batch...", lmtInformation, ldNone);
  sysORV_Local_Triggers();
}

bool sysORV_Local_Triggers() {
  // The error text names the store connection the triggers are read from.
  sysORV_RemoteHost = gData->Corvane.host();
  sysORV_RemoteDB = gData->Corvane.database();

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
  // Only the date, the time and the key differ from row to row: the rest is
  // quoted once for all of them.
  std::string head = "UPDATE SvrTrig SET [Status] = ";
  text::appendQuoted(head, sysORV_Status);
  head += ",[ReturnMsg] = ";
  text::appendQuoted(head, text::left(sysORV_ReturnMsg, 200));
  head += ",[ProcessDate] = ";
  std::string tail = ",[ProcessUser] = 'OTSVR',[APIRequest] = ";
  text::appendQuoted(tail, si_APIRequest);
  tail += ",[APIResponse] = ";
  text::appendQuoted(tail, si_APIResponse);
  tail += ",[ProcessMacID] = ";
  text::appendQuoted(tail, gPCName);
  tail += " WHERE [RecID] = ";

  auto& query = gData->qryOrvanta;
  for (query.first(); !query.eof(); query.next()) {
    const std::string date = sfg_Date(0);
    const std::string time = sfg_Time();
    const std::string key = query.fieldByName("RecID").asString();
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
  return gData->crv_ExecSQL(1);
}

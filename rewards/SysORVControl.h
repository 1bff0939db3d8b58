#pragma once

#include <cstdint>
#include <string>

// The trigger cycle of the rewards export for one store: selects up to ten
// pending rewards triggers, has them sent as one batch and writes the outcome
// back to every selected trigger row.

// Company and branch of the store to process, set by the host.
extern std::string sysORV_CO;
extern std::string sysORV_Branch;

// Host and database named in the trigger-read error text.
extern std::string sysORV_RemoteHost;
extern std::string sysORV_RemoteDB;

// Outcome written to the selected rows.
extern std::string sysORV_Status;
extern std::string sysORV_ReturnMsg;

// The first selected row.
extern std::int64_t sysORV_RecID;
extern std::string sysORV_TxTp, sysORV_StockCode, sysORV_LinkCode, sysORV_Description1, sysORV_PriceCode,
    sysORV_Account, sysORV_SubAccount, sysORV_DocNo, sysORV_Text1, sysORV_Text2, sysORV_Text3, sysORV_APIRequest,
    sysORV_APIResponse;

// Sends the pending rewards triggers of the store as one batch and writes
// the outcome back to every selected trigger row.
void sysORV_ProcessTransactionBatch();

// Selects the pending triggers and processes them; true when triggers were
// found, the batch was accepted and the write-back succeeded. Never raises.
bool sysORV_Local_Triggers();

// Sends the selected triggers' documents and writes the outcome back.
bool sysORV_Local_Process_Records();

// Writes sysORV_Status and sysORV_ReturnMsg with the batch texts to every
// selected row, in one batch on the store connection.
bool sysORV_UpdateSvrTrig();
bool sysORV_Local_Update_Trig();

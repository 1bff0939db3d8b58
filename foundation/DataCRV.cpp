/*
 * Opens, closes and runs SQL batches on gData's two store connections. Each connect method closes
 * its connection before setting the string and opening, so calling it on an open connection
 * switches that connection to the new database. ConnectDB_CRV reports failures through
 * sfg_ErrorDlg, while ConnectDB_Remote only sets gErrorMsg. The two ExecSQL methods describe their
 * connection, executor query, error file and report in a TBatchRun, and ExecBatch then drains the
 * gSQL or gSQL2 buffer.
 */
#include "foundation/DataCRV.h"

#include <exception>

#include "foundation/DataModules.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/system/Errors.h"

// CreateDataModules creates this pointer and FreeDataModules resets it, so it is null before the
// first call and after the second.
std::unique_ptr<TgData> gData;

bool TgData::ConnectDB_CRV(const std::string& xDBConnector, const std::string& xHost, const std::string& xDBase,
                           const std::string& xUser, const std::string& xPswd) {
  gErrorMsg.clear();
  // The string is stored before the open is tried, so gCrvString holds the attempted string even
  // when the open fails.
  gCrvString = sfg_BuildConnectionStr(xDBConnector, xHost, xDBase, xUser, xPswd);
  try {
    // Closing first lets a call on an already open connection take the new string.
    Corvane.close();
    Corvane.setConnectionString(gCrvString);
    Corvane.open();
  } catch (const std::exception& e) {
    const std::string message = std::string("Database Connection Error:\r") + platform::errorText(e);
    // The suggestion is set before the dialog because the dialog shows gErrorComment only when it
    // is not blank. The dialog then empties both texts, which is why gErrorMsg is assigned only
    // after the dialog returns.
    gErrorComment = ConnectSuggestion();
    sfg_ErrorDlg("999999", message, "DataCRV", "ConnectDB_CRV");
    gErrorMsg = message;
    return false;
  }
  // An open that returns without raising but leaves the connection closed is reported under its
  // own code, with the database name.
  if (!Corvane.connected()) {
    gErrorComment = ConnectSuggestion();
    sfg_ErrorDlg("999992", "Connection to the Database FAILED\r\r Database Name : " + xDBase, "DataCRV",
                 "ConnectDB_CRV");
    gErrorMsg = "Database Connection Failed: " + xDBase;
    return false;
  }
  return true;
}

bool TgData::Disconnect_CRV() {
  gErrorMsg.clear();
  try {
    Corvane.close();
    return true;
  } catch (const std::exception& e) {
    sfg_ErrorDlg("999999", std::string("Disconnect from the System: Error:\r") + platform::errorText(e), "DataCRV",
                 "Disconnect_CRV");
    gErrorMsg = std::string("Disconnect from the System : Error:\r") + platform::errorText(e);
    return false;
  }
}

void TgData::Close_Query_CRV() {
  // Closes each listed store query in turn and leaves the connection open. vUpdSQL and the other
  // queries left out of the list keep their state.
  for (auto* query : {&vLoadQuery1,      &vLoadQuery2,     &vQryTrig,        &vDebMstQuery,     &vDebBalQuery,
                      &qryRebCategory,   &qryCO,           &qryBranch,       &qryPostGL,        &qryBulk,
                      &vMstQuery1,       &vMstQuery2,      &qryPreAudit,     &qryPostAudit,     &qryRebMst,
                      &qryRebDet,        &qryRebDept,      &qryRebProd,      &qryRebBrch,       &qryRebVariant,
                      &qryRebCategory,   &qryImages,       &qryDealStructHdr, &qryDealFixedHdr, &qryDealTallyHdr,
                      &qryDealProd,      &qryDealVariant,  &qryDealStructDet, &qryDealFixedDet, &qryDealTallyDet,
                      &qryDealDept,      &qryDealCategory, &qryDealTallyProd, &vQuery1,         &vQuery2,
                      &vQuery3,          &vQuery4,         &vQuery5,         &vQuery6,          &vQuery7,
                      &vQuery8,          &vQuery9,         &vQuery10,        &vQuery11,         &vQuery12,
                      &vQuery13,         &vQuery14,        &vQuery15}) {
    query->close();
  }
}

void TgData::CloseDB_CRV() { Corvane.close(); }

bool TgData::ConnectDB_Remote(const std::string& xDBConnector, const std::string& xHost, const std::string& xDBase,
                              const std::string& xUser, const std::string& xPswd) {
  // Unlike ConnectDB_CRV, the string is not kept in a global and no dialog is shown. gErrorMsg is
  // left as it was when the connection opens.
  const std::string connectionString = sfg_BuildConnectionStr(xDBConnector, xHost, xDBase, xUser, xPswd);
  try {
    RemoteDB.close();
    RemoteDB.setConnectionString(connectionString);
    RemoteDB.open();
  } catch (const std::exception& e) {
    gErrorMsg = std::string("RemoteDB Database Connection Error:\r") + platform::errorText(e);
    return false;
  }
  if (!RemoteDB.connected()) {
    gErrorMsg = "Database Connection Failed to : " + xDBase;
    return false;
  }
  return true;
}

void TgData::Close_Query_Remote() {
  for (auto* query : {&remLoadQuery1, &remUpdSQL, &remQryTrig, &remQuery1, &remQuery2, &remQuery3, &remQuery4,
                      &remQuery5, &remQuery6, &remQuery7, &remQuery8, &remQuery9, &remQuery10, &remQuery11,
                      &remQuery12}) {
    query->close();
  }
}

void TgData::CloseDB_Remote() { RemoteDB.close(); }

bool TgData::crv_ExecSQL(int xMemoNo) {
  // This run clears gErrorMsg first, saves the failing batch before the dialog, and empties
  // gErrorLogMsg after a commit. The report fills gErrorMsg after the dialog has emptied it, so
  // the caller can read the error text.
  const TBatchRun run{Corvane, vUpdSQL, "SQL/SQLError-Corvane.TXT", true, false, true,
                      [](const std::string& error, int memoNo) {
                        sfg_ErrorDlg("900001", "SQL Error on Command[" + std::to_string(memoNo) + "] : \r" + error,
                                     "DataCRV", "crv_ExecSQL");
                        gErrorMsg = error;
                      }};
  return ExecBatch(run, sfg_SQLBuffer(xMemoNo), xMemoNo);
}

bool TgData::rem_ExecSQL(int xMemoNo) {
  // Same as the store run, except that gErrorLogMsg is kept after a commit and the report does not
  // name the buffer number.
  const TBatchRun run{RemoteDB, remUpdSQL, "SQL/SQLError-RemoteDB.TXT", true, false, false,
                      [](const std::string& error, int) {
                        sfg_ErrorDlg("900001", "SQL Error on Command : \r" + error, "DataCRV", "rem_ExecSQL");
                        gErrorMsg = error;
                      }};
  return ExecBatch(run, sfg_SQLBuffer(xMemoNo), xMemoNo);
}

/*
 * Connects the till database from the [Local] globals, closes its queries, and runs the gSQL
 * buffer on it through ExecBatch.
 */
#include "foundation/DataTIL.h"

#include <exception>

#include "foundation/DataModules.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/system/Errors.h"

std::unique_ptr<TtData> tData;

bool TtData::ConnectDB_TIL() {
  gErrorMsg.clear();
  // The string is built from the gLoc values that sfg_ReadSysReg reads, and is kept in gLocString.
  gLocString = sfg_BuildConnectionStr(gLocConnector, gLocHost, gLocDBName, gLocUser, gLocPswd);
  try {
    CorvaneTILL.close();
    CorvaneTILL.setConnectionString(gLocString);
    CorvaneTILL.open();
  } catch (const std::exception& e) {
    sfg_ErrorDlg("999991", std::string("Database Connection Error:\r") + platform::errorText(e), "DataTIL",
                 "ConnectDB_TIL");
    gErrorMsg = std::string("TILL Database Connection Error:\r") + platform::errorText(e);
    return false;
  }
  // Unlike a raise during the open, this failure shows no dialog and only sets gErrorMsg.
  if (!CorvaneTILL.connected()) {
    gErrorMsg = "TILL Database Connection Failed: " + gLocDBName;
    return false;
  }
  return true;
}

bool TtData::Disconnect_TIL() {
  gErrorMsg.clear();
  try {
    CorvaneTILL.close();
    return true;
  } catch (const std::exception& e) {
    const std::string message = std::string("Disconnect from the TILL : Error:\r") + platform::errorText(e);
    sfg_ErrorDlg("999999", message, "DataTIL", "Disconnect_TIL");
    gErrorMsg = message;
    return false;
  }
}

void TtData::Close_Query_TIL() {
  for (auto* query : {&tUpdSQL, &tLoadQuery1, &tQuery1, &tQuery2, &tQuery3, &tQuery4, &tQuery5, &tQuery6, &tQuery7,
                      &tQuery8, &tQuery9, &tQuery10, &tQuery11, &tQuery12}) {
    query->close();
  }
}

void TtData::CloseDB_TIL() { CorvaneTILL.close(); }

bool TtData::til_ExecSQL() {
  // This run leaves gErrorMsg as it was and never sets it. It saves the failing batch before the
  // dialog, keeps gErrorLogMsg, and always drains buffer 1.
  const TBatchRun run{CorvaneTILL, tUpdSQL, "SQL/SQLError-TIL.TXT", false, false, false,
                      [](const std::string& error, int) {
                        sfg_ErrorDlg("900001", "SQL Error on Command : \r" + error, "DataTIL", "til_ExecSQL");
                      }};
  return ExecBatch(run, sfg_SQLBuffer(1), 1);
}

/*
 * Manages TcData's common database connection, built from the gCmn* settings, and runs SQL buffer
 * 1 on it. ConnectDB_Common keeps the connection string in gCmnString and reports failure through
 * sfg_ErrorDlg, with a suggestion in gErrorComment. ReConnect_Common rebuilds the string without
 * storing it. Disconnect_Common and CloseDB_Common close the connection, and Close_Query_Common
 * closes only the queries.
 */
#include "foundation/DataCMN.h"

#include <exception>

#include "foundation/DataModules.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/system/Errors.h"

std::unique_ptr<TcData> cData;

bool TcData::ConnectDB_Common() {
  gErrorMsg.clear();
  gCmnString = sfg_BuildConnectionStr(gCmnConnector, gCmnHost, gCmnDBName, gCmnUser, gCmnPswd);
  // Shared by both failure paths; gErrorComment is set before the dialog is raised.
  const auto report = [] {
    gErrorComment = ConnectSuggestion();
    sfg_ErrorDlg("999992", "Connection to the Common Database FAILED\r\r Database Name : " + gCmnDBName, "DataCMN",
                 "ConnectDB_Common");
  };
  try {
    CorvaneCommon.close();
    CorvaneCommon.setConnectionString(gCmnString);
    CorvaneCommon.open();
  } catch (const std::exception& e) {
    report();
    gErrorMsg = std::string("Common DB Connection Error: ") + platform::errorText(e);
    return false;
  }
  // A connection that is still closed after open() is treated like a thrown error.
  if (!CorvaneCommon.connected()) {
    report();
    gErrorMsg = "Common DB Connection Failes";
    return false;
  }
  return true;
}

bool TcData::ReConnect_Common() {
  gErrorMsg.clear();
  try {
    CorvaneCommon.close();
    CorvaneCommon.setConnectionString(
        sfg_BuildConnectionStr(gCmnConnector, gCmnHost, gCmnDBName, gCmnUser, gCmnPswd));
    CorvaneCommon.open();
  } catch (const std::exception& e) {
    sfg_ErrorDlg("999991", std::string("Common DB Connection Error: \r\r") + platform::errorText(e), "DataCMN",
                 "ConnectDB_Common");
    gErrorMsg = std::string("Common DB Connection Error: ") + platform::errorText(e);
    return false;
  }
  // A reconnect that throws nothing but stays closed returns false without a message or dialog.
  return CorvaneCommon.connected();
}

// Returns false only when close throws.
bool TcData::Disconnect_Common() {
  try {
    CorvaneCommon.close();
    return true;
  } catch (const std::exception& e) {
    sfg_ErrorDlg("999991",
                 std::string("This machine is currently NOT CONNECTED to your Network\r\r") + platform::errorText(e),
                 "DataCMN", "ConnectDB_Common");
    return false;
  }
}

// Closes eight queries but leaves the connection itself open.
void TcData::Close_Query_Common() {
  for (auto* query :
       {&vcUpdSQL, &vcLoadQuery1, &vcUpdTemplate, &qryServices, &vcQuery1, &vcQuery2, &vcQuery3, &vcImages}) {
    query->close();
  }
}

void TcData::CloseDB_Common() { CorvaneCommon.close(); }

bool TcData::cmn_ExecSQL() {
  // Always runs buffer 1; on error the dialog comes first, then gErrorMsg is set to the error
  // text.
  const TBatchRun run{CorvaneCommon, vcUpdSQL, "SQL/SQLError-Common.TXT", false, true, false,
                      [](const std::string& error, int) {
                        sfg_ErrorDlg("900002", "SQL Error on Command : \r" + error, "DataCMN", "CommonSQL");
                        gErrorMsg = error;
                      }};
  return ExecBatch(run, sfg_SQLBuffer(1), 1);
}

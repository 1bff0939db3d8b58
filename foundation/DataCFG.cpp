/*
 * Opens the control and configuration connections of TcfgData and runs SQL batches on them. Both
 * connect methods share one helper; only the connection and the word naming it in gErrorMsg
 * differ. Both ExecSQL methods wrap their connection and its update query in a TBatchRun with the
 * config error file, then pass the chosen SQL buffer to ExecBatch. SQL errors are shown in a
 * dialog.
 */
#include "foundation/DataCFG.h"

#include <exception>

#include "foundation/DataModules.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/system/Errors.h"
#include "platform/ui/Presenter.h"

std::unique_ptr<TcfgData> cfgData;

namespace {

// Opens a control or configuration connection; kind names it in the failure texts.
bool connect(platform::db::Connection& connection, const std::string& kind, const std::string& xDBConnector,
             const std::string& xHost, const std::string& xDBase, const std::string& xUser,
             const std::string& xPswd) {
  // Cleared first, so a successful connect leaves gErrorMsg empty.
  gErrorMsg.clear();
  try {
    // Closing first lets a call reconnect an already open connection with the new string.
    connection.close();
    connection.setConnectionString(sfg_BuildConnectionStr(xDBConnector, xHost, xDBase, xUser, xPswd));
    connection.open();
  } catch (const std::exception& e) {
    gErrorMsg = kind + " Database Connection Error:\r" + platform::errorText(e);
    platform::ui::presenter().showMessageDialog(platform::ui::MessageKind::Error,
                                                std::string("Database Connection Error:\r") + platform::errorText(e));
    return false;
  }
  // An open that throws nothing but leaves the connection closed only sets gErrorMsg, with no
  // dialog.
  if (!connection.connected()) {
    gErrorMsg = kind + " Connection Failed: " + xDBase;
    return false;
  }
  return true;
}

}  // namespace

bool TcfgData::ConnectDB_CON(const std::string& xDBConnector, const std::string& xHost, const std::string& xDBase,
                             const std::string& xUser, const std::string& xPswd) {
  return connect(ControlDB, "Control", xDBConnector, xHost, xDBase, xUser, xPswd);
}

bool TcfgData::ConnectDB_CFG(const std::string& xDBConnector, const std::string& xHost, const std::string& xDBase,
                             const std::string& xUser, const std::string& xPswd) {
  return connect(ConfigDB, "Config", xDBConnector, xHost, xDBase, xUser, xPswd);
}

bool TcfgData::con_ExecSQL(int xMemoNo) {
  const TBatchRun run{ControlDB, conUpdSQL, "SQL/SQLError-Config.TXT", true, true, false,
                      [](const std::string& error, int) {
                        platform::ui::presenter().showMessageDialog(platform::ui::MessageKind::Error,
                                                                    "SQL Error on ControlDB\r" + error);
                      }};
  return ExecBatch(run, sfg_SQLBuffer(xMemoNo), xMemoNo);
}

bool TcfgData::cfg_ExecSQL(int xMemoNo) {
  const TBatchRun run{ConfigDB, cfgUpdSQL, "SQL/SQLError-Config.TXT", true, true, false,
                      [](const std::string& error, int) {
                        platform::ui::presenter().showMessageDialog(platform::ui::MessageKind::Error,
                                                                    "SQL Error on ConfigDB\r" + error);
                      }};
  return ExecBatch(run, sfg_SQLBuffer(xMemoNo), xMemoNo);
}

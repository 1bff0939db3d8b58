#pragma once

#include <memory>
#include <string>

#include "platform/db/Database.h"

// The suite's control and configuration databases; nothing in this service uses them.
class TcfgData {
 public:
  TcfgData() = default;
  TcfgData(const TcfgData&) = delete;
  TcfgData& operator=(const TcfgData&) = delete;

  platform::db::Connection ControlDB;
  platform::db::Connection ConfigDB;

  platform::db::Query conQuery1{ControlDB};
  platform::db::Query conQuery2{ControlDB};
  platform::db::Query conQuery3{ControlDB};
  platform::db::Query conLoadQuery1{ControlDB};
  platform::db::Query conUpdSQL{ControlDB};

  platform::db::Query cfgQuery1{ConfigDB};
  platform::db::Query cfgQuery2{ConfigDB};
  platform::db::Query cfgQuery3{ConfigDB};
  platform::db::Query cfgLoadQuery1{ConfigDB};
  platform::db::Query cfgUpdSQL{ConfigDB};

  bool ConnectDB_CON(const std::string& xDBConnector, const std::string& xHost, const std::string& xDBase,
                     const std::string& xUser, const std::string& xPswd);
  bool ConnectDB_CFG(const std::string& xDBConnector, const std::string& xHost, const std::string& xDBase,
                     const std::string& xUser, const std::string& xPswd);

  // Run SQL batch buffer 1 (gSQL) or gSQL2 on the control or configuration
  // connection in one transaction; the buffer is emptied.
  bool con_ExecSQL(int xMemoNo);
  bool cfg_ExecSQL(int xMemoNo);
};

extern std::unique_ptr<TcfgData> cfgData;

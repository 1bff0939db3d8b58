#pragma once

#include <memory>

#include "platform/db/Database.h"

// The suite's common database: its connection and fixed queries.
class TcData {
 public:
  TcData() = default;
  TcData(const TcData&) = delete;
  TcData& operator=(const TcData&) = delete;

  platform::db::Connection CorvaneCommon;

  platform::db::Query vcQuery1{CorvaneCommon};
  platform::db::Query vcQuery2{CorvaneCommon};
  platform::db::Query vcQuery3{CorvaneCommon};
  platform::db::Query vcLoadQuery1{CorvaneCommon};
  platform::db::Query vcUpdSQL{CorvaneCommon};
  platform::db::Query vcUpdTemplate{CorvaneCommon};
  platform::db::Query vcImages{CorvaneCommon};
  platform::db::Query qryServices{CorvaneCommon};

  // Opens the common connection from the [Common] values of the machine
  // configuration file; the string is kept in gCmnString.
  bool ConnectDB_Common();
  bool ReConnect_Common();
  bool Disconnect_Common();
  void Close_Query_Common();
  void CloseDB_Common();

  // Runs gSQL on the common connection in one transaction; gSQL is emptied.
  bool cmn_ExecSQL();
};

extern std::unique_ptr<TcData> cData;

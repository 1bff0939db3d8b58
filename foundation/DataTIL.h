#pragma once

#include <memory>

#include "platform/db/Database.h"

// The till database of the suite; this service only closes its queries.
class TtData {
 public:
  TtData() = default;
  TtData(const TtData&) = delete;
  TtData& operator=(const TtData&) = delete;

  platform::db::Connection CorvaneTILL;

  platform::db::Query tUpdSQL{CorvaneTILL};
  platform::db::Query tLoadQuery1{CorvaneTILL};
  platform::db::Query tQuery1{CorvaneTILL};
  platform::db::Query tQuery2{CorvaneTILL};
  platform::db::Query tQuery3{CorvaneTILL};
  platform::db::Query tQuery4{CorvaneTILL};
  platform::db::Query tQuery5{CorvaneTILL};
  platform::db::Query tQuery6{CorvaneTILL};
  platform::db::Query tQuery7{CorvaneTILL};
  platform::db::Query tQuery8{CorvaneTILL};
  platform::db::Query tQuery9{CorvaneTILL};
  platform::db::Query tQuery10{CorvaneTILL};
  platform::db::Query tQuery11{CorvaneTILL};
  platform::db::Query tQuery12{CorvaneTILL};

  // Opens the till connection from the [Local] values; the string is kept in gLocString.
  bool ConnectDB_TIL();
  bool Disconnect_TIL();
  void Close_Query_TIL();
  void CloseDB_TIL();

  // Runs gSQL on the till connection in one transaction; gSQL is emptied.
  bool til_ExecSQL();
};

extern std::unique_ptr<TtData> tData;

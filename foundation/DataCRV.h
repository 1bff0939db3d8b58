/*
 * Holds the store connection Corvane, a second store connection RemoteDB, and the fixed queries
 * bound to each of them. Every query takes its connection by reference when it is constructed.
 * Because the connections are declared first, they are built before every query and destroyed
 * after it. The methods open and close the two connections, close groups of queries, and run the
 * gSQL or gSQL2 batch through ExecBatch.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/db/Database.h"

// The store database being processed and a second store connection, with
// their fixed queries.
class TgData {
 public:
  TgData() = default;
  // Copying is deleted because each query keeps a reference to a connection of this object.
  TgData(const TgData&) = delete;
  TgData& operator=(const TgData&) = delete;

  platform::db::Connection Corvane;
  platform::db::Connection RemoteDB;

  // This is the executor of crv_ExecSQL. ExecBatch closes it and replaces its SQL on every run,
  // and Close_Query_CRV does not close it.
  platform::db::Query vUpdSQL{Corvane};
  platform::db::Query vLoadQuery1{Corvane};
  platform::db::Query vLoadQuery2{Corvane};
  platform::db::Query vQuery1{Corvane};
  platform::db::Query vQuery2{Corvane};
  platform::db::Query vQuery3{Corvane};
  platform::db::Query vQuery4{Corvane};
  platform::db::Query vQuery5{Corvane};
  platform::db::Query vQuery6{Corvane};
  platform::db::Query vQuery7{Corvane};
  platform::db::Query vQuery8{Corvane};
  platform::db::Query vQuery9{Corvane};
  platform::db::Query vQuery10{Corvane};
  platform::db::Query vQuery11{Corvane};
  platform::db::Query vQuery12{Corvane};
  platform::db::Query vQuery13{Corvane};
  platform::db::Query vQuery14{Corvane};
  platform::db::Query vQuery15{Corvane};
  platform::db::Query vMstQuery1{Corvane};
  platform::db::Query vMstQuery2{Corvane};
  platform::db::Query vQryTrig{Corvane};
  platform::db::Query vDebMstQuery{Corvane};
  platform::db::Query vDebBalQuery{Corvane};
  platform::db::Query qryRebMst{Corvane};
  platform::db::Query qryRebDet{Corvane};
  platform::db::Query qryRebProd{Corvane};
  platform::db::Query qryRebDept{Corvane};
  platform::db::Query qryRebBrch{Corvane};
  platform::db::Query qryRebVariant{Corvane};
  platform::db::Query qryRebCategory{Corvane};
  platform::db::Query qryBulk{Corvane};
  platform::db::Query qryPreAudit{Corvane};
  platform::db::Query qryPostAudit{Corvane};
  platform::db::Query qryImages{Corvane};
  platform::db::Query qryPostGL{Corvane};
  platform::db::Query qryCO{Corvane};
  platform::db::Query qryBranch{Corvane};
  platform::db::Query qryDealTallyHdr{Corvane};
  platform::db::Query qryDealTallyProd{Corvane};
  platform::db::Query qryDealTallyDet{Corvane};
  platform::db::Query qryDealStructHdr{Corvane};
  platform::db::Query qryDealStructDet{Corvane};
  platform::db::Query qryDealFixedHdr{Corvane};
  platform::db::Query qryDealFixedDet{Corvane};
  platform::db::Query qryDealProd{Corvane};
  platform::db::Query qryDealDept{Corvane};
  platform::db::Query qryDealVariant{Corvane};
  platform::db::Query qryDealCategory{Corvane};
  // vUpdTemplate, vqrySerials, qrySTKBalFix and qryOrvanta are not in the list that
  // Close_Query_CRV closes.
  platform::db::Query vUpdTemplate{Corvane};
  platform::db::Query vqrySerials{Corvane};
  platform::db::Query qrySTKBalFix{Corvane};
  platform::db::Query qryOrvanta{Corvane};
  // In-memory data sets of other programs of the suite; never filled here.
  platform::db::Query cds01{Corvane};
  platform::db::Query cds02{Corvane};
  platform::db::Query cds03{Corvane};
  platform::db::Query cds04{Corvane};
  platform::db::Query cds05{Corvane};

  platform::db::Query remLoadQuery1{RemoteDB};
  // This is the executor of rem_ExecSQL, and ExecBatch prepares it afresh on every run.
  platform::db::Query remUpdSQL{RemoteDB};
  platform::db::Query remQryTrig{RemoteDB};
  platform::db::Query remQuery1{RemoteDB};
  platform::db::Query remQuery2{RemoteDB};
  platform::db::Query remQuery3{RemoteDB};
  platform::db::Query remQuery4{RemoteDB};
  platform::db::Query remQuery5{RemoteDB};
  platform::db::Query remQuery6{RemoteDB};
  platform::db::Query remQuery7{RemoteDB};
  platform::db::Query remQuery8{RemoteDB};
  platform::db::Query remQuery9{RemoteDB};
  platform::db::Query remQuery10{RemoteDB};
  platform::db::Query remQuery11{RemoteDB};
  platform::db::Query remQuery12{RemoteDB};
  // This query is not among those that Close_Query_Remote closes.
  platform::db::Query remQueryImages{RemoteDB};

  // Opens the store connection; the string is kept in gCrvString. On failure
  // reports it and leaves the reason in gErrorMsg.
  bool ConnectDB_CRV(const std::string& xDBConnector, const std::string& xHost, const std::string& xDBase,
                     const std::string& xUser, const std::string& xPswd);
  // Closes the store connection. If the close raises, it shows the error, leaves the text in
  // gErrorMsg and returns false.
  bool Disconnect_CRV();
  void Close_Query_CRV();
  // Closes without catching, so an error from the close reaches the caller.
  void CloseDB_CRV();

  // Opens the second store connection, closing it first. It shows nothing, and on failure it only
  // sets gErrorMsg.
  bool ConnectDB_Remote(const std::string& xDBConnector, const std::string& xHost, const std::string& xDBase,
                        const std::string& xUser, const std::string& xPswd);
  void Close_Query_Remote();
  void CloseDB_Remote();

  // Runs SQL batch buffer 1 (gSQL) or, for any other number, gSQL2 on the
  // store connection in one transaction; the buffer is emptied.
  bool crv_ExecSQL(int xMemoNo);
  // As crv_ExecSQL, on the second store connection.
  bool rem_ExecSQL(int xMemoNo);
};

// CreateDataModules fills this pointer and FreeDataModules resets it.
extern std::unique_ptr<TgData> gData;

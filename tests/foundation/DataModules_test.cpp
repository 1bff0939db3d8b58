/*
 * Tests the lifetime of the five data modules, the till module's connect path, and the control and
 * config connections in cfgData. CreateDataModules must give five non-null module pointers whose
 * connections all start closed, and FreeDataModules must null all of them. An empty till.db file
 * is the target for every successful connect here. missing.db forces a failure, and the resulting
 * report or message dialog is checked against openError of the same string.
 */
#include "foundation/DataModules.h"

#include <gtest/gtest.h>

#include <fstream>

#include "foundation/DataCFG.h"
#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/DataSYS.h"
#include "foundation/DataTIL.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/db/Database.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::openError;

using platform::ui::MessageKind;
using platform::ui::RecordingPresenter;


class DataModules : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDataModules();
    // An empty SQLite file suffices, as these tests only open it or select a constant.
    std::ofstream(dir.path() + "till.db").close();
  }
  void TearDown() override {
    FreeDataModules();
    for (auto* s : {&gErrorMsg, &gErrorComment, &gLocString, &gLocConnector, &gLocHost, &gLocDBName}) s->clear();
  }
  testsupport::TempDir dir;
};

TEST_F(DataModules, CreatedClosedAndFreed) {
  ASSERT_TRUE(cfgData && cData && gData && sData && tData);
  EXPECT_FALSE(cData->CorvaneCommon.connected());
  EXPECT_FALSE(gData->Corvane.connected());
  EXPECT_FALSE(gData->RemoteDB.connected());
  EXPECT_FALSE(tData->CorvaneTILL.connected());
  EXPECT_FALSE(cfgData->ControlDB.connected());
  EXPECT_FALSE(cfgData->ConfigDB.connected());
  // Freeing here and again in TearDown is expected to be harmless.
  FreeDataModules();
  EXPECT_FALSE(cfgData || cData || gData || sData || tData);
}

TEST_F(DataModules, TillConnectDisconnectAndClose) {
  gLocConnector = testsupport::kSqliteConnector;
  gLocHost = dir.path();
  gLocDBName = "till.db";
  gErrorMsg = "left over";
  ASSERT_TRUE(tData->ConnectDB_TIL());
  // The till string is built from the gLoc* values with empty user and password.
  EXPECT_EQ(gLocString, sfg_BuildConnectionStr("SQLite", dir.path(), "till.db", "", ""));
  EXPECT_EQ(gErrorMsg, "");
  tData->tLoadQuery1.addSQL("SELECT 1 AS One");
  tData->tLoadQuery1.open();
  tData->Close_Query_TIL();
  EXPECT_FALSE(tData->tLoadQuery1.active());
  EXPECT_TRUE(tData->Disconnect_TIL());
  // A second disconnect on the already closed connection is still true.
  EXPECT_TRUE(tData->Disconnect_TIL());
  EXPECT_FALSE(tData->CorvaneTILL.connected());

  gLocDBName = "missing.db";
  const std::string error = openError(sfg_BuildConnectionStr("SQLite", dir.path(), "missing.db", "", ""));
  EXPECT_FALSE(tData->ConnectDB_TIL());
  ASSERT_EQ(testsupport::presenter().shown.size(), 1u);
  const auto& report = testsupport::presenter().shown[0].report;
  EXPECT_EQ(report.errorNo, "999991");
  EXPECT_EQ(report.message, "\rDatabase Connection Error:\r" + error);
  // The displayed message has no TILL prefix while gErrorMsg has one, and showComments is off, so
  // no suggestion appears.
  EXPECT_FALSE(report.showComments);
  EXPECT_EQ(report.prgName, "DataTIL");
  EXPECT_EQ(report.routine, "ConnectDB_TIL");
  EXPECT_EQ(gErrorMsg, "TILL Database Connection Error:\r" + error);
  EXPECT_EQ(gLocString, sfg_BuildConnectionStr("SQLite", dir.path(), "missing.db", "", ""));
}

TEST_F(DataModules, ControlAndConfigConnectShowAMessageDialogOnFailure) {
  struct Case {
    const char* kind;
    // Member pointers let one loop run the same checks for ConnectDB_CON with ControlDB and for
    // ConnectDB_CFG with ConfigDB.
    bool (TcfgData::*connect)(const std::string&, const std::string&, const std::string&, const std::string&,
                              const std::string&);
    platform::db::Connection TcfgData::*connection;
  } cases[] = {{"Control", &TcfgData::ConnectDB_CON, &TcfgData::ControlDB},
               {"Config", &TcfgData::ConnectDB_CFG, &TcfgData::ConfigDB}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    testsupport::presenter().clear();
    gErrorMsg = "left over";
    EXPECT_TRUE(((*cfgData).*c.connect)("SQLite", dir.path(), "till.db", "", ""));
    EXPECT_TRUE(((*cfgData).*c.connection).connected());
    EXPECT_EQ(gErrorMsg, "");

    const std::string error = openError(sfg_BuildConnectionStr("SQLite", dir.path(), "missing.db", "", ""));
    EXPECT_FALSE(((*cfgData).*c.connect)("SQLite", dir.path(), "missing.db", "", ""));
    EXPECT_EQ(gErrorMsg, std::string(c.kind) + " Database Connection Error:\r" + error);
    ASSERT_EQ(testsupport::presenter().shown.size(), 1u);
    const auto& shown = testsupport::presenter().shown[0];
    // These connects show an error message dialog rather than a report; its text is gErrorMsg
    // without the kind prefix.
    EXPECT_EQ(shown.kind, RecordingPresenter::Kind::MessageDialog);
    EXPECT_EQ(shown.messageKind, MessageKind::Error);
    EXPECT_EQ(shown.text, "Database Connection Error:\r" + error);
  }
}

}  // namespace

/*
 * Tests sli_ServerLogIn and its separate steps against SQLite stores seeded for one company,
 * branch and user. The fixture builds a common and a store database in a temporary folder,
 * connects the data modules, resets the log-in globals and clears the recording presenter before
 * each run. Tests check the globals a log-in sets, the SQL text each query last held, what the
 * presenter showed and what the store holds afterwards. A failure either returns false with
 * gErrorMsg and presenter entries, or throws a platform error to the caller, and every path must
 * leave the listed queries closed.
 */
#include "foundation/SysServiceLogIn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/DataModules.h"
#include "foundation/DataTIL.h"
#include "foundation/SysFuncCorvane.h"
#include "foundation/SysFuncGlobal.h"
#include "foundation/SysLoadData.h"
#include "platform/db/Database.h"
#include "platform/system/Errors.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LoginSeed.h"
#include "tests/support/TestSupport.h"

namespace {

using Kind = platform::ui::RecordingPresenter::Kind;
using Lines = std::vector<std::string>;

// Store 01/001 that PELDRA may log in to on 2025/02/16 (periods 1 to 3 are
// January to March, March closed), the common database with the parameter
// definitions, and a program folder with its SQL folder.
class ServerLogIn : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data modules must exist before ConnectDB_Common is called through cData; TearDown frees
    // them again.
    CreateDataModules();
    gEXEPath = dir.path();
    std::filesystem::create_directory(dir.path() + "SQL");
    gSuite = "CORVANE";
    gCmnConnector = testsupport::kSqliteConnector;
    gCmnHost = dir.path();
    gCmnDBName = "common.db";
    testsupport::createDatabase(dir.path(), "common.db", "common");
    testsupport::seedParamDefinitions(dir.path() + "common.db");
    // A failed common connection stops the test here, before any store is built.
    ASSERT_TRUE(cData->ConnectDB_Common());
    freshStore();
  }
  void TearDown() override {
    FreeDataModules();
    // Globals and collected SQL are cleared so nothing carries into the next test.
    gEXEPath.clear();
    gSuite.clear();
    gErrorMsg.clear();
    sfg_ClearSQL();
  }

  // A new store with the seeded rows plus sql, and the service's state before a log-in.
  void freshStore(const std::string& sql = "") {
    // The service's store connection is closed before the store file is created again, and it is
    // reconnected below.
    gData->Corvane.close();
    testsupport::createDatabase(dir.path(), "store.db", "store");
    testsupport::seedLoginStore(storePath());
    // Extra SQL runs after the seed and before the connection, so a case can update, delete or
    // drop seeded rows and tables.
    if (!sql.empty()) store(sql);
    ASSERT_TRUE(gData->ConnectDB_CRV(testsupport::kSqliteConnector, dir.path(), "store.db", "", ""));
    // These reset the log-in's inputs and empty gCO, gBranch and gAP, so a test can tell how far a
    // log-in got; FailedServerDateReachesTheCaller relies on this with gBranch and gAP.
    gUserCode = "PELDRA";
    sli_DBDefCO = "01";
    sli_DBDefBranch = "001";
    gCO.clear();
    gBranch.clear();
    gAP = 0;
    sfcrv_InitSystem();
    // Cleared last, so only the log-in's own boxes and reports are recorded.
    testsupport::presenter().clear();
  }

  std::string storePath() const { return dir.path() + "store.db"; }
  void store(const std::string& sql) { testsupport::runSql(storePath(), sql); }
  // Reads through its own connection to store.db and puts "|" after every value of every row; for
  // example, a row holding N and Y gives "N|Y|".
  std::string storeText(const std::string& sql) {
    platform::db::Connection connection;
    connection.setConnectionString("Provider=SQLite;Initial Catalog=store.db;Data Source=" + dir.path() + ";");
    connection.open();
    const auto result = connection.select(sql);
    std::string out;
    for (const auto& row : result.rows) {
      for (const auto& value : row) out += value.text + "|";
    }
    return out;
  }

  // Every log-in path, failing ones included, must leave all ten of these queries inactive.
  static void expectQueriesClosed() {
    for (auto* query : {&cData->vcLoadQuery1, &cData->vcQuery1, &cData->vcQuery2, &cData->vcQuery3, &gData->vLoadQuery1,
                        &gData->vQuery1, &gData->vQuery2, &gData->vQuery3, &gData->vQuery4, &tData->tLoadQuery1}) {
      EXPECT_FALSE(query->active());
    }
  }

  testsupport::TempDir dir;
  // 10:30 on 2025/02/16 falls inside period 2, which runs from 2025/02/01 to 2025/02/28.
  testsupport::FixedClock clock{2025, 2, 16, 10, 30, 0};
};

TEST_F(ServerLogIn, SucceedsWithItsGlobals) {
  store(
      "UPDATE SysUser SET UserName = 'Service User', DefWH = 'WH1', AllowCash = 'Y', TenderType4 = 'T4', "
      "LimitCash = 150.5, LimitTenderType4 = 9.25, TenderForm1 = 'F1', AllowViewProfit = 'N', SuperCardNo = 'S9';"
      "INSERT INTO POSCOFTillMst VALUES ('01', '001', 'PELDRA', 'C01', 'Cash Office');"
      "INSERT INTO SysTax VALUES (1, 'V1', 'Standard', 15, '2025/01/01', '2025/12/31');");
  // Set to 0 so that the 2 expected after the log-in shows the value was loaded from the
  // parameters.
  gCostDecimal = 0;

  ASSERT_TRUE(sli_ServerLogIn());

  EXPECT_EQ(gErrorMsg, "");
  EXPECT_TRUE(testsupport::presenter().shown.empty());
  EXPECT_EQ(sli_UserCode, "PELDRA");
  EXPECT_EQ(sli_UserPswd, "PELDRA");
  EXPECT_EQ(gUserCode, "PELDRA");
  EXPECT_EQ(gUserLogInCode, "PELDRA");
  EXPECT_EQ(gUserPswd, "PELDRA");
  EXPECT_EQ(gUserGroup, "ADMIN");
  EXPECT_EQ(gUserName, "Service User");
  EXPECT_EQ(sli_UDefCO, "01");
  EXPECT_EQ(sli_UDefBranch, "001");
  EXPECT_EQ(gDefWH, "WH1");
  EXPECT_EQ(gAllowCash, "Y");
  EXPECT_EQ(gTenderType4, "T4");
  EXPECT_EQ(gLimitCash, 150.5);
  EXPECT_EQ(gLimitTenderType4, 9.25);
  EXPECT_EQ(gLimitVouchers, 0.0);
  EXPECT_EQ(gTenderForm1, "F1");
  EXPECT_EQ(gAllowViewProfit, "N");
  EXPECT_EQ(gSuperCardNo, "S9");
  EXPECT_EQ(gDefaultPrinter, "Generic / Text Only");
  EXPECT_EQ(gCOFTillNo, "C01");
  EXPECT_EQ(gCOFName, "Cash Office");
  EXPECT_EQ(gCO, "01");
  EXPECT_EQ(gBranch, "001");
  EXPECT_EQ(gCmbCO, "01");
  EXPECT_EQ(gCmbBranch, "001");
  EXPECT_EQ(gCOName, "Company 01");
  EXPECT_EQ(gBRName, "Branch 001");
  EXPECT_EQ(gAP, 2);
  EXPECT_EQ(gAPFrom, "2025/02/01");
  EXPECT_EQ(gAPTo, "2025/02/28");
  // No SysBRShare row was added here, and each shared-branch global holds the log-in branch 001.
  for (const auto* shared : {&gStkBranch, &gCrdBranch, &gDebBranch, &gGlgBranch, &gPurBranch, &gVIPBranch}) {
    EXPECT_EQ(*shared, "001");
  }
  EXPECT_EQ(gCostDecimal, 2);
  EXPECT_EQ(gGLSubAcc, "N");
  EXPECT_EQ(gGLAccLen, 4);
  EXPECT_EQ(gGLSubAccLen, 0);
  EXPECT_EQ(gCOBankName, "Store Bank");
  EXPECT_EQ(gCOBranchCode, "250655");
  EXPECT_EQ(gCOAccNo, "62000000001");
  EXPECT_EQ(sfcrv_GetParam("CO", 76), "CASH");
  // The 15 percent rate from SysTax appears in the grid formatted with two decimals.
  EXPECT_EQ(grdVATRate->cell(2, 1), "15.00");
  expectQueriesClosed();

  // The last text each query was given.
  EXPECT_EQ(gData->vQuery1.sql(), (Lines{"SELECT * FROM POSCOFTillMst WITH (NOLOCK) ", " WHERE [CO] = '01'",
                                         " AND [Branch] = '001'", " AND [VisUser] = 'PELDRA'"}));
  EXPECT_EQ(gData->vQuery3.sql(),
            (Lines{"SELECT * FROM SysUserGroup WITH (NOLOCK) ", " WHERE [CO] = '01'", " AND [UserGroup] = 'ADMIN'"}));
  EXPECT_EQ(gData->vQuery4.sql(), (Lines{"SELECT * FROM SYSAP WITH (NOLOCK) ", " WHERE [CO] = '01'",
                                         " AND [FromDate] <= '2025/02/16'", " AND [ToDate] >= '2025/02/16'"}));
  // The bank lookup is the last use of vLoadQuery1, after the tax read; DefaultBank relies on this
  // order to tell whether the lookup ran.
  EXPECT_EQ(gData->vLoadQuery1.sql(),
            (Lines{"SELECT * FROM GLGBankMaster WITH (NOLOCK)", " WHERE [CO] = '01'", " AND [BankCode] = 'B01'"}));
}

TEST_F(ServerLogIn, StepQueryTexts) {
  // The steps run one at a time in the log-in's order, with the user code and password given by
  // hand instead of by the full log-in.
  sli_UserCode = sli_UserPswd = "PELDRA";
  ASSERT_TRUE(sli_VerifyUser());
  EXPECT_EQ(gData->vQuery3.sql().size(), 3u);
  ASSERT_TRUE(sli_VerifyUserCompany());
  // The company-access query is built as a single line, while the other steps keep each clause as
  // its own line.
  EXPECT_EQ(gData->vLoadQuery1.sql(),
            Lines{"SELECT * FROM SysUserComp WITH (NOLOCK)  WHERE [UserCode] = 'PELDRA' AND [CO] = '01' AND "
                  "[Branch] = '001'"});
  ASSERT_TRUE(sli_LoadCompany());
  EXPECT_EQ(gData->vLoadQuery1.sql(), (Lines{"SELECT * FROM SysCompany WITH (NOLOCK) ", " WHERE [CO] = '01'"}));
  ASSERT_TRUE(sli_LoadBranch());
  EXPECT_EQ(gData->vLoadQuery1.sql(),
            (Lines{"SELECT * FROM SysBranch WITH (NOLOCK) ", " WHERE [CO] = '01'", " AND [Branch] = '001'"}));
  ASSERT_TRUE(sli_SharedBranches());
  EXPECT_EQ(gData->vLoadQuery1.sql(),
            (Lines{"SELECT * FROM SysBRShare WITH (NOLOCK) ", " WHERE [CO] = '01'", " AND [BRANCH] = '001'"}));
  gCO = "01";
  // The previous-period query filters on gCO, which is given directly here. It takes periods at or
  // below 7 and lists them highest first.
  sld_GetPrevAP(7, 1);
  EXPECT_EQ(gData->vLoadQuery1.sql(), (Lines{"SELECT TOP(11) AP, FromDate, ToDate ", " FROM SysAP WITH (NOLOCK) ",
                                             " WHERE [CO] = '01'", " AND [AP] <= '7'", " ORDER BY [AP] DESC "}));
}

// The stored password and the presented code are compared trimmed, letter
// case counting; the log-in keeps the user code as the store holds it, and the
// next log-in presents that.
TEST_F(ServerLogIn, TakesTheStoredUserCode) {
  store("UPDATE SysUser SET UserPswd = ' peldra' || char(9);");
  gUserCode = "peldra";
  ASSERT_TRUE(sli_ServerLogIn());
  EXPECT_EQ(gUserCode, "PELDRA");
  EXPECT_EQ(sli_UserCode, "peldra");

  // Only the inputs this second attempt takes are checked, not its result.
  sli_ServerLogIn();
  EXPECT_EQ(sli_UserCode, "PELDRA");
  EXPECT_EQ(sli_UserPswd, "PELDRA");
}

// Each case breaks a fresh store with one SQL text, then expects the log-in to fail with the given
// gErrorMsg, exactly the given presenter entries and every query closed. Some failures leave
// gErrorMsg empty and show a box or report; others set gErrorMsg and show nothing.
TEST_F(ServerLogIn, FailuresWithTheirTexts) {
  struct Shown {
    Kind kind;
    const char* text;  // the box's text, or the report's code
    const char* message = "";
    const char* prgName = "SysLogIn";
    const char* routine = "";
  };
  struct Case {
    const char* sql;
    const char* errorMsg;
    std::vector<Shown> shown;
    const char* period2 = nullptr;  // APOpen and APActive of period 2 afterwards
  };
  // Status 'a' and ' A' both count as inactive, so status is matched without case folding or
  // trimming. With period 1 deleted, a closed period 2 is not reopened: a dialog reports no
  // earlier periods and the store keeps N|Y. A period that is open but inactive fails without any
  // update. When a trigger refuses the update, the report comes from crv_ExecSQL and the period
  // stays N|Y.
  const Case cases[] = {
      {"DELETE FROM SysUser;", "The User Code is INVALID", {}},
      {"UPDATE SysUserGroup SET CO = '02';", "User Group : [01] ADMIN for User : PELDRA WAS NOT FOUND", {}},
      {"UPDATE SysUser SET UserPswd = 'Peldra';", "", {{Kind::MessageBox, "Password is INVALID"}}},
      {"UPDATE SysUser SET Status = 'a';", "", {{Kind::MessageBox, "The User as marked as INACTIVE"}}},
      {"UPDATE SysUser SET Status = ' A';", "", {{Kind::MessageBox, "The User as marked as INACTIVE"}}},
      {"DELETE FROM SysUserComp;", "This User is NOT Allowed Access to :-\rCompany : 01 - Branch : 001", {}},
      {"DELETE FROM SysCompany;", "Company Data NOT FOUND for Company: 01", {}},
      {"DELETE FROM SysBranch;", "Branch Data NOT FOUND for Branch : [01] - 001", {}},
      {"DELETE FROM SYSAP WHERE AP = 2;", "Accounting Period NOT Defined for Date : 2025/02/16", {}},
      {"DELETE FROM SYSAP WHERE AP = 1; UPDATE SYSAP SET APOpen = 'N' WHERE AP = 2;",
       "Accounting Period for : 2025/02/16 is NOT OPEN",
       {{Kind::MessageDialog, "Accounting Periods NOT Defined for : 0 and After"}},
       "N|Y|"},
      {"UPDATE SYSAP SET APActive = 'N' WHERE AP = 2;", "Accounting Period for : 2025/02/16 is NOT ACTIVE", {}, "Y|N|"},
      {"UPDATE SYSAP SET APOpen = 'N' WHERE AP = 2;"
       "CREATE TRIGGER Locked BEFORE UPDATE ON SYSAP BEGIN SELECT RAISE(ABORT, 'periods are locked'); END;",
       "Accounting Period for : 2025/02/16 is NOT OPEN",
       {{Kind::ErrorReport, "900001", "SQL Error on Command[1] : ", "DataCRV", "crv_ExecSQL"}},
       "N|Y|"},
      {"DROP TABLE SysUser;",
       "",
       {{Kind::ErrorReport, "999999", "SQL Error reading Table: SysUser", "SysLogIn", "sli_VerifyUser"}}},
      {"DROP TABLE SysUserGroup;",
       "",
       {{Kind::ErrorReport, "999999", "SQL Error reading Table: SysUserGroup", "SysLogIn", "sli_VerifyUser"}}},
      {"DROP TABLE POSCOFTillMst;",
       "",
       {{Kind::ErrorReport, "999999", "SQL Error on Table: POSCOFTillMst :-", "SysLogIn", "sli_VerifyUser"}}},
      {"DROP TABLE SysUserComp;",
       "",
       {{Kind::ErrorReport, "999999", "SQL Error reading Table: SysUserComp", "SysLogIn", "sli_VerifyUserCompany"}}},
      {"DROP TABLE SysCompany;",
       "",
       {{Kind::ErrorReport, "999999", "SQL Error on Table: SysCompany:", "SysLogIn", "sli_LoadCompany"}}},
      {"DROP TABLE SysBranch;",
       "",
       {{Kind::ErrorReport, "999999", "SQL Error on Table: SysBranch:", "SysLogIn", "sli_LoadBranch"}}},
      {"DROP TABLE SYSAP;",
       "",
       {{Kind::ErrorReport, "500009", "SQL Error on Table: SYSAP :-", "SysLogIn", "sli_GetPeriod"}}},
      {"DROP TABLE SysBRShare;",
       "",
       {{Kind::ErrorReport, "500007", "SQL Error on Table: SysBRShare", "SysLogIn", "sli_SharedBranches"}}},
      // Parameters that could not be read fail the log-in with the report's text.
      {"DROP TABLE SYSGrpParam;",
       "SQL Error on Table: SYSGrpParam\rno such table: SYSGrpParam",
       {{Kind::ErrorReport, "800003", "SQL Error on Table: SYSGrpParam", "SysLoadParams", "par_LoadParam_UserGroup"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    freshStore(c.sql);
    EXPECT_FALSE(sli_ServerLogIn());
    EXPECT_EQ(gErrorMsg, c.errorMsg);
    expectQueriesClosed();
    const auto& shown = testsupport::presenter().shown;
    ASSERT_EQ(shown.size(), c.shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const auto& want = c.shown[i];
      ASSERT_EQ(shown[i].kind, want.kind);
      if (want.kind == Kind::ErrorReport) {
        EXPECT_EQ(shown[i].report.errorNo, want.text);
        // rfind at position 0 tests only that the message starts with a carriage return, the
        // expected text and another carriage return; the database's own error text after that is
        // not compared.
        EXPECT_EQ(shown[i].report.message.rfind("\r" + std::string(want.message) + "\r", 0), 0u)
            << shown[i].report.message;
        EXPECT_EQ(shown[i].report.prgName, want.prgName);
        EXPECT_EQ(shown[i].report.routine, want.routine);
      } else {
        EXPECT_EQ(shown[i].text, want.text);
        EXPECT_EQ(shown[i].messageKind, platform::ui::MessageKind::Error);
        if (want.kind == Kind::MessageBox) {
          EXPECT_EQ(shown[i].caption, "Corvane Log-in Process");
        }
      }
    }
    if (c.period2 != nullptr) {
      // Period 2 is read back to show whether the failed log-in changed it.
      EXPECT_EQ(storeText("SELECT APOpen, APActive FROM SYSAP WHERE AP = 2"), c.period2);
    }
  }
}

TEST_F(ServerLogIn, ClosedPeriodIsOpenedAndActivated) {
  // An APOpen of N, lowercase y or empty all count as not open. Each time, one UPDATE sets both
  // flags of period 2 to Y, and the other periods stay as seeded, with period 3 still N|N.
  for (const char* open : {"N", "y", ""}) {
    SCOPED_TRACE(open);
    freshStore(std::string("UPDATE SYSAP SET APOpen = '") + open + "', APActive = 'N' WHERE AP = 2;");
    ASSERT_TRUE(sli_ServerLogIn());
    EXPECT_EQ(gAP, 2);
    EXPECT_EQ(storeText("SELECT AP, APOpen, APActive FROM SYSAP ORDER BY AP"), "|Y|Y||Y|Y||N|N|");
    EXPECT_EQ(gData->vUpdSQL.sql(),
              Lines{"UPDATE SYSAP SET [Apactive] = 'Y',[Apopen] = 'Y' WHERE CO = '01' AND AP = '2' ;\r\n"});
    EXPECT_TRUE(testsupport::presenter().shown.empty());
  }
}

TEST_F(ServerLogIn, PeriodIncludesItsFirstAndLastDay) {
  // The first and the last day of February, both at 23:59:59, land in period 2, because the bounds
  // compare the date alone and include both ends.
  for (int day : {1, 28}) {
    SCOPED_TRACE(day);
    clock.set({2025, 2, day, 23, 59, 59});
    freshStore();
    ASSERT_TRUE(sli_ServerLogIn());
    EXPECT_EQ(gAP, 2);
  }
}

TEST_F(ServerLogIn, PreviousPeriod) {
  store(
      "DELETE FROM SYSAP;"
      "INSERT INTO SYSAP (CO, AP) VALUES ('01', 5), ('01', 6), ('01', 7), ('02', 9);");
  gCO = "01";
  struct Case {
    int ap, count, expected;
  } cases[] = {
      {7, 1, 6}, {5, 1, 0}, {7, 0, 7}, {8, 0, 7}, {9, 0, 7}, {7, 2, 5}, {4, 0, 0}, {7, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ap) + " less " + std::to_string(c.count));
    EXPECT_EQ(sld_GetPrevAP(c.ap, c.count), c.expected);
    EXPECT_FALSE(gData->vLoadQuery1.active());
  }
  EXPECT_TRUE(testsupport::presenter().shown.empty());

  // With the table gone the call returns 0 and shows one report, and it still leaves the query
  // closed.
  store("DROP TABLE SYSAP;");
  EXPECT_EQ(sld_GetPrevAP(7, 1), 0);
  const auto& shown = testsupport::presenter().shown;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].report.errorNo, "800011");
  EXPECT_EQ(shown[0].report.message.rfind("\rSQL Error on Table: SYSAP :-\r", 0), 0u);
  EXPECT_EQ(shown[0].report.prgName, "SysLoadData");
  EXPECT_EQ(shown[0].report.routine, "sld_GetPrevAP");
  EXPECT_FALSE(gData->vLoadQuery1.active());
}

TEST_F(ServerLogIn, SettingsFromParameters) {
  struct Case {
    const char* sql;
    const char* error;  // the conversion error raised, or ""
    int costDecimal;
    const char* subAcc;
    int accLen;
    int subAccLen;
  } cases[] = {
      {"", "", 2, "N", 4, 0},
      {"UPDATE SYSParameter SET ParamValue = '12' WHERE ParamNo = 40;", "", 7, "N", 4, 0},
      {"UPDATE SYSParameter SET ParamValue = '' WHERE ParamNo = 40;", "", 7, "N", 4, 0},
      {"UPDATE SYSParameter SET ParamValue = '   ' WHERE ParamNo = 40;", "", 7, "N", 4, 0},
      {"UPDATE SYSParameter SET ParamValue = ' 3' WHERE ParamNo = 40;", "", 3, "N", 4, 0},
      {"UPDATE SYSParameter SET ParamValue = 'A' WHERE ParamNo = 40;", "'A' is not a valid integer value", 7, "", 0, 0},
      {"INSERT INTO SYSParameter VALUES ('01', '', 'GLG', '', 28, '', ''),"
       " ('01', '', 'GLG', '', 29, '', ''), ('01', '', 'GLG', '', 30, '', '');",
       "", 2, "N", 4, 0},
      {"INSERT INTO SYSParameter VALUES ('01', '', 'GLG', '', 28, '', ' Y'),"
       " ('01', '', 'GLG', '', 29, '', ' 6'), ('01', '', 'GLG', '', 30, '', '$A');",
       "", 2, " Y", 6, 10},
      {"INSERT INTO SYSParameter VALUES ('01', '', 'GLG', '', 29, '', '6 ');", "'6 ' is not a valid integer value", 2,
       "", 0, 0},
      {"INSERT INTO SYSParameter VALUES ('01', '', 'GLG', '', 30, '', '-x');", "'-x' is not a valid integer value", 2,
       "", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    freshStore(c.sql);
    // Preset values show which globals the log-in writes. On a conversion error only gCostDecimal
    // is checked; its 2 in the parameter 29 and 30 cases shows parameter 40 was applied before the
    // failing read.
    gCostDecimal = 7;
    gGLSubAcc = "old";
    gGLAccLen = 99;
    gGLSubAccLen = 99;
    if (*c.error != '\0') {
      try {
        sli_ServerLogIn();
        ADD_FAILURE() << "no error";
      } catch (const platform::ConversionError& e) {
        EXPECT_STREQ(e.what(), c.error);
      }
      EXPECT_EQ(gCostDecimal, c.costDecimal);
      continue;
    }
    ASSERT_TRUE(sli_ServerLogIn());
    EXPECT_EQ(gCostDecimal, c.costDecimal);
    EXPECT_EQ(gGLSubAcc, c.subAcc);
    EXPECT_EQ(gGLAccLen, c.accLen);
    EXPECT_EQ(gGLSubAccLen, c.subAccLen);
  }
}

TEST_F(ServerLogIn, DefaultBank) {
  struct Case {
    const char* sql;
    const char* bankName;
    const char* lastQuery;     // first line of vLoadQuery1's last text
    const char* reportedCode;  // "" when nothing is shown
  } cases[] = {
      {"", "Store Bank", "SELECT * FROM GLGBankMaster WITH (NOLOCK)", ""},
      {"UPDATE SYSParameter SET ParamValue = '' WHERE ParamNo = 69;", "", "SELECT * FROM SysTax WITH (NOLOCK)", ""},
      {"UPDATE SYSParameter SET ParamValue = 'NOPE' WHERE ParamNo = 69;", "",
       "SELECT * FROM GLGBankMaster WITH (NOLOCK)", ""},
      {"DROP TABLE GLGBankMaster;", "", "SELECT * FROM GLGBankMaster WITH (NOLOCK)", "999999"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    freshStore(c.sql);
    gCOBankName = gCOBranchCode = gCOAccNo = "old";
    ASSERT_TRUE(sli_ServerLogIn());
    EXPECT_EQ(gErrorMsg, "");
    EXPECT_EQ(gCOBankName, c.bankName);
    EXPECT_EQ(gCOAccNo, *c.bankName != '\0' ? "62000000001" : "");
    EXPECT_EQ(gData->vLoadQuery1.sql().at(0), c.lastQuery);
    const auto& shown = testsupport::presenter().shown;
    if (*c.reportedCode == '\0') {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].report.errorNo, c.reportedCode);
      EXPECT_EQ(shown[0].report.message.rfind("\rSQL Error on Table: GLGBankMaster :-\r", 0), 0u);
      EXPECT_EQ(shown[0].report.routine, "sli_LoadDefaultBank");
    }
  }
}

TEST_F(ServerLogIn, SharedBranchesFromTheStoreRow) {
  // The row's empty StkBranch is copied as it stands, not replaced by the log-in branch.
  freshStore("INSERT INTO SysBRShare VALUES ('01', '001', '', 'C2', 'D2', 'G2', 'P2', 'V2');");
  ASSERT_TRUE(sli_ServerLogIn());
  EXPECT_EQ(gStkBranch, "");
  EXPECT_EQ(gCrdBranch, "C2");
  EXPECT_EQ(gDebBranch, "D2");
  EXPECT_EQ(gGlgBranch, "G2");
  EXPECT_EQ(gPurBranch, "P2");
  EXPECT_EQ(gVIPBranch, "V2");
}

TEST_F(ServerLogIn, TillOfTheUsersDefaultsAndPrinterAsStored) {
  // The till row is looked up by the user's own default company and branch, 02 and 009, while the
  // log-in itself still uses company 01. The printer of one space is kept untrimmed.
  freshStore(
      "UPDATE SysUser SET DefCO = '02', DefBranch = '009', DefaultPrinter = ' ';"
      "INSERT INTO POSCOFTillMst VALUES ('01', '001', 'PELDRA', 'C01', 'Store Till');"
      "INSERT INTO POSCOFTillMst VALUES ('02', '009', 'PELDRA', 'C09', 'Default Till');");
  ASSERT_TRUE(sli_ServerLogIn());
  EXPECT_EQ(gCOFTillNo, "C09");
  EXPECT_EQ(gCOFName, "Default Till");
  EXPECT_EQ(gDefaultPrinter, " ");
  EXPECT_EQ(gCO, "01");

  // With no till row at all, the till globals are emptied rather than left at their previous
  // value.
  freshStore("DELETE FROM POSCOFTillMst;");
  gCOFTillNo = gCOFName = "old";
  ASSERT_TRUE(sli_ServerLogIn());
  EXPECT_EQ(gCOFTillNo, "");
  EXPECT_EQ(gCOFName, "");
}

TEST_F(ServerLogIn, QuotesInsideCodesAreDoubled) {
  // A second set of rows with quotes in company, branch and user is seeded into the same store,
  // and the log-in's inputs point at it. The log-in gets through the bank lookup only if every
  // query doubles those quotes.
  testsupport::LoginStore other;
  other.co = "0'1";
  other.branch = "0'01";
  other.user = "O'NEIL";
  testsupport::seedLoginStore(storePath(), other);
  gUserCode = "O'NEIL";
  sli_DBDefCO = "0'1";
  sli_DBDefBranch = "0'01";
  ASSERT_TRUE(sli_ServerLogIn()) << gErrorMsg;
  EXPECT_EQ(gCO, "0'1");
  EXPECT_EQ(gBRName, "Branch 0'01");
  EXPECT_EQ(gAP, 2);
  EXPECT_EQ(gCOBankName, "Store Bank");
}

// These errors end the log-in at once and reach its caller.
TEST_F(ServerLogIn, ErrorsNotCaughtReachTheCaller) {
  // A non-numeric limit, a dropped column, parameter rows that cannot be converted and a
  // non-numeric tax rate each throw a platform::Error out of the log-in with nothing shown.
  const char* cases[] = {
      "UPDATE SysUser SET LimitCash = 'lots';",
      "ALTER TABLE SysUser DROP COLUMN DefaultPrinter;",
      "INSERT INTO SYSGrpParam VALUES ('01', 'ADMIN', 'x', 'v');",
      "INSERT INTO SYSParameter VALUES ('01', '001', 'SYS', '', 'x', '', 'v');",
      "INSERT INTO SysTax VALUES (1, 'V1', 'Bad', 'high', '', '');",
  };
  for (const char* sql : cases) {
    SCOPED_TRACE(sql);
    freshStore(sql);
    EXPECT_THROW(sli_ServerLogIn(), platform::Error);
    EXPECT_TRUE(testsupport::presenter().shown.empty());
  }
}

TEST_F(ServerLogIn, FailedServerDateReachesTheCaller) {
  // The common connection now points at a database that does not exist, so reading the server date
  // fails. That shows an SFG-007 report, and the text 'Not Found' then fails conversion to a date.
  cData->CorvaneCommon.close();
  cData->CorvaneCommon.setConnectionString("Provider=SQLite;Initial Catalog=gone.db;Data Source=" + dir.path() + ";");
  try {
    sli_ServerLogIn();
    ADD_FAILURE() << "no error";
  } catch (const platform::ConversionError& e) {
    EXPECT_STREQ(e.what(), "'Not Found' is not a valid date");
  }
  const auto& shown = testsupport::presenter().shown;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].report.errorNo, "SFG-007");
  EXPECT_EQ(gBranch, "001");  // the steps before the period ran
  EXPECT_EQ(gAP, 0);
}

}  // namespace

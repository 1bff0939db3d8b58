/*
 * Checks par_LoadParameters, which fills grdParams from the parameter definitions in the common
 * database and overlays values from the store database by company, branch, user group and module.
 * It also fills grdVATRate from the tax table. The ParamLoad fixture builds both SQLite databases
 * in a temporary folder, connects the data modules and clears the recording presenter. Its helpers
 * insert definition, value and group rows as SQL text. A grid row reads group|number|name|value,
 * and the tests check which level replaces which default, what is appended, the row order, and how
 * a failing step is reported or raised.
 */
#include "foundation/SysLoadParams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/DataModules.h"
#include "foundation/SysFuncCorvane.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/system/Errors.h"
#include "platform/system/Text.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestSupport.h"

namespace {

// value as an SQL string literal.
std::string literal(const std::string& value) { return platform::text::quoted(value); }

using Kind = platform::ui::RecordingPresenter::Kind;

// A store of company 01, branch 001, user group ADMIN, and the common
// database of suite CORVANE, both empty of rows.
class ParamLoad : public ::testing::Test {
 protected:
  // freshDatabases opens the common connection with no arguments, so its connector, host and file
  // name are set here first.
  void SetUp() override {
    CreateDataModules();
    gSuite = "CORVANE";
    gUserGroup = "ADMIN";
    gCmnConnector = testsupport::kSqliteConnector;
    gCmnHost = dir.path();
    gCmnDBName = "common.db";
    freshDatabases();
  }
  // Clears the shared globals so the next test starts with no suite, group or error text.
  void TearDown() override {
    FreeDataModules();
    gSuite.clear();
    gUserGroup.clear();
    gErrorMsg.clear();
  }

  // Both connections are closed before their files are recreated, so every call gives empty
  // tables. The presenter is cleared last, so only reports from the test's own load are counted.
  void freshDatabases() {
    gData->Corvane.close();
    cData->CorvaneCommon.close();
    testsupport::createDatabase(dir.path(), "store.db", "store");
    testsupport::createDatabase(dir.path(), "common.db", "common");
    ASSERT_TRUE(gData->ConnectDB_CRV(testsupport::kSqliteConnector, dir.path(), "store.db", "", ""));
    ASSERT_TRUE(cData->ConnectDB_Common());
    sfcrv_InitSystem();
    testsupport::presenter().clear();
  }

  void store(const std::string& sql) { testsupport::runSql(dir.path() + "store.db", sql); }
  void common(const std::string& sql) { testsupport::runSql(dir.path() + "common.db", sql); }

  void definition(const std::string& type, const std::string& modCode, int number, const std::string& name,
                  const std::string& value, const std::string& suite = "CORVANE") {
    // Columns: suite, type, module code, number, name, default value.
    common("INSERT INTO vcSysParmControl VALUES (" + literal(suite) + ", " + literal(type) + ", " + literal(modCode) +
           ", " + std::to_string(number) + ", " + literal(name) + ", " + literal(value) + ");");
  }
  // number is SQL text, so that a row can hold a number that is no integer.
  void value(const std::string& branch, const std::string& modCode, const std::string& number, const std::string& val,
             const std::string& name = "", const std::string& co = "01", const std::string& user = "") {
    // Columns: company, branch, module, user, number, name, value. A blank branch marks the
    // company level, and a non-blank user marks a user's own value.
    store("INSERT INTO SYSParameter VALUES (" + literal(co) + ", " + literal(branch) + ", " + literal(modCode) + ", " +
          literal(user) + ", " + number + ", " + literal(name) + ", " + literal(val) + ");");
  }
  // Columns: company, user group, number, value.
  void groupValue(const std::string& co, const std::string& group, const std::string& number, const std::string& val) {
    store("INSERT INTO SYSGrpParam VALUES (" + literal(co) + ", " + literal(group) + ", " + number + ", " +
          literal(val) + ");");
  }

  // Loads for company 01 and branch 001, the store the fixture stands for.
  bool load() { return par_LoadParameters("01", "001"); }

  // Data rows of a grid, cells joined by "|".
  static std::vector<std::string> rows(const platform::TextGrid& grid) {
    std::vector<std::string> out;
    // Row 0 holds the captions and is skipped.
    for (int row = 1; row < grid.rowCount(); ++row) {
      std::string line;
      for (int col = 0; col < grid.colCount(); ++col) line += (col > 0 ? "|" : "") + grid.cell(col, row);
      out.push_back(line);
    }
    return out;
  }

  testsupport::TempDir dir;
};

TEST_F(ParamLoad, DefinitionsInTheirOrderUnderTheirGroups) {
  // The stale fourth row shows that the grid is rebuilt, not appended to.
  grdParams->setRowCount(4);
  grdParams->setCell(0, 3, "OLD");
  definition("M", "SYS", 211, "Base URL", "d211");
  definition("C", "", 40, "Cost Decimals", "2");
  definition("B", "", 5, "Branch Name", "b");
  definition("U", "", 7, "User Param", "u");
  definition("c", "POS", 3, "Small c", "s");  // not a company parameter
  definition("M", " GLG ", 29, "Account Length", "4");
  definition("X", "VIP", 1, "Other Type", "o");
  definition("A", "", 1, "Blank Group", "x");  // first, blank group: replaced by the next
  definition("C", "", 41, "Other Suite", "z", "OTHER");

  EXPECT_TRUE(load());

  // Type B reads as BRANCH, C as CO and U as USER, and any other type reads as its module code
  // trimmed of blanks. So " GLG " shows as GLG, and a lower-case c falls back to POS. The row of
  // another suite is not loaded, and the blank-group row of type A is gone.
  EXPECT_EQ(rows(*grdParams), (std::vector<std::string>{
                                  "BRANCH|5|Branch Name|b",
                                  "CO|40|Cost Decimals|2",
                                  "POS|3|Small c|s",
                                  "GLG|29|Account Length|4",
                                  "SYS|211|Base URL|d211",
                                  "USER|7|User Param|u",
                                  "VIP|1|Other Type|o",
                              }));
  // The definition query keeps its SQL lines after the load, and both load queries must be closed
  // afterwards.
  EXPECT_EQ(cData->vcLoadQuery1.sql(),
            (std::vector<std::string>{"SELECT * FROM vcSysParmControl WITH (NOLOCK)", " WHERE [Suite] = 'CORVANE'",
                                      " ORDER BY [ParmType], [ModCode], [ParmNo] "}));
  EXPECT_FALSE(cData->vcLoadQuery1.active());
  EXPECT_FALSE(gData->vLoadQuery1.active());
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

TEST_F(ParamLoad, EachLevelReplacesOnlyTheDefaultOfItsGroup) {
  definition("B", "", 5, "Branch Name", "b");
  definition("C", "", 40, "Cost Decimals", "0");
  definition("M", "SYS", 211, "Base URL", "");
  definition("M", "SYS", 212, "User Name", "dflt");
  definition("U", "", 7, "User Param", "u");

  // A company-level value replaces the CO default of the same number (40 goes from "0" to "2") but
  // keeps the definition's name. Number 99 has no definition and is appended with its own name.
  value("", "", "40", "2", "Name Ignored");
  value("", "", "99", "x", "Extra");                   // no definition: appended with its name
  value("", "", "41", "user's", "", "01", "SOMEONE");  // a user's value: never loaded
  value("", "", "42", "other company", "", "02");
  value("001", "", "5", "b1");
  value("001", "", "40", "branch 40", "Br40");  // does not touch "CO" 40
  value("002", "", "6", "other branch");
  // Only group ADMIN of company 01 applies: 7 replaces the USER default and 8 is appended.
  groupValue("01", "ADMIN", "7", "u1");
  groupValue("01", "ADMIN", "8", "u8");  // appended with a blank name
  groupValue("01", "OTHER", "9", "other group");
  groupValue("02", "ADMIN", "10", "other company");
  // SYS reads branch 001 only. Numbers 0, -5 and 70000 have no definition and are appended in
  // numeric order.
  value("001", "SYS", "211", "http://x");
  value("", "SYS", "212", "company-wide");  // SYS loads the store's branch only
  value("001", "SYS", "0", "zero");
  value("001", "SYS", "-5", "negative");
  value("001", "SYS", "70000", "large");

  load();

  // Appended rows come after all defined rows, in the order company, branch, user group, module.
  EXPECT_EQ(rows(*grdParams), (std::vector<std::string>{
                                  "BRANCH|5|Branch Name|b1",
                                  "CO|40|Cost Decimals|2",
                                  "SYS|211|Base URL|http://x",
                                  "SYS|212|User Name|dflt",
                                  "USER|7|User Param|u1",
                                  "CO|99|Extra|x",
                                  "BRANCH|40|Br40|branch 40",
                                  "USER|8||u8",
                                  "SYS|-5||negative",
                                  "SYS|0||zero",
                                  "SYS|70000||large",
                              }));
  EXPECT_EQ(par_CO, "01");
  EXPECT_EQ(par_Branch, "001");
  // Lookup ignores the case of the module code, so "sys" finds the SYS row.
  EXPECT_EQ(sfcrv_GetParam("sys", -5), "negative");
  EXPECT_TRUE(testsupport::presenter().shown.empty());
}

TEST_F(ParamLoad, ModulesLoadBranchOrCompanyWideValues) {
  struct Case {
    const char* modCode;
    bool loaded;
    bool companyWide;
  } cases[] = {
      {"CRD", true, true},  {"DEB", true, false}, {"GLG", true, true},  {"GSM", true, true},  {"STK", true, false},
      {"POS", true, false}, {"PUR", true, false}, {"REP", true, false}, {"UTL", true, false}, {"COF", true, false},
      {"SYS", true, false}, {"TIL", true, false}, {"VIP", true, false}, {"SVR", true, false}, {"ZZZ", false, false},
  };
  // Each module gets number 100 at company level and 101 at branches 001 and 002, to show which
  // level it reads.
  for (const auto& c : cases) {
    definition("M", c.modCode, 100, "Wide", "d100");
    definition("M", c.modCode, 101, "Branch", "d101");
    value("", c.modCode, "100", "wide");
    value("001", c.modCode, "101", "branch");
    value("002", c.modCode, "101", "other branch");
  }

  load();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.modCode);
    // CRD, GLG and GSM read company-wide values, and the other eleven loaded modules read branch
    // 001. ZZZ is unknown to the loader and keeps both defaults.
    EXPECT_EQ(sfcrv_GetParam(c.modCode, 100), c.loaded && c.companyWide ? "wide" : "d100");
    EXPECT_EQ(sfcrv_GetParam(c.modCode, 101), c.loaded && !c.companyWide ? "branch" : "d101");
  }
  EXPECT_EQ(sfcrv_GetParam("CO", 100), "");
  // The header plus two defined rows per module gives 1 + 2*15 = 31, so no value of branch 002 or
  // of ZZZ was appended.
  EXPECT_EQ(grdParams->rowCount(), 1 + 2 * 15);
}

TEST_F(ParamLoad, TwoDefinitionsOfOneNumberTakeTheValueInTheFirst) {
  definition("C", "A", 40, "First", "first");
  definition("C", "B", 40, "Second", "second");
  value("", "", "40", "2");

  load();

  // The value for 40 lands in the first row with that number, while sfcrv_GetParam returns the
  // second row's default.
  EXPECT_EQ(rows(*grdParams), (std::vector<std::string>{"CO|40|First|2", "CO|40|Second|second"}));
  EXPECT_EQ(sfcrv_GetParam("CO", 40), "second");
}

TEST_F(ParamLoad, TaxRatesWithTwoDecimals) {
  grdVATRate->setRowCount(5);
  grdVATRate->setCell(0, 4, "OLD");
  // Rows load in key order. Key 1 has a blank code and is overwritten by key 2, so V2 comes first.
  store(
      "INSERT INTO SysTax VALUES (3, 'V3', 'Rounded', 9.999, '2025/01/01', '2025/12/31');"
      "INSERT INTO SysTax VALUES (1, '', 'Blank Code', 15, '', '');"  // row 1, replaced by the next
      "INSERT INTO SysTax VALUES (2, 'V2', 'Standard', 15.5, '2025/01/01', '2025/12/31');"
      "INSERT INTO SysTax VALUES (4, 'V4', NULL, NULL, NULL, NULL);");

  load();

  // Rates show two rounded decimals, so 9.999 reads "10.00". A NULL rate reads "0.00", and NULL
  // texts read as empty.
  EXPECT_EQ(rows(*grdVATRate), (std::vector<std::string>{
                                   "V2|Standard|15.50|2025/01/01|2025/12/31",
                                   "V3|Rounded|10.00|2025/01/01|2025/12/31",
                                   "V4||0.00||",
                               }));
  EXPECT_FALSE(gData->vLoadQuery1.active());
}

TEST_F(ParamLoad, NoTaxRowsLeaveTheGridEmpty) {
  grdVATRate->setRowCount(3);
  grdVATRate->setCell(0, 1, "OLD");
  load();
  // With no tax rows the grid falls back to the header plus one row of five empty cells, and the
  // old text is gone.
  EXPECT_EQ(rows(*grdVATRate), (std::vector<std::string>{"||||"}));
}

// A step that cannot open its query, or the company and branch levels that
// cannot read a row, report and the load goes on; a row of the user-group,
// module or tax query that cannot be read ends the load at the caller.
TEST_F(ParamLoad, ErrorsReportedOrRaised) {
  struct Report {
    const char* code;
    const char* message;
    const char* routine;
  };
  struct Case {
    const char* name;
    const char* storeSql;
    const char* commonSql;
    std::vector<Report> reports;
    bool raises;
    const char* firstTax;  // the tax step ran when it is "V1"
  };
  // When SYSParameter is missing, this report repeats once for each of the fourteen modules the
  // loader reads; ZZZ is not queried.
  const Report module{"800003", "SQL Error on Table: SYSParameter", "par_LoadParam_Module"};
  // The company step reports first, then the branch step, whose message spells the table name in
  // upper case.
  std::vector<Report> noParameterTable{{"800001", "SQL Error on Table: SYSParameter", "par_LoadParam_CO"},
                                       {"800002", "SQL Error on Table: SYSPARAMETER", "par_LoadParam_Branch"}};
  noParameterTable.insert(noParameterTable.end(), 14, module);
  const Case cases[] = {
      {"definitions",
       "",
       "DROP TABLE vcSysParmControl;",
       {{"999999", "SQL Error on Table: vcSysParmControl :-", "par_Load_ParamControl"}},
       false,
       "V1"},
      {"company row",
       "INSERT INTO SYSParameter VALUES ('01', '', '', '', 'abc', '', 'v');",
       "",
       {{"800001", "SQL Error on Table: SYSParameter", "par_LoadParam_CO"}},
       false,
       "V1"},
      {"branch row",
       "INSERT INTO SYSParameter VALUES ('01', '001', '', '', 'abc', '', 'v');",
       "",
       {{"800002", "SQL Error on Table: SYSPARAMETER", "par_LoadParam_Branch"}},
       false,
       "V1"},
      {"group table",
       "DROP TABLE SYSGrpParam;",
       "",
       {{"800003", "SQL Error on Table: SYSGrpParam", "par_LoadParam_UserGroup"}},
       false,
       "V1"},
      {"parameter table", "DROP TABLE SYSParameter;", "", noParameterTable, false, "V1"},
      {"tax table",
       "DROP TABLE SysTax;",
       "",
       {{"800003", "SQL Error on Table: SysTax", "par_LoadVATRates"}},
       false,
       ""},
      {"group row", "INSERT INTO SYSGrpParam VALUES ('01', 'ADMIN', 'abc', 'v');", "", {}, true, ""},
      {"group column",
       "ALTER TABLE SYSGrpParam DROP COLUMN ParamValue;"
       "INSERT INTO SYSGrpParam VALUES ('01', 'ADMIN', 1);",
       "",
       {},
       true,
       ""},
      {"module row", "INSERT INTO SYSParameter VALUES ('01', '', 'CRD', '', 'abc', '', 'v');", "", {}, true, ""},
      // The rows before the unreadable one stay.
      {"tax row", "INSERT INTO SysTax VALUES (9, 'V9', 'Bad', 'abc', '', '');", "", {}, true, "V1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from new databases holding one definition and tax row V1, then drops a
    // table or adds a row that cannot be read.
    freshDatabases();
    definition("C", "", 40, "Cost Decimals", "0");
    store("INSERT INTO SysTax VALUES (1, 'V1', 'Standard', 15, '', '');");
    if (*c.storeSql != '\0') store(c.storeSql);
    if (*c.commonSql != '\0') common(c.commonSql);

    bool loaded = true;
    if (c.raises) {
      // A raised error leaves grdVATRate as the load left it: "" if the load stopped before the
      // tax step, "V1" if a later tax row failed.
      EXPECT_THROW(load(), platform::Error);
    } else {
      EXPECT_NO_THROW(loaded = load());
      EXPECT_FALSE(gData->vLoadQuery1.active());
      EXPECT_FALSE(cData->vcLoadQuery1.active());
    }
    EXPECT_EQ(grdVATRate->cell(0, 1), c.firstTax);
    // In every case the tax grid holds the header plus one row, either V1 or the blank row.
    EXPECT_EQ(grdVATRate->rowCount(), 2);
    const auto& shown = testsupport::presenter().shown;
    ASSERT_EQ(shown.size(), c.reports.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].kind, Kind::ErrorReport);
      EXPECT_EQ(shown[i].report.errorNo, c.reports[i].code);
      // Each message starts with CR, the fixed text and CR, followed by the database's own error
      // text, which the next check requires to be non-empty.
      EXPECT_EQ(shown[i].report.message.rfind("\r" + std::string(c.reports[i].message) + "\r", 0), 0u)
          << shown[i].report.message;
      EXPECT_GT(shown[i].report.message.size(), std::string(c.reports[i].message).size() + 2) << "no error text";
      EXPECT_EQ(shown[i].report.prgName, "SysLoadParams");
      EXPECT_EQ(shown[i].report.routine, c.reports[i].routine);
    }
    // A load that reported fails with its first report's text.
    if (!shown.empty()) {
      EXPECT_FALSE(loaded);
      // gErrorMsg holds the first report's message without its leading CR, and the load returns
      // false.
      EXPECT_EQ("\r" + gErrorMsg, shown[0].report.message);
    }
  }
}

TEST_F(ParamLoad, ValuesLoadWithoutDefinitions) {
  // Without the definitions table the load reports and returns false. Values are still appended
  // under their row names, and an unknown number looks up as "".
  common("DROP TABLE vcSysParmControl;");
  value("", "", "40", "2", "Cost Decimals");
  value("001", "SYS", "211", "http://x");
  EXPECT_FALSE(load());
  EXPECT_EQ(rows(*grdParams), (std::vector<std::string>{"CO|40|Cost Decimals|2", "SYS|211||http://x"}));
  EXPECT_EQ(sfcrv_GetParam("CO", 69), "");
}

}  // namespace

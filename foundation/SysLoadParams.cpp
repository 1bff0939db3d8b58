#include "foundation/SysLoadParams.h"

#include <cstdint>
#include <exception>
#include <optional>

#include "foundation/DataCMN.h"
#include "foundation/DataCRV.h"
#include "foundation/SysFuncCorvane.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/system/Errors.h"
#include "platform/system/Text.h"

std::string par_CO;
std::string par_Branch;

namespace {

// value as an SQL string literal.
std::string literal(const std::string& value) { return platform::text::quoted(value); }

using platform::db::Query;
using platform::text::trim;

constexpr const char* kProgram = "SysLoadParams";

// The text of the load's first report; empty while no level has failed.
std::string firstFailure;

void report(const char* errorNo, const std::string& message, const char* routine) {
  if (firstFailure.empty()) firstFailure = message;
  sfg_ErrorDlg(errorNo, message, kProgram, routine);
}

void prepare(Query& query) {
  query.close();
  query.clearSQL();
}

// Row for a new grid row: the blank first data row while column 0 of row 1
// is blank, otherwise a row added at the end.
int appendRow(platform::TextGrid& grid) {
  if (grid.rowCount() < 2) grid.setRowCount(2);
  if (trim(grid.cell(0, 1)).empty()) return grid.rowCount() - 1;
  grid.setRowCount(grid.rowCount() + 1);
  return grid.rowCount() - 1;
}

// A number cell: blank reads as 0; a text that is no integer has no number.
std::optional<std::int32_t> numberCell(const platform::TextGrid& grid, int col, int row) {
  const std::string& text = grid.cell(col, row);
  if (text.empty()) return 0;
  try {
    return platform::text::toInt(text);
  } catch (const platform::ConversionError&) {
    return std::nullopt;
  }
}

void appendParam(const std::string& group, std::int32_t number, const std::string& name, const std::string& value) {
  auto& grid = *grdParams;
  const int row = appendRow(grid);
  grid.setCell(0, row, group);
  grid.setCell(1, row, std::to_string(number));
  grid.setCell(2, row, name);
  grid.setCell(3, row, value);
}

// Replaces the value of the first row of group and number, or appends one.
void storeValue(const std::string& group, std::int32_t number, const std::string& name, const std::string& value) {
  auto& grid = *grdParams;
  for (int row = 1; row < grid.rowCount(); ++row) {
    if (grid.cell(0, row) == group && numberCell(grid, 1, row) == number) {
      grid.setCell(3, row, value);
      return;
    }
  }
  appendParam(group, number, name, value);
}

// Stores the current row of a value query under group.
void storeRow(const Query& query, const std::string& group, bool withName) {
  const std::int32_t number = query.fieldByName("ParamNo").asInteger();
  const std::string name = withName ? query.fieldByName("ParamName").asString() : std::string();
  const std::string value = query.fieldByName("ParamValue").asString();
  storeValue(group, number, name, value);
}

void addValueLines(Query& query, const std::string& branch, const std::string& modCode) {
  query.addSQL("SELECT [ParamNo], [ParamName], [ParamValue] ");
  query.addSQL(" FROM SYSParameter WITH (NOLOCK) ");
  query.addSQL(" WHERE [CO] = " + literal(par_CO));
  query.addSQL(" AND [Branch] = " + literal(branch));
  query.addSQL(" AND [ModCode] = " + literal(modCode));
  query.addSQL(" AND [UserCode] = " + literal(""));
  query.addSQL(" ORDER BY [ParamNo] ");
}

// Company and branch levels: opening and every row read are guarded.
void loadGuarded(const std::string& group, const char* errorNo, const char* table, const char* routine) {
  auto& query = gData->vLoadQuery1;
  try {
    query.open();
    for (query.first(); !query.eof(); query.next()) storeRow(query, group, true);
  } catch (const std::exception& e) {
    report(errorNo, std::string("SQL Error on Table: ") + table + "\r" + platform::errorText(e), routine);
  }
  query.close();
}

// Opens vLoadQuery1 for a level whose rows are read unguarded: true when it
// holds rows; an error while opening is reported as "800003" and gives false.
bool openUnguardedRows(const char* table, const char* routine) {
  auto& query = gData->vLoadQuery1;
  try {
    query.open();
    if (!query.isEmpty()) return true;
  } catch (const std::exception& e) {
    report("800003", std::string("SQL Error on Table: ") + table + "\r" + platform::errorText(e), routine);
  }
  query.close();
  return false;
}

// User-group and module levels: only opening and the row count are guarded;
// an error while the rows are read goes to the caller.
void loadUnguardedRows(const std::string& group, bool withName, const char* table, const char* routine) {
  if (!openUnguardedRows(table, routine)) return;
  auto& query = gData->vLoadQuery1;
  for (query.first(); !query.eof(); query.next()) storeRow(query, group, withName);
  query.close();
}

std::string groupOf(const std::string& parmType, const std::string& modCode) {
  if (parmType == "C") return "CO";
  if (parmType == "B") return "BRANCH";
  if (parmType == "U") return "USER";
  return trim(modCode);
}

}  // namespace

bool par_LoadParameters(const std::string& xCO, const std::string& xBranch) {
  firstFailure.clear();
  par_CO = xCO;
  par_Branch = xBranch;
  par_Load_ParamControl();
  par_LoadParam_CO();
  par_LoadParam_Branch();
  par_LoadParam_UserGroup();
  // CRD, GLG and GSM hold company-wide values only.
  par_LoadParam_Module("CRD", "");
  par_LoadParam_Module("DEB", par_Branch);
  par_LoadParam_Module("GLG", "");
  par_LoadParam_Module("GSM", "");
  for (const char* module : {"STK", "POS", "PUR", "REP", "UTL", "COF", "SYS", "TIL", "VIP", "SVR"}) {
    par_LoadParam_Module(module, par_Branch);
  }
  par_LoadVATRates();
  if (firstFailure.empty()) return true;
  // After the reports, whose dialog empties gErrorMsg.
  gErrorMsg = firstFailure;
  return false;
}

bool par_Load_ParamControl() {
  sfg_ClearGrid(*grdParams, false, false);
  auto& query = cData->vcLoadQuery1;
  prepare(query);
  query.addSQL("SELECT * FROM vcSysParmControl WITH (NOLOCK)");
  query.addSQL(" WHERE [Suite] = " + literal(gSuite));
  query.addSQL(" ORDER BY [ParmType], [ModCode], [ParmNo] ");
  try {
    query.open();
    for (query.first(); !query.eof(); query.next()) {
      const std::string group =
          groupOf(query.fieldByName("ParmType").asString(), query.fieldByName("ModCode").asString());
      const std::int32_t number = query.fieldByName("ParmNo").asInteger();
      const std::string name = query.fieldByName("ParmName").asString();
      const std::string value = query.fieldByName("DefaultValue").asString();
      appendParam(group, number, name, value);
    }
  } catch (const std::exception& e) {
    report("999999", std::string("SQL Error on Table: vcSysParmControl :-\r") + platform::errorText(e),
           "par_Load_ParamControl");
  }
  query.close();
  return true;
}

void par_LoadParam_CO() {
  auto& query = gData->vLoadQuery1;
  prepare(query);
  addValueLines(query, "", "");
  loadGuarded("CO", "800001", "SYSParameter", "par_LoadParam_CO");
}

void par_LoadParam_Branch() {
  auto& query = gData->vLoadQuery1;
  prepare(query);
  addValueLines(query, par_Branch, "");
  loadGuarded("BRANCH", "800002", "SYSPARAMETER", "par_LoadParam_Branch");
}

void par_LoadParam_UserGroup() {
  auto& query = gData->vLoadQuery1;
  prepare(query);
  query.addSQL("SELECT * FROM SYSGrpParam WITH (NOLOCK) ");
  query.addSQL(" WHERE [CO] = " + literal(par_CO));
  query.addSQL(" AND [UserGroup] = " + literal(gUserGroup));
  query.addSQL(" ORDER BY [ParamNo] ");
  loadUnguardedRows("USER", false, "SYSGrpParam", "par_LoadParam_UserGroup");
}

void par_LoadParam_Module(const std::string& xModCode, const std::string& xBranch) {
  auto& query = gData->vLoadQuery1;
  prepare(query);
  addValueLines(query, xBranch, xModCode);
  loadUnguardedRows(xModCode, true, "SYSParameter", "par_LoadParam_Module");
}

void par_LoadVATRates() {
  auto& grid = *grdVATRate;
  sfg_ClearGrid(grid, false, false);
  auto& query = gData->vLoadQuery1;
  prepare(query);
  query.addSQL("SELECT * FROM SysTax WITH (NOLOCK)");
  query.addSQL(" ORDER BY [SeqNo] ");
  if (!openUnguardedRows("SysTax", "par_LoadVATRates")) return;
  // Not guarded: an unreadable row ends the whole load.
  for (query.first(); !query.eof(); query.next()) {
    const std::string code = query.fieldByName("TaxCode").asString();
    const std::string description = query.fieldByName("TaxDesc").asString();
    const std::string rate = platform::text::formatTwoDecimals(query.fieldByName("TaxRate").asFloat());
    const std::string from = query.fieldByName("FromDate").asString();
    const std::string to = query.fieldByName("ToDate").asString();
    const int row = appendRow(grid);
    grid.setCell(0, row, code);
    grid.setCell(1, row, description);
    grid.setCell(2, row, rate);
    grid.setCell(3, row, from);
    grid.setCell(4, row, to);
  }
  query.close();
}

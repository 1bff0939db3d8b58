/*
 * Looks up a program's display title in the common database's vcMainMenu table by its name without
 * extension; a failed query is reported through the suite's error dialog and leaves the title
 * empty.
 */
#include "foundation/SysLoadCommon.h"

#include <exception>

#include "foundation/DataCMN.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/system/Text.h"

// With no "." find gives npos and the whole name is kept; "Stock.exe" gives "Stock".
std::string slc_ProgramName(const std::string& xEXEName) { return xEXEName.substr(0, xEXEName.find('.')); }

std::string slc_GetEXETitle(const std::string& xEXEName) {
  std::string result;
  const std::string program = slc_ProgramName(xEXEName);

  auto& query = cData->vcLoadQuery1;
  query.close();
  query.clearSQL();
  query.addSQL("SELECT * FROM vcMainMenu WITH (NOLOCK)");
  query.addSQL(" WHERE [PgmName] = " + platform::text::quoted(program));
  try {
    query.open();
    if (!query.isEmpty()) {
      query.first();
      result = query.fieldByName("DisplayName").asString();
    }
  } catch (const std::exception&) {
    sfg_ErrorDlg("SLC-004", "SQL Error on : vcMainMenu", "SysLoadCommon", "slc_GetEXETitle");
  }
  query.close();
  return result;
}

/*
 * Finds an earlier accounting period of the current company by counting the rows of SysAP read
 * downwards from a given period; a failed query is reported and gives 0.
 */
#include "foundation/SysLoadData.h"

#include <exception>
#include <string>

#include "foundation/DataCRV.h"
#include "foundation/SysFuncGlobal.h"
#include "platform/system/Errors.h"
#include "platform/system/Text.h"

namespace {

// value as an SQL string literal.
std::string literal(const std::string& value) { return platform::text::quoted(value); }

}  // namespace

std::int32_t sld_GetPrevAP(std::int32_t xAP, std::int32_t xAPCnt) {
  std::int32_t result = 0;
  std::int32_t counter = 0;
  std::int32_t rows = 0;
  // The row limit leaves room beyond the xAPCnt+1 rows needed; a sum past the int32 range raises
  // OverflowError before any query runs.
  if (__builtin_add_overflow(xAPCnt, 10, &rows)) throw platform::OverflowError();

  auto& query = gData->vLoadQuery1;
  query.close();
  query.clearSQL();
  query.addSQL("SELECT TOP(" + std::to_string(rows) + ") AP, FromDate, ToDate ");
  query.addSQL(" FROM SysAP WITH (NOLOCK) ");
  query.addSQL(" WHERE [CO] = " + literal(gCO));
  query.addSQL(" AND [AP] <= " + literal(std::to_string(xAP)));
  query.addSQL(" ORDER BY [AP] DESC ");
  try {
    query.open();
  } catch (const std::exception& e) {
    sfg_ErrorDlg("800011", std::string("SQL Error on Table: SYSAP :-\r") + platform::errorText(e), "SysLoadData",
                 "sld_GetPrevAP");
    query.close();
    return 0;
  }
  // The first row counts as 0, so xAPCnt 2 takes the third row; with fewer rows the loop ends and
  // 0 is returned.
  for (query.first(); !query.eof(); query.next()) {
    if (counter == xAPCnt) {
      result = query.fieldByName("AP").asInteger();
      break;
    }
    ++counter;
  }
  query.close();
  return result;
}

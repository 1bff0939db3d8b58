/*
 * Defines the per-store work grids and the logged-in user's globals, builds the grids, and looks
 * up parameter values in grdParams. sfcrv_InitSystem must run before sfcrv_GetParam can find
 * anything, because the lookup returns empty while grdParams is null. The lookup searches the rows
 * that follow grdParams' caption row.
 */
#include "foundation/SysFuncCorvane.h"

#include <utility>
#include <vector>

#include "platform/system/Errors.h"
#include "platform/system/Text.h"

std::unique_ptr<platform::TextGrid> grdHQTriggers, grdVATRate, grdPostGL, grdParams, grdAccess, grdCRDAllocs,
    grdCRDBalAging, grdCCYTxans, grdEODDates, grdOTLStats, grdRepAccess;

std::string gUserGroup;

std::string gUserLogInCode;
std::string gDefWH, gDefSalesRep, gDefAccount, gDefTillNo;
std::string gSupervisor, gSuperCardNo;
std::string gAllowCash, gAllowCheques, gAllowCreditCards, gAllowVouchers, gAllowTransfers;
std::string gAllowTenderTypes1, gAllowTenderTypes2, gAllowTenderTypes3, gAllowTenderTypes4;
std::string gTenderType1, gTenderType2, gTenderType3, gTenderType4;
double gLimitCash = 0, gLimitCreditCards = 0, gLimitVouchers = 0, gLimitTransfers = 0;
double gLimitTenderType1 = 0, gLimitTenderType2 = 0, gLimitTenderType3 = 0, gLimitTenderType4 = 0;
std::string gTenderForm1, gTenderForm2, gTenderForm3, gTenderForm4;
std::string gAllowViewCost, gAllowViewProfit;
std::string gCOFTillNo, gCOFName;

std::string gStkBranch, gCrdBranch, gDebBranch, gGlgBranch, gPurBranch, gVIPBranch;

std::int32_t gCostDecimal = 0;
std::string gGLSubAcc;
std::int32_t gGLAccLen = 0;
std::int32_t gGLSubAccLen = 0;

namespace {

std::unique_ptr<platform::TextGrid> workGrid(const std::vector<std::string>& captions) {
  // The grid gets one column per caption and two rows: row 0 holds the captions and row 1 starts
  // blank.
  auto grid = std::make_unique<platform::TextGrid>(static_cast<int>(captions.size()), 2);
  grid->setCaptions(captions);
  return grid;
}

}  // namespace

void sfcrv_InitSystem() {
  // Each assignment replaces the earlier grid, which frees it.
  grdHQTriggers = workGrid({"RecID", "Status", "CO", "Branch", "TxTp", "StockCode", "LinkCode", "Description1",
                            "PriceCode", "Account", "SubAccount", "DocNo", "Text1", "Text2", "Text3"});
  grdVATRate = workGrid({"VATCode", "Description", "VATRate", "FromDate", "ToDate"});
  grdPostGL = workGrid({"GL.Acc.No", "Description", "Parm.No", "Group Code", "DrCr", "AmountType",
                        "Debit Amount", "Credit Amount"});
  grdParams = workGrid({"ModCode", "ParamNo", "ParamName", "ParamValue"});
  grdAccess = workGrid({"ModCode", "AccessNo", "AccessValue", "Access Name"});
  grdCRDAllocs = workGrid({"Date", "Doc.No.", "TxTp", "Details", "Doc.Amount", "Debit", "Credit", "Balance",
                           "Alloc.Amnt.", "Alloc.Disc.", "Allocate", "RecID", "DrCr", "TxNo", "Reference",
                           "Payment Due", "Paid Amount", "Period", "GRV No.", "Doc.Age", "TickBox"});
  grdCRDBalAging = workGrid({"AP", "Age", "Debits", "Credits", "Balance"});
  grdCCYTxans = workGrid({"TillNo", "TxTp", "TxNo", "DocNo", "TranDate", "TranTime", "CCYCode", "CCYRateDate",
                          "CCYRate", "CCYAmount"});
  grdEODDates = workGrid({"RunDate", "MonthEnd", "Status"});
  grdOTLStats = workGrid({" ", "New", "Failed"});
  grdRepAccess = workGrid({"AccessLevel", "Description", "Allowed"});
}

std::string sfcrv_GetParam(const std::string& xParamCode, std::int32_t xParamNo) {
  std::string result;
  if (!grdParams) return result;
  const std::string code = platform::text::upperAscii(xParamCode);
  // Row 0 holds the captions, so the search starts at row 1. Columns 0, 1 and 3 hold the group,
  // the number and the value.
  for (int row = 1; row < grdParams->rowCount(); ++row) {
    if (grdParams->cell(0, row) != code) continue;
    // A blank number reads as 0; a number cell that is no integer matches nothing.
    const std::string& number = grdParams->cell(1, row);
    std::int32_t value = 0;
    if (!number.empty()) {
      try {
        // For group "abc" and number 3, a row reading "ABC", "3", any, "X" matches and gives "X".
        // A row reading "ABC" with a blank number matches only number 0.
        value = platform::text::toInt(number);
      } catch (const platform::ConversionError&) {
        continue;
      }
    }
    // The loop does not stop at a match, so a later duplicate row overrides an earlier one.
    if (value == xParamNo) result = grdParams->cell(3, row);
  }
  return result;
}

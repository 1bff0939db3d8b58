#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/grid/TextGrid.h"

// Hidden work grids of one store, created for each store and freed after it.
extern std::unique_ptr<platform::TextGrid> grdHQTriggers, grdVATRate, grdPostGL, grdParams, grdAccess,
    grdCRDAllocs, grdCRDBalAging, grdCCYTxans, grdEODDates, grdOTLStats, grdRepAccess;

// User group of the logged-in user.
extern std::string gUserGroup;

// The logged-in user's record, filled by the server log-in.
extern std::string gUserLogInCode;
extern std::string gDefWH, gDefSalesRep, gDefAccount, gDefTillNo;
extern std::string gSupervisor, gSuperCardNo;
extern std::string gAllowCash, gAllowCheques, gAllowCreditCards, gAllowVouchers, gAllowTransfers;
extern std::string gAllowTenderTypes1, gAllowTenderTypes2, gAllowTenderTypes3, gAllowTenderTypes4;
extern std::string gTenderType1, gTenderType2, gTenderType3, gTenderType4;
extern double gLimitCash, gLimitCreditCards, gLimitVouchers, gLimitTransfers;
extern double gLimitTenderType1, gLimitTenderType2, gLimitTenderType3, gLimitTenderType4;
extern std::string gTenderForm1, gTenderForm2, gTenderForm3, gTenderForm4;
extern std::string gAllowViewCost, gAllowViewProfit;
// The user's cash-office till; empty when there is none.
extern std::string gCOFTillNo, gCOFName;

// Branches whose data the stock, creditor, debtor, ledger, purchase and VIP
// modules share; each is gBranch unless the store names another.
extern std::string gStkBranch, gCrdBranch, gDebBranch, gGlgBranch, gPurBranch, gVIPBranch;

// Settings taken from the suite parameters at log-in.
extern std::int32_t gCostDecimal;
extern std::string gGLSubAcc;
extern std::int32_t gGLAccLen;
extern std::int32_t gGLSubAccLen;

// Creates the eleven work grids, each with its captions and one blank data row.
void sfcrv_InitSystem();

// Value of parameter xParamNo of group xParamCode (a to z raised to capitals,
// compared exactly); the last matching row wins; empty when none matches.
std::string sfcrv_GetParam(const std::string& xParamCode, std::int32_t xParamNo);

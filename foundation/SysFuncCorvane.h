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

// Creates the eleven work grids, each with its captions and one blank data row.
void sfcrv_InitSystem();

// Value of parameter xParamNo of group xParamCode (a to z raised to capitals,
// compared exactly); the last matching row wins; empty when none matches.
std::string sfcrv_GetParam(const std::string& xParamCode, std::int32_t xParamNo);

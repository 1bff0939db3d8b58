#pragma once

#include <string>

// The suite parameters of one company and branch, loaded into grdParams,
// and the store's tax rates, loaded into grdVATRate.

// Company and branch of the last load.
extern std::string par_CO;
extern std::string par_Branch;

// Loads the definitions from the common database, then the company, branch,
// user-group (gUserGroup) and module values of the store, then the tax rates.
// Database errors are reported and the load goes on with the next step; it
// then returns false with the first report's text in gErrorMsg, since lookups
// would give texts that were never read. An error while reading the rows of
// the user-group, module or tax query ends the load and reaches the caller.
bool par_LoadParameters(const std::string& xCO, const std::string& xBranch);

// The definitions of gSuite with their defaults, one row each; always true.
bool par_Load_ParamControl();
void par_LoadParam_CO();
void par_LoadParam_Branch();
void par_LoadParam_UserGroup();
// Module xModCode's values stored for branch xBranch ("" for company-wide ones).
void par_LoadParam_Module(const std::string& xModCode, const std::string& xBranch);
void par_LoadVATRates();

#pragma once

#include <string>

// The unattended log-in of the service user to the store being processed.

// Company, branch and display name of the store, set by the host before the log-in.
extern std::string sli_DBDefCO;
extern std::string sli_DBDefBranch;
extern std::string sli_DBDisplayName;

// User code and password presented (both gUserCode), and the user's default
// company and branch from the user record.
extern std::string sli_UserCode;
extern std::string sli_UserPswd;
extern std::string sli_UDefCO;
extern std::string sli_UDefBranch;

// Logs gUserCode in to the open store database and loads its company,
// branch, period, settings and parameters. On failure gErrorMsg holds the
// reason, or is empty when a dialog or message box has shown it. Errors that
// the steps do not catch (an unreadable user record or setting, a failed
// server date, an unreadable parameter row) reach the caller.
bool sli_ServerLogIn();

// The user record, its group in the store's company, password and status;
// copies the record into the user globals and finds the cash-office till.
bool sli_VerifyUser();
// The user's access to the store's company and branch; sets gCO and gBranch.
bool sli_VerifyUserCompany();
bool sli_LoadCompany();
bool sli_LoadBranch();
// Today's accounting period of gCO, opened when it is not open.
bool sli_GetPeriod();
// Opens and activates the period on vQuery4, when the company has an earlier one.
bool sli_Open_AccountingPeriod();
bool sli_SharedBranches();
// Loads the suite parameters and the settings taken from them; false, with
// the reason in gErrorMsg, when the parameters could not all be read.
bool sli_LoadCorvaneSettings();
// The company's default bank (parameter "CO" 69).
void sli_LoadDefaultBank();

#pragma once

#include <string>

// The unattended log-in of the service user to the store being processed.

// Company, branch and display name of the store, set by the host before the log-in.
extern std::string sli_DBDefCO;
extern std::string sli_DBDefBranch;
extern std::string sli_DBDisplayName;

// Logs gUserCode in to the open store database and loads its company,
// branch, period, settings and parameters. On failure gErrorMsg holds the
// reason, or is empty when a dialog or message box has shown it.
bool sli_ServerLogIn();

#pragma once

#include <string>

// The program's display title from the common database's program table for
// the program named by xEXEName up to its first "."; empty when there is
// none or the lookup fails (after reporting it).
std::string slc_GetEXETitle(const std::string& xEXEName);

#pragma once

#include <string>

// The program's name in the common database: the file name up to its first
// ".", or the whole name when it has none (Linux programs carry no extension).
std::string slc_ProgramName(const std::string& xEXEName);

// The program's display title from the common database's program table for
// the program named by xEXEName up to its first "."; empty when there is
// none or the lookup fails (after reporting it).
std::string slc_GetEXETitle(const std::string& xEXEName);

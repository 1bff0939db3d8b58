#pragma once

#include <string>

// Texts of the interactive log-in, apart from the server log-in's texts of
// the same names; nothing in this service reads or writes them.
namespace SysLogIn {

inline std::string sli_UserCode;
inline std::string sli_UserPswd;
inline std::string sli_UDefCO;
inline std::string sli_UDefBranch;
inline std::string sli_DBDefCO;
inline std::string sli_DBDefBranch;
inline std::string sli_DBDefHQBranch;
inline std::string sli_DBDisplayName;

}  // namespace SysLogIn

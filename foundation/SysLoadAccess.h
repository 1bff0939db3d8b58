#pragma once

#include <string>

// Texts of the suite that nothing in this service reads or writes.
namespace SysLoadAccess {

inline std::string acc_CO;
inline std::string acc_Branch;
inline std::string acc_UserCode;

}  // namespace SysLoadAccess

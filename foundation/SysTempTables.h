#pragma once

#include <string>

// Texts of the suite that nothing in this service reads or writes.
namespace SysTempTables {

inline std::string stt_SQL;

}  // namespace SysTempTables

#pragma once

#include <string>

// Texts of the suite that nothing in this service reads or writes.
namespace SysComms {

inline std::string sysc_TxTp;
inline std::string sysc_Account;
inline std::string sysc_AccountDB;
inline std::string sysc_Name;
inline std::string sysc_Email;
inline std::string sysc_CellNo;
inline std::string sysc_Subject;
inline std::string sysc_BodyHeader;
inline std::string sysc_BodyTrailer;
inline std::string sysc_BodyDetails;
inline std::string sysc_Attachment;
inline std::string sysc_From;
inline std::string sysc_ReturnMsg;

}  // namespace SysComms
